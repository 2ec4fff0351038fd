/*
 * Wraps a file system so that writes go through a protected-files check: a path is refused before
 * it is created, and each file created is registered with a description. The description is the
 * `what` text for the main path and "a part file of" that text for any other path. Reads, identity
 * lookups and replacements pass straight through, while removal also unregisters the file.
 */
#include "run/guarded_files.h"

#include <utility>

namespace quorvel {

GuardedFiles::GuardedFiles(FileSystem& files, ProtectedFiles& protectedFiles,
                           ManufacturerTable& table, std::string mainPath,
                           std::string what)
    : files_(files),
      protectedFiles_(protectedFiles),
      table_(table),
      mainPath_(std::move(mainPath)),
      what_(std::move(what)) {}

Status GuardedFiles::openForReading(const std::string& path,
                                    std::unique_ptr<ReadableFile>* file,
                                    FileIdentity* identity) {
  return files_.openForReading(path, file, identity);
}

Status GuardedFiles::createForWriting(const std::string& path,
                                      std::unique_ptr<WritableFile>* file,
                                      FileIdentity* identity) {
  // The check runs before creation, so a refused path is never opened or truncated.
  if (Status refused = protectedFiles_.check(files_, path, table_);
      !refused.isOk()) {
    return refused;
  }
  FileIdentity created;
  if (Status status = files_.createForWriting(path, file, &created);
      !status.isOk()) {
    return status;
  }
  // The file is registered only once creation has succeeded, and under the identity the file
  // system reported.
  protectedFiles_.addMap(created,
                         path == mainPath_ ? what_ : "a part file of " + what_);
  if (identity != nullptr) *identity = created;
  return Status::ok();
}

Status GuardedFiles::identityOf(const std::string& path,
                                FileIdentity* identity) {
  return files_.identityOf(path, identity);
}

Status GuardedFiles::replace(const std::string& from, const std::string& to) {
  return files_.replace(from, to);
}

Status GuardedFiles::remove(const std::string& path) {
  FileIdentity identity;
  // The identity is read before removing, since afterwards the path no longer resolves; it is
  // unregistered only if both the lookup and the removal succeed.
  const bool known = files_.identityOf(path, &identity).isOk();
  Status status = files_.remove(path);
  if (status.isOk() && known) protectedFiles_.removeMap(identity);
  return status;
}

}  // namespace quorvel
