// POSIX: files through descriptors.  Names are opened without blocking, so
// a FIFO or a device is seen for what it is before anything waits on it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace quorvel {
namespace {

FileIdentity fromStat(const struct stat& st) {
  FileIdentity id;
  id.device = static_cast<std::uint64_t>(st.st_dev);
  id.inode = static_cast<std::uint64_t>(st.st_ino);
  id.size = static_cast<std::int64_t>(st.st_size);
  id.modifiedNanoseconds =
      static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 +
      st.st_mtim.tv_nsec;
  id.changedNanoseconds =
      static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 +
      st.st_ctim.tv_nsec;
  id.kind = S_ISREG(st.st_mode)   ? FileKind::kRegular
            : S_ISDIR(st.st_mode) ? FileKind::kDirectory
                                  : FileKind::kOther;
  id.permissions = static_cast<std::uint32_t>(st.st_mode & 07777);
  return id;
}

Status systemError(const std::string& path, int error) {
  return error == ENOENT || error == ENOTDIR
             ? Status::notFound(path, std::strerror(error))
             : Status::error(path, std::strerror(error));
}

// Why a name that is not a regular file cannot be used as one.
Status notRegular(const std::string& path, FileKind kind) {
  return kind == FileKind::kDirectory
             ? systemError(path, EISDIR)
             : Status::error(path, "not a regular file");
}

int openName(const std::string& path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Takes the descriptor of a regular file back to blocking reads and
// writes; fails for any other kind of file.
Status checkRegular(const std::string& path, int fd, FileIdentity* identity) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return systemError(path, errno);
  FileIdentity id = fromStat(st);
  if (id.kind != FileKind::kRegular) return notRegular(path, id.kind);
  // Of the flags F_SETFL sets, openName gave only O_NONBLOCK.
  if (::fcntl(fd, F_SETFL, 0) != 0) return systemError(path, errno);
  if (identity != nullptr) *identity = id;
  return Status::ok();
}

class PosixReadableFile : public ReadableFile {
 public:
  PosixReadableFile(std::string path, int fd)
      : path_(std::move(path)), fd_(fd) {}
  ~PosixReadableFile() override { ::close(fd_); }

  Status read(char* buffer, std::size_t size, std::size_t* got) override {
    for (;;) {
      ssize_t n = ::read(fd_, buffer, size);
      if (n >= 0) {
        *got = static_cast<std::size_t>(n);
        return Status::ok();
      }
      if (errno != EINTR) {
        *got = 0;
        return systemError(path_, errno);
      }
    }
  }

 private:
  std::string path_;
  int fd_;
};

class PosixWritableFile : public WritableFile {
 public:
  // `unnamed`: a file of O_TMPFILE, which nameIfAbsent can link in.
  PosixWritableFile(std::string path, int fd, bool unnamed = false)
      : path_(std::move(path)), fd_(fd), unnamed_(unnamed) {}
  ~PosixWritableFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  Status append(std::string_view data) override {
    const char* at = data.data();
    std::size_t left = data.size();
    while (left > 0) {
      ssize_t n = ::write(fd_, at, left);
      if (n < 0) {
        if (errno == EINTR) continue;
        return systemError(path_, errno);
      }
      at += n;
      left -= static_cast<std::size_t>(n);
    }
    return Status::ok();
  }

  Status close() override {
    int fd = fd_;
    fd_ = -1;
    if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) {
      return systemError(path_, errno);
    }
    return Status::ok();
  }

  Status truncate() override {
    int result;
    do {
      result = ::ftruncate(fd_, 0);
    } while (result != 0 && errno == EINTR);
    return result == 0 ? Status::ok() : systemError(path_, errno);
  }

  Status setPermissions(std::uint32_t permissions) override {
    if (::fchmod(fd_, static_cast<mode_t>(permissions)) != 0) {
      return systemError(path_, errno);
    }
    return Status::ok();
  }

  Status readBack(std::unique_ptr<ReadableFile>* reader) override;

  Status nameIfAbsent(const std::string& path, bool* named) override {
    *named = false;
    if (!unnamed_ || fd_ < 0) return WritableFile::nameIfAbsent(path, named);
    // The rights of any new file (0666 less the umask), not the 0600 of a
    // temporary one; the umask is read by setting it back.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(fd_, 0666 & ~mask) != 0) return systemError(path, errno);
    // The descriptor's own entry reaches the file; a link never replaces
    // what stands at the name.
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    int result;
    do {
      result = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(),
                        AT_SYMLINK_FOLLOW);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
      *named = true;
      unnamed_ = false;
      return Status::ok();
    }
    return errno == EEXIST ? Status::ok() : systemError(path, errno);
  }

 private:
  std::string path_;
  int fd_;
  bool unnamed_;
};

Status PosixWritableFile::readBack(std::unique_ptr<ReadableFile>* reader) {
  // The copy shares the file's offset, which no write moves any more.
  int fd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return systemError(path_, errno);
  if (::lseek(fd, 0, SEEK_SET) != 0) {
    const int error = errno;
    ::close(fd);
    return systemError(path_, error);
  }
  *reader = std::make_unique<PosixReadableFile>(path_, fd);
  return Status::ok();
}

// The folder part of `path`, "." for a bare name.
std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

Status SystemFileSystem::openForReading(const std::string& path,
                                        std::unique_ptr<ReadableFile>* file,
                                        FileIdentity* identity) {
  int fd = openName(path, O_RDONLY);
  if (fd < 0) return systemError(path, errno);
  Status status = checkRegular(path, fd, identity);
  if (!status.isOk()) {
    ::close(fd);
    return status;
  }
  *file = std::make_unique<PosixReadableFile>(path, fd);
  return Status::ok();
}

namespace {

// Opens `path` for writing as it stands (with O_CREAT in `flags`, or a new
// empty file where nothing is), and gives its identity from the open file.
Status openOutput(const std::string& path, int flags,
                  std::unique_ptr<WritableFile>* file, FileIdentity* identity) {
  // Never O_TRUNC: opening a device or a FIFO that way could already
  // change it, and the caller empties a regular file only once it knows
  // which file it is.
  int fd = openName(path, O_WRONLY | O_NOCTTY | flags, 0666);
  if (fd < 0) {
    // A FIFO nobody reads cannot be opened without blocking; say what it
    // is rather than "No such device or address".
    const int error = errno;
    struct stat st;
    if (error == ENXIO && ::stat(path.c_str(), &st) == 0 &&
        !S_ISREG(st.st_mode)) {
      return notRegular(path, fromStat(st).kind);
    }
    return systemError(path, error);
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    const int error = errno;
    ::close(fd);
    return systemError(path, error);
  }
  *identity = fromStat(st);
  // O_NONBLOCK is left on: it changes nothing for a regular file's reads
  // and writes, and any other kind of file is not written.
  *file = std::make_unique<PosixWritableFile>(path, fd);
  return Status::ok();
}

}  // namespace

Status SystemFileSystem::openForOutput(const std::string& path,
                                       std::unique_ptr<WritableFile>* file,
                                       FileIdentity* identity) {
  return openOutput(path, O_CREAT, file, identity);
}

Status SystemFileSystem::openExistingForOutput(
    const std::string& path, std::unique_ptr<WritableFile>* file,
    FileIdentity* identity) {
  // Without O_CREAT nothing is made where nothing stands, a link to
  // nothing included (ENOENT).
  return openOutput(path, 0, file, identity);
}

Status SystemFileSystem::createIfAbsent(const std::string& path,
                                        std::unique_ptr<WritableFile>* file,
                                        FileIdentity* identity, bool* created) {
  *created = false;
  // O_EXCL makes only a new regular file: there is nothing to empty, no
  // other kind of file to refuse, and a link at the name, even one to
  // nothing, is left alone.
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno == EEXIST ? Status::ok() : systemError(path, errno);
  if (identity != nullptr) {
    struct stat st;
    if (::fstat(fd, &st) != 0) {
      const int error = errno;
      ::close(fd);
      return systemError(path, error);
    }
    *identity = fromStat(st);
  }
  *created = true;
  *file = std::make_unique<PosixWritableFile>(path, fd);
  return Status::ok();
}

Status SystemFileSystem::createTemporary(const std::string& besidePath,
                                         std::unique_ptr<WritableFile>* file) {
  const std::string folder = folderOf(besidePath);
  int fd = -1;
#ifdef O_TMPFILE
  do {
    fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  } while (fd < 0 && errno == EINTR);
  // A file system (or kernel) without unnamed files says so in one of
  // these ways; anything else is a real failure.
  if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    return systemError(folder, errno);
  }
#endif
  if (fd >= 0) {
    *file = std::make_unique<PosixWritableFile>(besidePath, fd, true);
    return Status::ok();
  }
  {
    std::string name = folder + "/.quorvel-XXXXXX";
    fd = ::mkstemp(name.data());
    if (fd < 0) return systemError(folder, errno);
    // Gone from the folder at once; only the descriptor holds it.
    if (::unlink(name.c_str()) != 0) {
      const int error = errno;
      ::close(fd);
      return systemError(name, error);
    }
    if (::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) {
      const int error = errno;
      ::close(fd);
      return systemError(name, error);
    }
  }
  *file = std::make_unique<PosixWritableFile>(besidePath, fd);
  return Status::ok();
}

Status SystemFileSystem::resolveLinks(const std::string& path,
                                      std::string* target) {
  std::string at = path;
  for (int hops = 0;; ++hops) {
    struct stat st;
    if (::lstat(at.c_str(), &st) != 0) {
      if (hops > 0 && (errno == ENOENT || errno == ENOTDIR)) {
        return Status::error(path, "a symbolic link to nothing (" + at + ")");
      }
      if (errno == ENOENT) break;  // nothing there: the name itself
      return systemError(path, errno);
    }
    if (!S_ISLNK(st.st_mode)) break;
    if (hops == 40) return systemError(path, ELOOP);
    std::vector<char> buffer(static_cast<std::size_t>(PATH_MAX) + 1);
    ssize_t n = ::readlink(at.c_str(), buffer.data(), buffer.size());
    if (n < 0) return systemError(path, errno);
    if (static_cast<std::size_t>(n) >= buffer.size()) {
      return systemError(path, ENAMETOOLONG);
    }
    std::string link(buffer.data(), static_cast<std::size_t>(n));
    // A relative link is relative to the folder that holds it.
    at = link.front() == '/' || at.find('/') == std::string::npos
             ? link
             : folderOf(at) + "/" + link;
  }
  *target = at;
  return Status::ok();
}

Status SystemFileSystem::identityOf(const std::string& path,
                                    FileIdentity* identity) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return systemError(path, errno);
  *identity = fromStat(st);
  return Status::ok();
}

Status SystemFileSystem::replace(const std::string& from,
                                 const std::string& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) return systemError(to, errno);
  return Status::ok();
}

Status SystemFileSystem::remove(const std::string& path) {
  if (::unlink(path.c_str()) != 0) return systemError(path, errno);
  return Status::ok();
}

Status SystemFileSystem::createDirectory(const std::string& path,
                                         bool* created) {
  *created = ::mkdir(path.c_str(), 0777) == 0;
  if (*created) return Status::ok();
  const int error = errno;
  struct stat st;
  if (error == EEXIST && ::stat(path.c_str(), &st) == 0 &&
      S_ISDIR(st.st_mode)) {
    return Status::ok();
  }
  return systemError(path, error);
}

Status SystemFileSystem::programFolder(std::string* folder) {
  folder->clear();
  // Linux names the program's file here, whatever folder the run is in.
  std::vector<char> buffer(static_cast<std::size_t>(PATH_MAX) + 1);
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (n < 0) return systemError("/proc/self/exe", errno);
  if (static_cast<std::size_t>(n) >= buffer.size()) {
    return systemError("/proc/self/exe", ENAMETOOLONG);
  }
  const std::string path(buffer.data(), static_cast<std::size_t>(n));
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    return Status::error("/proc/self/exe", "not a path: " + path);
  }
  *folder = path.substr(0, slash + 1);
  return Status::ok();
}

}  // namespace quorvel
