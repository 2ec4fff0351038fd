#include "input/manufacturer_table.h"

#include "input/field_reader.h"

namespace quorvel {

std::optional<std::string_view> ManufacturerTable::lookupManufacturer(
    std::string_view key) {
  int fd = openForReading(path_);
  if (fd < 0) return std::nullopt;
  std::optional<FileIdentity> version = identityOf(fd);
  if (version && parsedVersion_ && version->sameVersionAs(*parsedVersion_)) {
    closeFile(fd);
  } else {
    index_.clear();
    InputStream stream = InputStream::fromDescriptor(fd);
    parse(stream, index_);
    parsedVersion_ = version;
  }
  auto found = index_.find(key);
  if (found == index_.end()) return std::string_view(" ");
  return std::string_view(found->second);
}

void ManufacturerTable::parse(InputStream& stream, Index& index) {
  std::string key;
  std::string name;
  while (!stream.atEnd() && !stream.failed()) {
    if (!readContentLine(stream, '/', key)) return;
    // A final key line with no name line after it matches nothing.
    if (!readContentLine(stream, '/', name)) return;
    index.insert_or_assign(key, name);
  }
}

}  // namespace quorvel
