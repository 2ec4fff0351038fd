/*
 * Implements the shared FileSystem operations on top of the virtual ones. createForWriting opens
 * with openForOutput, checks the identity of what it opened, and only then empties it.
 * readWholeFile appends a file to a string in 64 KiB reads.
 */
#include "platform/file_system.h"

namespace quorvel {

Status FileSystem::createForWriting(const std::string& path,
                                    std::unique_ptr<WritableFile>* file,
                                    FileIdentity* identity) {
  std::unique_ptr<WritableFile> opened;
  FileIdentity id;
  if (Status status = openForOutput(path, &opened, &id); !status.isOk()) {
    return status;
  }
  // Checked before truncate, so a directory or device is never emptied.
  if (id.kind != FileKind::kRegular) {
    return Status::error(path, id.kind == FileKind::kDirectory
                                   ? "Is a directory"
                                   : "not a regular file");
  }
  // An empty file skips the truncate call, and id.size is set to 0 so the identity describes the
  // emptied file.
  if (id.size != 0) {
    if (Status status = opened->truncate(); !status.isOk()) return status;
    id.size = 0;
  }
  if (identity != nullptr) *identity = id;
  *file = std::move(opened);
  return Status::ok();
}

Status FileSystem::openExistingForOutput(const std::string& path,
                                         std::unique_ptr<WritableFile>* file,
                                         FileIdentity* identity) {
  FileIdentity standing;
  // identityOf follows links and fails where nothing stands, so openForOutput then never creates a
  // file.
  if (Status status = identityOf(path, &standing); !status.isOk()) {
    return status;
  }
  return openForOutput(path, file, identity);
}

Status FileSystem::createNew(const std::string& path,
                             std::unique_ptr<WritableFile>* file,
                             bool* created) {
  FileIdentity identity;
  return createIfAbsent(path, file, &identity, created);
}

Status readWholeFile(FileSystem& files, const std::string& path,
                     std::string& text, FileIdentity* identity) {
  std::unique_ptr<ReadableFile> file;
  Status status = files.openForReading(path, &file, identity);
  if (!status.isOk()) return status;
  // On a failed read, text keeps whatever was appended before it.
  std::string buffer(1 << 16, '\0');
  for (;;) {
    std::size_t got = 0;
    status = file->read(buffer.data(), buffer.size(), &got);
    if (!status.isOk()) return status;
    if (got == 0) return Status::ok();
    text.append(buffer.data(), got);
  }
}

}  // namespace quorvel
