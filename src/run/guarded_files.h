// The file system as one output of a run sees it (a map, a report file):
// each file it creates is checked against the run's protected files first
// and protected once it exists, and forgotten again when the output
// removes it, so an output never replaces an input, a page or another
// output, and a later page never replaces it.
#pragma once

#include <memory>
#include <string>

#include "input/manufacturer_table.h"
#include "platform/file_system.h"
#include "platform/status.h"
#include "run/protected_files.h"

namespace quorvel {

class GuardedFiles : public FileSystem {
 public:
  // The references must outlive this; `table` is asked for its identity at
  // each file created.  A refusal names the file at `mainPath` as `what`
  // ("the KML map") and any other file as a part file of it.
  GuardedFiles(FileSystem& files, ProtectedFiles& protectedFiles,
               ManufacturerTable& table, std::string mainPath,
               std::string what);

  Status openForReading(const std::string& path,
                        std::unique_ptr<ReadableFile>* file,
                        FileIdentity* identity) override;
  Status createForWriting(const std::string& path,
                          std::unique_ptr<WritableFile>* file,
                          FileIdentity* identity) override;
  Status identityOf(const std::string& path, FileIdentity* identity) override;
  Status replace(const std::string& from, const std::string& to) override;
  Status remove(const std::string& path) override;

 private:
  FileSystem& files_;
  ProtectedFiles& protectedFiles_;
  ManufacturerTable& table_;
  std::string mainPath_;
  std::string what_;
};

}  // namespace quorvel
