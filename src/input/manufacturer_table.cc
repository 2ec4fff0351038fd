#include "input/manufacturer_table.h"

#include "input/field_reader.h"

namespace quorvel {

std::string manufacturerKey(const AccessPointRecord& record) {
  std::string key = record.macOctets[0];
  key.append(record.macOctets[1]).append(record.macOctets[2]);
  return key;
}

Status ManufacturerTable::lookupManufacturer(std::string_view key,
                                             std::string_view* name) {
  // The file's status answers both questions a lookup asks: can the table
  // be opened, and is it the version already in the index.  It changes
  // whenever the content or the rights do, so only a changed table is
  // opened and read again.
  FileIdentity current;
  Status status = files_.identityOf(path_, &current);
  if (!status.isOk()) return status;
  if (!parsedVersion_ || !current.sameVersionAs(*parsedVersion_)) {
    parsedVersion_.reset();
    index_.clear();
    FileIdentity opened;
    InputStream stream = InputStream::open(files_, path_, &opened);
    if (!stream.opened()) return stream.status();
    parse(stream, index_);
    if (!stream.status().isOk()) return stream.status();
    parsedVersion_ = opened;
  }
  auto found = index_.find(key);
  *name = found == index_.end() ? std::string_view(" ")
                                : std::string_view(found->second);
  return Status::ok();
}

std::optional<FileIdentity> ManufacturerTable::identity() {
  if (parsedVersion_) return parsedVersion_;
  FileIdentity current;
  if (!files_.identityOf(path_, &current).isOk()) return std::nullopt;
  return current;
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
