// The manufacturer table "macs.dat": pairs of a key line (the first three
// octets of a MAC address, joined without separators) and a name line,
// with "/" comment lines and empty lines allowed anywhere.
//
// Every lookup asks the disk for the table afresh, so a table that
// disappears or becomes unreadable during a run is noticed at the row that
// needs it.  Its content is parsed into an index only when the file is not
// the version parsed before; the answers are those of reading the whole
// file for each lookup: the last pair of a key wins, keys compare exactly,
// case counting.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "input/input_stream.h"
#include "platform/file_system.h"

namespace quorvel {

class ManufacturerTable {
 public:
  explicit ManufacturerTable(std::string path = "macs.dat")
      : path_(std::move(path)) {}

  // The maker's name for `key`, or a single space when the table holds no
  // such key.  std::nullopt when the table cannot be opened.  The view
  // stays valid until the next lookup.
  std::optional<std::string_view> lookupManufacturer(std::string_view key);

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
  std::string path_;
  std::optional<FileIdentity> parsedVersion_;
  Index index_;
};

}  // namespace quorvel
