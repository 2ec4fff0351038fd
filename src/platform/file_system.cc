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
  if (id.kind != FileKind::kRegular) {
    return Status::error(path, id.kind == FileKind::kDirectory
                                   ? "Is a directory"
                                   : "not a regular file");
  }
  if (id.size != 0) {
    if (Status status = opened->truncate(); !status.isOk()) return status;
    id.size = 0;
  }
  if (identity != nullptr) *identity = id;
  *file = std::move(opened);
  return Status::ok();
}

Status FileSystem::createNew(const std::string& path,
                             std::unique_ptr<WritableFile>* file,
                             bool* created) {
  FileIdentity identity;
  return createIfAbsent(path, file, &identity, created);
}

}  // namespace quorvel
