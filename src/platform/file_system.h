// The operating system's files, behind one small interface: open for
// reading, open for output (the caller decides on what it opened before
// anything is emptied), anonymous temporary files, the identity and version
// of a path, symbolic links, replace one file by another, remove.  The
// writers of outputs see only the narrower OutputFiles.
// `SystemFileSystem` (POSIX or Windows) works on the disk relative to the
// working directory; tests use the in-memory version in tests/, which can also
// inject faults.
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
  // The permission bits (POSIX st_mode & 07777; 0 where there are none).
  std::uint32_t permissions = 0;

  bool sameFileAs(const FileIdentity& other) const {
    return device == other.device && inode == other.inode;
  }
  // Counts the status change time too, so a file rewritten with its old
  // size and modification time still differs.  An input between its two
  // passes is judged without it (sameInputVersion in record_source.h): a
  // change of rights or links must not fail a run.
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
  // Empties the file, from the descriptor it was opened by.
  virtual Status truncate() {
    return Status::error("file", "cannot be emptied");
  }
  // Gives the file these permission bits (see FileIdentity::permissions),
  // where the system has them; elsewhere does nothing.
  virtual Status setPermissions(std::uint32_t permissions) {
    (void)permissions;
    return Status::ok();
  }
  // For a file of createTemporary, after the last append: a reader of its
  // whole content from the first byte.  The content lives until both this
  // file and the reader are gone.
  virtual Status readBack(std::unique_ptr<ReadableFile>* reader) {
    (void)reader;
    return Status::error("file", "cannot be read back");
  }
  // For a file of createTemporary, once it is whole: gives it the name
  // `path` when nothing at all is at that name (not even a link to
  // nothing), in one step, and sets `*named`; when `*named` is false and
  // the status is OK, the name is taken and nothing was changed.  A file
  // the system cannot name so fails (the default): write it another way.
  virtual Status nameIfAbsent(const std::string& path, bool* named) {
    *named = false;
    return Status::error(path, "a temporary file cannot be named here");
  }
};

// What a writer of outputs may do with files, and no more: create a file,
// create one only where nothing stands, and make a temporary file to read
// back.  It opens nothing for reading and replaces or removes nothing.  A
// run hands each writer its guarded version (the output guard's), which
// refuses to write over an input or another output; every FileSystem is
// one too, unguarded, for what guards nothing (quorvel-macs, tests).
class OutputFiles {
 public:
  virtual ~OutputFiles() = default;

  // Creates `path` for writing, emptying the regular file that stands
  // there; anything else at the name fails ("not a regular file").
  virtual Status create(const std::string& path,
                        std::unique_ptr<WritableFile>* file) = 0;

  // Creates `path` as a new, empty regular file when nothing at all is at
  // that name (not even a link to nothing), in one step, and sets
  // `*created`.  When `*created` is false and the status is OK, the name is
  // taken and nothing was changed.
  virtual Status createNew(const std::string& path,
                           std::unique_ptr<WritableFile>* file,
                           bool* created) = 0;

  // A new file without a name in the folder of `besidePath` (the file
  // itself need not exist), for writing and then readBack.  It never has a
  // name another program could open or a run could leave behind: it goes
  // when it is closed, and with the process, however that ends.
  virtual Status createTemporary(const std::string& besidePath,
                                 std::unique_ptr<WritableFile>* file) = 0;

  // Gives the whole temporary file `temporary` (of createTemporary) the
  // name `path` where nothing stands (WritableFile::nameIfAbsent).
  virtual Status nameTemporary(WritableFile& temporary, const std::string& path,
                               bool* named) {
    return temporary.nameIfAbsent(path, named);
  }
};

class FileSystem : public OutputFiles {
 public:
  virtual ~FileSystem() = default;

  // Opens a regular file for reading; `identity`, when given, receives the
  // identity of what was opened.
  virtual Status openForReading(const std::string& path,
                                std::unique_ptr<ReadableFile>* file,
                                FileIdentity* identity = nullptr) = 0;

  // Opens `path` for writing as it stands, creating a new empty regular
  // file when nothing is there.  Nothing at the name is changed or waited
  // on (a FIFO or a device is opened without blocking, or not at all, and
  // never becomes the controlling terminal); `identity` receives the
  // status of what was opened, from the open file itself, and the caller
  // decides on it: truncate() a regular file it may write, or drop the
  // file.  A name that cannot be opened fails (a FIFO nobody reads: "not a
  // regular file").
  virtual Status openForOutput(const std::string& path,
                               std::unique_ptr<WritableFile>* file,
                               FileIdentity* identity) = 0;

  // openForOutput of what stands at `path` only: where nothing is there
  // (a link to nothing included) it fails as not found and creates
  // nothing.  The default asks identityOf first, which a file system that
  // can open without creating does in one step instead.
  virtual Status openExistingForOutput(const std::string& path,
                                       std::unique_ptr<WritableFile>* file,
                                       FileIdentity* identity);

  // openForOutput, refusing anything but a regular file and emptying it:
  // for files no run guards (quorvel-macs, tests).
  Status createForWriting(const std::string& path,
                          std::unique_ptr<WritableFile>* file,
                          FileIdentity* identity = nullptr);

  // The unguarded OutputFiles: createForWriting and createIfAbsent.
  Status create(const std::string& path,
                std::unique_ptr<WritableFile>* file) override {
    return createForWriting(path, file);
  }
  Status createNew(const std::string& path, std::unique_ptr<WritableFile>* file,
                   bool* created) override;

  // Creates `path` as a new, empty regular file when nothing at all is at
  // that name (not even a link to nothing), in one step, and sets
  // `*created`.  When `*created` is false and the status is OK, the name is
  // taken and nothing was changed.  A failed status says why a free name
  // could not be created.
  virtual Status createIfAbsent(const std::string& path,
                                std::unique_ptr<WritableFile>* file,
                                FileIdentity* identity, bool* created) = 0;

  // OutputFiles::createTemporary.
  Status createTemporary(const std::string& besidePath,
                         std::unique_ptr<WritableFile>* file) override = 0;

  // The identity of what `path` reaches (following links); fails when
  // there is nothing there.
  virtual Status identityOf(const std::string& path,
                            FileIdentity* identity) = 0;

  // The name `path` finally reaches through symbolic links: `path` itself
  // when it is no link (or nothing is there).  A link that leads to nothing
  // (or round in a loop) fails, naming `path`.
  virtual Status resolveLinks(const std::string& path, std::string* target) {
    *target = path;
    return Status::ok();
  }

  // Puts the file `from` in the place of `to`, replacing `to` if it exists
  // (a link at `to` is replaced itself, not followed).
  virtual Status replace(const std::string& from, const std::string& to) = 0;

  virtual Status remove(const std::string& path) = 0;

  // Creates the folder `path` (its parent must exist) and sets `*created`;
  // a folder already there is OK with `*created` false.  A file system
  // that holds no folders refuses (the default).
  virtual Status createDirectory(const std::string& path, bool* created) {
    *created = false;
    return Status::error(path, "cannot create a folder here");
  }

  // The folder the running program's file is in, ending in its separator
  // ("/usr/bin/", "C:\\Quorvel\\"), where the program's own files are
  // found from.  A file system that cannot tell fails (the default).
  virtual Status programFolder(std::string* folder) {
    folder->clear();
    return Status::error("the program", "its folder is not known");
  }
};

// The whole content of the regular file `path`, appended to `text`;
// `identity`, when given, receives what was opened.
Status readWholeFile(FileSystem& files, const std::string& path,
                     std::string& text, FileIdentity* identity = nullptr);

// The disk, relative to the working directory.
class SystemFileSystem : public FileSystem {
 public:
  Status openForReading(const std::string& path,
                        std::unique_ptr<ReadableFile>* file,
                        FileIdentity* identity = nullptr) override;
  Status openForOutput(const std::string& path,
                       std::unique_ptr<WritableFile>* file,
                       FileIdentity* identity) override;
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
};

}  // namespace quorvel
