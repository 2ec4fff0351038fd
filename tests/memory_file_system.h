// A file system held in memory, for tests of readers, writers and whole
// runs without the disk.  Names are plain keys ("./a" is "a"); two names
// can be made to reach one file, as a link does.  Faults can be injected:
// a read that fails part way, a write that fails once a file holds so many
// bytes (a full disk), an open, a create, a close or a remove that fails.
// Symbolic links are names that lead to another name; temporary files are
// nodes without a name, which go when their last holder does.
// It also keeps the size of every append and which files are open for
// writing, for tests of how a writer uses its files.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_system.h"

namespace quorvel::testing {

class MemoryFileSystem : public FileSystem {
 public:
  // Adds or replaces a regular file (a new file, as a rename brings in).
  void addFile(const std::string& path, std::string content);
  // Rewrites the content of the file in place, as a new version of it.
  void rewrite(const std::string& path, std::string content);
  void addDirectory(const std::string& path);
  // Something that is neither a regular file nor a directory: a FIFO, a
  // device, a socket.
  void addSpecial(const std::string& path);
  // Makes `alias` a second name of the file `target`.
  void link(const std::string& alias, const std::string& target);
  // Makes `alias` a symbolic link to the name `target` (which may hold
  // nothing, or be a link too).
  void symlink(const std::string& alias, const std::string& target);
  void removeName(const std::string& path);
  // The permission bits of the file at `path` (0644 unless set).
  void setPermissions(const std::string& path, std::uint32_t permissions);
  std::uint32_t permissions(const std::string& path) const;

  bool exists(const std::string& path) const;
  // The content of a file, or "<missing>".
  std::string content(const std::string& path) const;
  // Every name, links included, sorted.
  std::vector<std::string> names() const;
  // The size of each append to the file last created as `path`, in order;
  // kept when the file is removed.  The Nth temporary file made is
  // "(temporary N beside NAME)".
  std::vector<std::size_t> appendSizes(const std::string& path) const;
  // The names of the files created for writing and not yet closed, sorted;
  // a temporary file shows as "(temporary N beside NAME)".
  std::vector<std::string> openForWriting() const;
  // The temporary files that are still held (written or read back).
  std::size_t temporariesHeld() const;

  // Reads of `path` fail once `bytes` of it were read (also when the file
  // is created later under this name).
  void failReadsAfter(const std::string& path, std::size_t bytes,
                      std::string reason = "Input/output error");
  // Writes to `path` fail once it holds `bytes`; the bytes that fit stay.
  // For a name that holds nothing yet, the file created there next.
  void failWritesAfter(const std::string& path, std::size_t bytes,
                       std::string reason = "No space left on device");
  void failCreate(const std::string& path,
                  std::string reason = "Permission denied");
  void failOpen(const std::string& path,
                std::string reason = "Permission denied");
  void failRemove(const std::string& path,
                  std::string reason = "Device or resource busy");
  void failClose(const std::string& path,
                 std::string reason = "Input/output error");
  // Temporary files beside `path` cannot be made; or take `bytes`, then
  // fail to write; or to read back after `bytes`; or to close.
  void failTemporary(const std::string& path,
                     std::string reason = "Operation not supported");
  void failTemporaryWritesAfter(const std::string& path, std::size_t bytes,
                                std::string reason = "No space left on device");
  void failTemporaryReadsAfter(const std::string& path, std::size_t bytes,
                               std::string reason = "Input/output error");
  void failTemporaryClose(const std::string& path,
                          std::string reason = "Input/output error");

  // The folder programFolder() names ("/usr/bin/"); empty: it fails.
  void setProgramFolder(std::string folder) {
    programFolder_ = std::move(folder);
  }

  // Reads hand out at most this many bytes at a time.
  void setReadChunk(std::size_t bytes) { readChunk_ = bytes; }

  // Called at the start of every operation with its name ("open",
  // "create", "temporary", "name", "identity", "replace", "remove") and the
  // path, so a
  // test can change the files between two steps of a run.
  std::function<void(const std::string& operation, const std::string& path)>
      onAccess;

  Status openForReading(const std::string& path,
                        std::unique_ptr<ReadableFile>* file,
                        FileIdentity* identity = nullptr) override;
  Status openForOutput(const std::string& path,
                       std::unique_ptr<WritableFile>* file,
                       FileIdentity* identity) override;
  // openForOutput where something stands; not found, creating nothing,
  // where nothing does.
  Status openExistingForOutput(const std::string& path,
                               std::unique_ptr<WritableFile>* file,
                               FileIdentity* identity) override;
  Status createIfAbsent(const std::string& path,
                        std::unique_ptr<WritableFile>* file,
                        FileIdentity* identity, bool* created) override;
  Status createTemporary(const std::string& besidePath,
                         std::unique_ptr<WritableFile>* file) override;
  Status identityOf(const std::string& path, FileIdentity* identity) override;
  Status resolveLinks(const std::string& path, std::string* target) override;
  Status replace(const std::string& from, const std::string& to) override;
  Status remove(const std::string& path) override;
  Status createDirectory(const std::string& path, bool* created) override;
  Status programFolder(std::string* folder) override;

  struct Node {
    FileKind kind = FileKind::kRegular;
    std::string content;
    std::uint64_t inode = 0;
    std::int64_t version = 0;
    std::size_t readLimit = static_cast<std::size_t>(-1);
    std::string readFailure;
    std::size_t writeLimit = static_cast<std::size_t>(-1);
    std::string writeFailure;
    std::string closeFailure;
    std::uint32_t permissions = 0644;
  };

 private:
  std::shared_ptr<Node> find(const std::string& path) const;
  // The name `path` leads to through links (itself when it is none), or
  // nothing for a link to nothing or a loop.
  std::optional<std::string> followLinks(const std::string& path) const;
  Status openNode(const std::string& path, std::shared_ptr<Node> node,
                  std::unique_ptr<WritableFile>* file, FileIdentity* identity);
  std::shared_ptr<Node> newNode(FileKind kind);
  // Gives a temporary file's node the name `path` where nothing stands.
  Status nameNode(const std::string& path, std::shared_ptr<Node> node,
                  bool* named);
  void touch(Node& node);
  void access(const char* operation, const std::string& path);

  std::map<std::string, std::shared_ptr<Node>> names_;
  std::map<std::string, std::string> symlinks_;  // alias, target
  std::vector<std::weak_ptr<Node>> temporaries_;
  std::map<std::string, Node> temporaryFaults_;  // by the name beside
  std::map<std::string, std::pair<std::size_t, std::string>>
      pendingWriteLimits_;  // for files not yet created, by name
  void applyPendingLimit(const std::string& name, Node& node);
  // Reasons by operation ("open", "create", "remove") and name.
  std::map<std::pair<std::string, std::string>, std::string> failures_;
  const std::string* failure(const char* operation,
                             const std::string& path) const;
  std::map<std::string, std::vector<std::size_t>> appendSizes_;
  std::multiset<std::string> openForWriting_;
  std::uint64_t nextInode_ = 1;
  std::int64_t clock_ = 0;
  std::size_t readChunk_ = 64 * 1024;
  std::string programFolder_;
};

}  // namespace quorvel::testing
