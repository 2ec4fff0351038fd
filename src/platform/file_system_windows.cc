// Windows: files read through the C runtime's descriptors, always in binary
// mode (so a byte 0x1A is an ordinary character), outputs and temporary
// files written through handles, and file identity from the volume serial
// number and the file index.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/file_system.h"

namespace quorvel {
namespace {

// File times count 100-nanosecond steps from 1601; identities count
// nanoseconds from 1970, as on POSIX.
std::int64_t fromFileTime(LARGE_INTEGER time) {
  // The constant is the count of 100-nanosecond steps from 1601 to 1970, so a file time equal to
  // it gives 0 and one step more gives 100 nanoseconds.
  return (time.QuadPart - 116444736000000000LL) * 100;
}

// Fills the identity from two queries on an open handle; `id` is written only when both succeed,
// and on false the system error is left for the caller's `lastError`.
bool identityOfHandle(HANDLE handle, FileIdentity* id) {
  BY_HANDLE_FILE_INFORMATION info;
  FILE_BASIC_INFO basic;
  if (!GetFileInformationByHandle(handle, &info) ||
      !GetFileInformationByHandleEx(handle, FileBasicInfo, &basic,
                                    sizeof basic)) {
    return false;
  }
  id->device = info.dwVolumeSerialNumber;
  // The two 32-bit halves of the file index make one 64-bit number: high 1 and low 2 give
  // 0x100000002.
  id->inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) |
              info.nFileIndexLow;
  id->size = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) |
      info.nFileSizeLow);
  id->modifiedNanoseconds = fromFileTime(basic.LastWriteTime);
  id->changedNanoseconds = fromFileTime(basic.ChangeTime);
  // The directory attribute wins; otherwise only a handle of disk type counts as regular, so pipes
  // and character devices come out as kOther.
  id->kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                 ? FileKind::kDirectory
             : GetFileType(handle) == FILE_TYPE_DISK ? FileKind::kRegular
                                                     : FileKind::kOther;
  return true;
}

// Turns a C runtime error number into a status; ENOENT alone becomes notFound, so callers can tell
// a missing name from other failures.
Status systemError(const std::string& path, int error) {
  return error == ENOENT ? Status::notFound(path, std::strerror(error))
                         : Status::error(path, std::strerror(error));
}

// Must run straight after the failing call, before any other call can replace the thread's last
// error code.
Status lastError(const std::string& path) {
  DWORD code = GetLastError();
  char text[512];
  DWORD length =
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, text, sizeof text, nullptr);
  // Trailing newlines, carriage returns and periods are cut, so a message ending in ".\r\n" loses
  // all three characters.
  while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' ||
                        text[length - 1] == '.')) {
    --length;
  }
  // When the system has no text for the code, the reason is the bare number, such as "error 5".
  std::string reason =
      length == 0 ? "error " + std::to_string(code) : std::string(text, length);
  // A missing folder on the way gives path-not-found, and it is reported as notFound just like a
  // missing file.
  if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) {
    return Status::notFound(path, std::move(reason));
  }
  return Status::error(path, std::move(reason));
}

// A directory is reported with the same wording as EISDIR on POSIX; any other kind gets a plain
// message.
Status notRegular(const std::string& path, FileKind kind) {
  return kind == FileKind::kDirectory
             ? systemError(path, EISDIR)
             : Status::error(path, "not a regular file");
}

Status identityOfDescriptor(const std::string& path, int fd, FileIdentity* id) {
  // The handle comes from the descriptor and is not owned here; closing stays the descriptor's
  // job.
  if (!identityOfHandle(reinterpret_cast<HANDLE>(::_get_osfhandle(fd)), id)) {
    return lastError(path);
  }
  return Status::ok();
}

// At most this much per call of the C runtime, whose counts are ints.
constexpr std::size_t kChunk = 0x40000000;

// Owns a C runtime descriptor and closes it when destroyed.
class WindowsReadableFile : public ReadableFile {
 public:
  WindowsReadableFile(std::string path, int fd)
      : path_(std::move(path)), fd_(fd) {}
  ~WindowsReadableFile() override { ::_close(fd_); }

  Status read(char* buffer, std::size_t size, std::size_t* got) override {
    // A request is capped at kChunk (2^30 bytes), so the cast to unsigned int cannot overflow;
    // callers loop, and a count of 0 with an ok status means the end of the file.
    int n = ::_read(fd_, buffer,
                    static_cast<unsigned int>(size < kChunk ? size : kChunk));
    if (n < 0) {
      *got = 0;
      return systemError(path_, errno);
    }
    *got = static_cast<std::size_t>(n);
    return Status::ok();
  }

 private:
  std::string path_;
  int fd_;
};

// An output or a temporary file, written through its handle.
class HandleWritableFile : public WritableFile {
 public:
  // Takes ownership of the handle; `path` is used only in error messages, and for a temporary file
  // it is the output's name, not the hidden one.
  HandleWritableFile(std::string path, HANDLE handle)
      : path_(std::move(path)), handle_(handle) {}
  ~HandleWritableFile() override {
    // Skipped once `close` has run, since that leaves the handle invalid.
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }

  Status append(std::string_view data) override {
    const char* at = data.data();
    std::size_t left = data.size();
    // WriteFile may write less than asked and each call is capped at kChunk, so 3 GiB goes out in
    // at least three calls.
    while (left > 0) {
      DWORD wrote = 0;
      const DWORD size = static_cast<DWORD>(left < kChunk ? left : kChunk);
      if (!WriteFile(handle_, at, size, &wrote, nullptr)) {
        return lastError(path_);
      }
      // A write that succeeds but moves no byte is treated as a full disk, so the loop cannot spin
      // for ever.
      if (wrote == 0) return systemError(path_, ENOSPC);
      at += wrote;
      left -= wrote;
    }
    return Status::ok();
  }

  Status close() override {
    HANDLE handle = handle_;
    // The handle is marked closed before CloseHandle, so a failed close is not repeated by the
    // destructor and a second close returns ok.
    handle_ = INVALID_HANDLE_VALUE;
    if (handle != INVALID_HANDLE_VALUE && !CloseHandle(handle)) {
      return lastError(path_);
    }
    return Status::ok();
  }

  // Empties the file from byte 0 on the same handle; the open functions never empty anything, so
  // this is the step that does.
  Status truncate() override {
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(handle_, start, nullptr, FILE_BEGIN) ||
        !SetEndOfFile(handle_)) {
      return lastError(path_);
    }
    return Status::ok();
  }

  Status readBack(std::unique_ptr<ReadableFile>* reader) override;

 private:
  std::string path_;
  HANDLE handle_;
};

// Reads a temporary file from its first byte through a handle of its own,
// at offsets it keeps itself.
class HandleReadBackFile : public ReadableFile {
 public:
  HandleReadBackFile(std::string path, HANDLE handle)
      : path_(std::move(path)), handle_(handle) {}
  ~HandleReadBackFile() override { CloseHandle(handle_); }

  // Reads start at `offset_` rather than at the shared handle position, which the writer's appends
  // leave at the end of the file.
  Status read(char* buffer, std::size_t size, std::size_t* got) override {
    *got = 0;
    OVERLAPPED at{};
    // The 64-bit offset is split in halves: 0x100000010 gives Offset 0x10 and OffsetHigh 1.
    at.Offset = static_cast<DWORD>(offset_ & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(offset_ >> 32);
    DWORD read = 0;
    const DWORD want = static_cast<DWORD>(size < kChunk ? size : kChunk);
    if (!ReadFile(handle_, buffer, want, &read, &at)) {
      // Reading at the end fails with ERROR_HANDLE_EOF in this form; it is reported as ok with 0
      // bytes, the end signal readers loop on.
      if (GetLastError() == ERROR_HANDLE_EOF) return Status::ok();
      return lastError(path_);
    }
    offset_ += read;
    *got = read;
    return Status::ok();
  }

 private:
  std::string path_;
  HANDLE handle_;
  std::uint64_t offset_ = 0;
};

// The copy has the writer's access and its own lifetime, so the reader can go on after the writer
// closes, and a delete-on-close file lasts until this copy closes too.
Status HandleWritableFile::readBack(std::unique_ptr<ReadableFile>* reader) {
  HANDLE copy = INVALID_HANDLE_VALUE;
  if (!DuplicateHandle(GetCurrentProcess(), handle_, GetCurrentProcess(), &copy,
                       0, FALSE, DUPLICATE_SAME_ACCESS)) {
    return lastError(path_);
  }
  *reader = std::make_unique<HandleReadBackFile>(path_, copy);
  return Status::ok();
}

// The folder part of `path`, "." for a bare name.
std::string folderOf(const std::string& path) {
  // Examples: "C:\maps\a.kml" gives "C:\maps", "C:a.kml" gives "C:", "a.kml" gives ".", and
  // "\a.kml" gives "\".
  const std::size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) {
    return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : ".";
  }
  return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

}  // namespace

// The kind is checked by name before opening, so a pipe or device is never opened, and again from
// the descriptor, because the name may have changed in between; the second identity is the one
// returned.
Status SystemFileSystem::openForReading(const std::string& path,
                                        std::unique_ptr<ReadableFile>* file,
                                        FileIdentity* identity) {
  FileIdentity id;
  if (Status status = identityOf(path, &id); !status.isOk()) return status;
  if (id.kind != FileKind::kRegular) return notRegular(path, id.kind);
  // Binary mode keeps every byte as it is; _O_NOINHERIT keeps child processes from inheriting the
  // descriptor.
  int fd = ::_open(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) return systemError(path, errno);
  Status status = identityOfDescriptor(path, fd, &id);
  if (status.isOk() && id.kind != FileKind::kRegular) {
    status = notRegular(path, id.kind);
  }
  if (!status.isOk()) {
    ::_close(fd);
    return status;
  }
  // The identity is optional for reading.
  if (identity != nullptr) *identity = id;
  *file = std::make_unique<WindowsReadableFile>(path, fd);
  return Status::ok();
}

namespace {

// Opens `path` for writing as it stands, by `disposition` (OPEN_ALWAYS or
// OPEN_EXISTING), and gives its identity from the handle.
Status openOutput(const std::string& path, DWORD disposition,
                  std::unique_ptr<WritableFile>* file, FileIdentity* identity) {
  // Never CREATE_ALWAYS or TRUNCATE_EXISTING: the caller empties a regular
  // file once it knows which file it is.  A pipe that is busy fails at
  // once instead of being waited on.
  HANDLE handle =
      CreateFileA(path.c_str(), GENERIC_WRITE,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    // Opening a directory for writing fails with access denied; the attribute check lets that case
    // be reported as a directory.
    if (GetLastError() == ERROR_ACCESS_DENIED) {
      const DWORD attributes = GetFileAttributesA(path.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES &&
          (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return notRegular(path, FileKind::kDirectory);
      }
    }
    return lastError(path);
  }
  if (!identityOfHandle(handle, identity)) {
    // The error is read before CloseHandle, which could replace it.
    Status status = lastError(path);
    CloseHandle(handle);
    return status;
  }
  *file = std::make_unique<HandleWritableFile>(path, handle);
  return Status::ok();
}

}  // namespace

Status SystemFileSystem::openForOutput(const std::string& path,
                                       std::unique_ptr<WritableFile>* file,
                                       FileIdentity* identity) {
  // OPEN_ALWAYS creates the file when absent and otherwise opens it without emptying it.
  return openOutput(path, OPEN_ALWAYS, file, identity);
}

Status SystemFileSystem::openExistingForOutput(
    const std::string& path, std::unique_ptr<WritableFile>* file,
    FileIdentity* identity) {
  // OPEN_EXISTING fails, as notFound, when nothing stands at the name.
  return openOutput(path, OPEN_EXISTING, file, identity);
}

Status SystemFileSystem::createIfAbsent(const std::string& path,
                                        std::unique_ptr<WritableFile>* file,
                                        FileIdentity* identity, bool* created) {
  *created = false;
  // CREATE_NEW creates in one step only when the name is free; a file or directory already there
  // makes it fail without being touched.
  HANDLE handle =
      CreateFileA(path.c_str(), GENERIC_WRITE,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) {
      // Something already stands there: ok, with `created` false and no file.
      return Status::ok();
    }
    return lastError(path);
  }
  // Unlike the output opens, the identity is optional here.
  if (identity != nullptr && !identityOfHandle(handle, identity)) {
    Status status = lastError(path);
    CloseHandle(handle);
    return status;
  }
  *created = true;
  *file = std::make_unique<HandleWritableFile>(path, handle);
  return Status::ok();
}

Status SystemFileSystem::createTemporary(const std::string& besidePath,
                                         std::unique_ptr<WritableFile>* file) {
  // Windows has no file without a name: this one has a new name nobody
  // else holds (CREATE_NEW), and the system deletes it when its last
  // handle closes, which the end of the process does too.
  const std::string folder = folderOf(besidePath);
  // Shared by every call in the process; with the process id in the name, process 42's first try
  // is "folder\.quorvel-42-1.tmp".
  static unsigned counter = 0;
  // Only name collisions are retried, up to 100 times; any other failure, such as a missing
  // folder, returns at once against the folder.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = folder + "\\.quorvel-" +
                             std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(++counter) + ".tmp";
    // DELETE access is required for delete-on-close; without FILE_SHARE_WRITE, no other open for
    // writing succeeds while this handle is open.
    HANDLE handle =
        CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                    FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN |
                        FILE_FLAG_DELETE_ON_CLOSE,
                    nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      *file = std::make_unique<HandleWritableFile>(besidePath, handle);
      return Status::ok();
    }
    const DWORD code = GetLastError();
    if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) {
      return lastError(folder);
    }
  }
  return Status::error(folder, "no free name for a temporary file");
}

Status SystemFileSystem::resolveLinks(const std::string& path,
                                      std::string* target) {
  *target = path;
  // Nothing at the name, or no reparse point, gives the path unchanged and ok.
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return Status::ok();
  }
  // A link (or another reparse point): the system follows it to the end.
  HANDLE handle = CreateFileA(
      path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    // The link opened but its target is missing, so this is a link to nothing.
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) {
      return Status::error(path, "a symbolic link to nothing");
    }
    return lastError(path);
  }
  char final[MAX_PATH * 4];
  const DWORD length = GetFinalPathNameByHandleA(
      handle, final, sizeof final, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  Status status =
      length == 0 || length >= sizeof final ? lastError(path) : Status::ok();
  CloseHandle(handle);
  if (status.isOk()) *target = std::string(final, length);
  return status;
}

Status SystemFileSystem::identityOf(const std::string& path,
                                    FileIdentity* identity) {
  // Access 0 asks only for attributes; FILE_FLAG_BACKUP_SEMANTICS lets directories open, and links
  // are followed, so the identity is of the target.
  HANDLE handle = CreateFileA(
      path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return lastError(path);
  bool known = identityOfHandle(handle, identity);
  Status status = known ? Status::ok() : lastError(path);
  CloseHandle(handle);
  return status;
}

Status SystemFileSystem::replace(const std::string& from,
                                 const std::string& to) {
  // An existing `to` is overwritten, and the call returns only after the move is written through;
  // a failure is reported against `to`.
  if (!MoveFileExA(from.c_str(), to.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return lastError(to);
  }
  return Status::ok();
}

Status SystemFileSystem::remove(const std::string& path) {
  if (!DeleteFileA(path.c_str())) return lastError(path);
  return Status::ok();
}

Status SystemFileSystem::createDirectory(const std::string& path,
                                         bool* created) {
  *created = CreateDirectoryA(path.c_str(), nullptr) != 0;
  if (*created) return Status::ok();
  // Captured before GetFileAttributesA can replace the error code; an existing directory counts as
  // ok with `created` false, while a file there gives the original failure.
  const Status failed = lastError(path);
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return Status::ok();
  }
  return failed;
}

Status SystemFileSystem::programFolder(std::string* folder) {
  folder->clear();
  // In the ANSI code page, as every other name the program uses.
  std::string path(MAX_PATH, '\0');
  for (;;) {
    const DWORD length = GetModuleFileNameA(nullptr, path.data(),
                                            static_cast<DWORD>(path.size()));
    if (length == 0) return lastError("the program");
    // A result shorter than the buffer is complete; a full buffer means the name was cut, so the
    // buffer doubles: 260, 520 and so on up to 33280, where a name still cut fails.
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    if (path.size() >= 32768) return lastError("the program");
    path.resize(path.size() * 2);
  }
  const std::size_t slash = path.find_last_of("\\/");
  if (slash == std::string::npos) {
    return Status::error("the program", "not a path: " + path);
  }
  *folder = path.substr(0, slash + 1);
  return Status::ok();
}

}  // namespace quorvel
