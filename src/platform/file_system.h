// The operating system's files, behind one small interface: open for
// reading, create for writing, the identity and version of a path, replace
// one file by another, remove.  `SystemFileSystem` (POSIX or Windows) works
// on the disk relative to the working directory; tests use the in-memory
// version in tests/, which can also inject faults.
//
// Files are always opened in binary mode; the readers handle line ends
// themselves, and the writers of text add the platform's (`kCrLfLineEnds`).
// Only regular files are opened: a directory, a FIFO, a device or a socket
// counts as a file that cannot be opened.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/status.h"

namespace quorvel {

#ifdef _WIN32
inline constexpr bool kCrLfLineEnds = true;
#else
inline constexpr bool kCrLfLineEnds = false;
#endif

enum class FileKind { kRegular, kDirectory, kOther };

// Which file a name resolves to, and which version of it.  Two identities
// with the same device and inode are the same file; size, modification and
// status change times tell one version of that file from another (the
// status change time moves with every change of content, rights or links).
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modifiedNanoseconds = 0;  // since 1970
  std::int64_t changedNanoseconds = 0;   // since 1970
  FileKind kind = FileKind::kRegular;

  bool sameFileAs(const FileIdentity& other) const {
    return device == other.device && inode == other.inode;
  }
  bool sameVersionAs(const FileIdentity& other) const {
    return sameFileAs(other) && size == other.size &&
           modifiedNanoseconds == other.modifiedNanoseconds &&
           changedNanoseconds == other.changedNanoseconds && kind == other.kind;
  }
};

// A file open for reading.
class ReadableFile {
 public:
  virtual ~ReadableFile() = default;
  // Reads up to `size` bytes into `buffer` and sets `*got` to the count,
  // which is 0 only at the end of the file.  A failed read is a failed
  // status, never the end of the file.
  virtual Status read(char* buffer, std::size_t size, std::size_t* got) = 0;
};

// A file open for writing.  Bytes are written as given.
class WritableFile {
 public:
  // Closes the file if close() was not called; a failure then is lost, so
  // callers that care call close().
  virtual ~WritableFile() = default;
  // Writes all of `data`, or fails.
  virtual Status append(std::string_view data) = 0;
  // Closes the file; a write the system had deferred may fail here.
  virtual Status close() = 0;
};

// Tells whether what a name reaches may have changed since it was last
// asked, where the operating system can say so without being asked for the
// file's status each time.  A change is anything identityOf or a read could
// tell: the file the name reaches, its content, its rights, its kind.
class FileWatch {
 public:
  virtual ~FileWatch() = default;
  // False only when the file has certainly not changed since the last call
  // (or since the watch was made, at the first call).  Asked on the thread
  // that made the watch.
  virtual bool mayHaveChanged() = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens a regular file for reading; `identity`, when given, receives the
  // identity of what was opened.
  virtual Status openForReading(const std::string& path,
                                std::unique_ptr<ReadableFile>* file,
                                FileIdentity* identity = nullptr) = 0;

  // Creates `path` for writing, emptying an existing regular file; any
  // other existing kind of file is refused before anything is changed.
  // `identity`, when given, receives the identity of the file created.
  virtual Status createForWriting(const std::string& path,
                                  std::unique_ptr<WritableFile>* file,
                                  FileIdentity* identity = nullptr) = 0;

  // Creates `path` as a new, empty regular file when nothing at all is at
  // that name (not even a link to nothing), in one step, and sets
  // `*created`.  When `*created` is false and the status is OK, the name is
  // taken, or this file system cannot tell it cheaply (the default), and
  // nothing was changed: the caller goes the way of createForWriting.  A
  // failed status says why a free name could not be created.
  virtual Status createIfAbsent(const std::string& path,
                                std::unique_ptr<WritableFile>* file,
                                FileIdentity* identity, bool* created) {
    (void)path, (void)file, (void)identity;
    *created = false;
    return Status::ok();
  }

  // The identity of what `path` reaches (following links); fails when
  // there is nothing there.
  virtual Status identityOf(const std::string& path,
                            FileIdentity* identity) = 0;

  // Puts the file `from` in the place of `to`, replacing `to` if it exists.
  virtual Status replace(const std::string& from, const std::string& to) = 0;

  virtual Status remove(const std::string& path) = 0;

  // Creates the folder `path` (its parent must exist) and sets `*created`;
  // a folder already there is OK with `*created` false.  A file system
  // that holds no folders refuses (the default).
  virtual Status createDirectory(const std::string& path, bool* created) {
    *created = false;
    return Status::error(path, "cannot create a folder here");
  }

  // A watch on `path`, made before the caller first looks at the file, or
  // null when this file system cannot tell about changes there (the caller
  // then asks identityOf each time).
  virtual std::unique_ptr<FileWatch> watch(const std::string& path) {
    (void)path;
    return nullptr;
  }
};

// The disk, relative to the working directory.  On Linux, watch() works
// through inotify where the file system reports every change (see
// platform/inotify_watch.h); elsewhere it gives null.
class SystemFileSystem : public FileSystem {
 public:
  Status openForReading(const std::string& path,
                        std::unique_ptr<ReadableFile>* file,
                        FileIdentity* identity = nullptr) override;
  Status createForWriting(const std::string& path,
                          std::unique_ptr<WritableFile>* file,
                          FileIdentity* identity = nullptr) override;
#ifndef _WIN32
  Status createIfAbsent(const std::string& path,
                        std::unique_ptr<WritableFile>* file,
                        FileIdentity* identity, bool* created) override;
#endif
  Status identityOf(const std::string& path, FileIdentity* identity) override;
  Status replace(const std::string& from, const std::string& to) override;
  Status remove(const std::string& path) override;
  Status createDirectory(const std::string& path, bool* created) override;
  std::unique_ptr<FileWatch> watch(const std::string& path) override;
};

}  // namespace quorvel
