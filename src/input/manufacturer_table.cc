#include "input/manufacturer_table.h"

#include "input/field_reader.h"

namespace quorvel {

std::optional<std::string_view> ManufacturerTable::lookupManufacturer(
    std::string_view key) {
  // The file's status answers both questions a lookup asks of the disk:
  // can the table be opened, and is it the version already in the index.
  // It changes whenever the content or the rights do, so only a changed
  // table is opened and read again.
  std::optional<FileIdentity> current = identityOfPath(path_);
  if (!current || current->isDirectory) return std::nullopt;
  if (!parsedVersion_ || !current->sameVersionAs(*parsedVersion_)) {
    FileIdentity opened;
    int fd = openForReading(path_, &opened);
    if (fd < 0) return std::nullopt;
    index_.clear();
    InputStream stream = InputStream::fromDescriptor(fd);
    parse(stream, index_);
    parsedVersion_ = opened;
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
