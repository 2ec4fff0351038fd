// The manufacturer table "macs.dat": pairs of a key line (the first three
// octets of a MAC address, joined without separators) and a name line,
// with "/" comment lines and empty lines allowed anywhere.
//
// Every lookup asks the file system whether the table is still there and
// still the version parsed before, so a table that disappears, changes or
// becomes unreadable during a run is noticed at the row that needs it.
// Its content is parsed into an index only when it changed; the answers are
// those of reading the whole file for each lookup: the last pair of a key
// wins, keys compare exactly, case counting.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "input/input_stream.h"
#include "input/summary_reader.h"
#include "platform/file_system.h"
#include "platform/status.h"

namespace quorvel {

// The key a record's maker is looked up by: its first three octets joined.
std::string manufacturerKey(const AccessPointRecord& record);

class ManufacturerTable {
 public:
  ManufacturerTable(FileSystem& files, std::string path)
      : files_(files), path_(std::move(path)) {}

  // Sets `*name` to the maker's name for `key`, or to a single space when
  // the table holds no such key.  Fails when the table cannot be opened or
  // read.  The name stays valid until the next lookup.
  Status lookupManufacturer(std::string_view key, std::string_view* name);

  // The identity of the table as last seen, asking the file system when no
  // lookup has seen it yet; nothing when there is no table.
  std::optional<FileIdentity> identity();

  struct TransparentHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };
  using Index = std::unordered_map<std::string, std::string, TransparentHash,
                                   std::equal_to<>>;

  // Fills `index` from a table's text: the name of each key's last pair.
  static void parse(InputStream& stream, Index& index);

 private:
  FileSystem& files_;
  std::string path_;
  std::optional<FileIdentity> parsedVersion_;
  Index index_;
};

}  // namespace quorvel
