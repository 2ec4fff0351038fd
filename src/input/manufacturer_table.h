// The manufacturer table "macs.dat": pairs of a key line (the first three
// octets of a MAC address, joined without separators) and a name line,
// with "/" comment lines and empty lines allowed anywhere.
//
// A lookup asks for the file's status when kCheckInterval or more has
// passed on the monotonic clock since the last time it asked, and reads the
// file again when the status differs from that of the version parsed; so a
// table that disappears, changes or becomes unreadable is noticed at the
// first lookup kCheckInterval or more after it.  The answers are those of
// reading the whole file for each lookup: the last pair of a key wins, keys
// compare exactly, case counting.  The table may also be the IEEE registry
// itself (oui.txt, read as quorvel-macs reads it): its keys are written in
// capitals, so lookups in it ignore case; of a prefix listed twice the
// last entry wins.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "input/input_stream.h"
#include "input/network_table.h"
#include "input/summary_reader.h"
#include "platform/file_system.h"
#include "platform/status.h"

namespace quorvel {

// The key a record's maker is looked up by: its first three octets joined.
std::string manufacturerKey(const AccessPointRecord& record);

// The name of each key.  Keys of six hexadecimal digits, as tables hold
// them, are found by one hash of their 24-bit value and their letters'
// case, with no key text built; any other key through a map of texts.
// Lookups share a buffer: one thread at a time.
class MakerIndex {
 public:
  // Makes `name` the name of `key`, in place of any earlier one.
  void assign(std::string_view key, std::string_view name);
  void clear();

  // The name of `key`, or nothing.  It stays valid until the index
  // changes.
  std::optional<std::string_view> find(std::string_view key) const;
  // The name of the key first + second + third.
  std::optional<std::string_view> find(std::string_view first,
                                       std::string_view second,
                                       std::string_view third) const;

 private:
  // The name is in others_, under the key's text: a name too long for a
  // block, or one past the 4 GiB the blocks can hold.
  static constexpr std::uint32_t kElsewhere = 0xFFFFFFFF;
  static constexpr std::size_t kBlockSize = std::size_t{1} << 20;
  static constexpr std::size_t kLongestInBlock = std::size_t{64} << 10;

  // Where `name` now lies in the blocks, or kElsewhere.
  std::uint32_t storeName(std::string_view name);
  std::string_view nameAt(std::uint32_t at) const;
  std::optional<std::string_view> nameOf(std::uint32_t code,
                                         std::string_view key) const;

  // Where each six-digit key's name lies (see hexCode in the .cc for the
  // key's number): 32 bytes a key at most.
  NetworkTable<std::uint32_t> codes_;
  // The names of the six-digit keys, each its length (7 bits a byte, the
  // low bits first, the top bit set on all but the last) and its bytes, in
  // blocks that never move, so that filling them copies nothing.
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t blockUsed_ = kBlockSize;  // in the last block

  struct TransparentHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };
  std::unordered_map<std::string, std::string, TransparentHash, std::equal_to<>>
      others_;
  mutable std::string joined_;  // a key of other text, for a lookup
};

class ManufacturerTable {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // The longest a change of the file can go unnoticed by the lookups.  A
  // status call per lookup would cost a system call per row; one in this
  // long is at most 100 a second, however fast the rows come.
  static constexpr std::chrono::milliseconds kCheckInterval{10};

  // `clock` is the monotonic clock the checks are timed by; tests give one
  // of their own.
  ManufacturerTable(FileSystem& files, std::string path,
                    Clock clock = std::chrono::steady_clock::now)
      : files_(files), path_(std::move(path)), clock_(std::move(clock)) {}

  // Sets `*name` to the maker's name for `key`, or empties it when the
  // table holds no such key (or names it with one space, which the pages
  // show as they show no name).  Fails when the table cannot be opened or
  // read.  The name stays valid until the next lookup.
  Status lookupManufacturer(std::string_view key, std::string_view* name);

  // Reads the file as the IEEE registry (oui.txt or oui.csv) rather than
  // as a table of pairs, before the first lookup.
  void readAsRegistry() { registry_ = true; }

  // As lookupManufacturer(manufacturerKey(record), name).
  Status lookupManufacturer(const AccessPointRecord& record,
                            std::string_view* name);

  // The identity of the table as last seen, asking the file system when no
  // lookup has seen it yet; nothing when there is no table.
  std::optional<FileIdentity> identity();

  using Index = MakerIndex;

  // Fills `index` from a table's text: the name of each key's last pair.
  static void parse(InputStream& stream, Index& index);

 private:
  // Makes the index that of the table as it is now.
  Status refresh();
  // Fills the index from the registry at path_.
  Status parseRegistry(FileIdentity* opened);

  FileSystem& files_;
  std::string path_;
  Clock clock_;
  // When the file's status was last asked for; meaningful only while a
  // version is parsed.
  std::chrono::steady_clock::time_point lastCheck_;
  std::optional<FileIdentity> parsedVersion_;
  Index index_;
  bool registry_ = false;
  std::array<std::string, 3> lowered_;  // a registry lookup's octets
};

}  // namespace quorvel
