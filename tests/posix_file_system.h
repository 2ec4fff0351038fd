// A minimal FileSystem on the POSIX disk for the map readers' test and the
// map benchmark: create, write, read back and remove, which is all the map
// writers use.  It stands in until the program's own file system lands.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "platform/file_system_draft.h"

namespace quorvel::testing {

// Implements FileSystem on raw POSIX descriptors. Each Reader or Writer owns its descriptor and
// closes it when destroyed, so the unique_ptr handed out decides when the file is closed.
class PosixFileSystem : public FileSystem {
 public:
  Status openForReading(const std::string& path,
                        std::unique_ptr<ReadableFile>* file,
                        FileIdentity* = nullptr) override {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return failure(path);
    *file = std::make_unique<Reader>(fd, path);
    return Status::ok();
  }

  Status createForWriting(const std::string& path,
                          std::unique_ptr<WritableFile>* file,
                          FileIdentity* = nullptr) override {
    // An existing file is truncated to zero length. A new file gets mode 0644, less the process
    // umask.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return failure(path);
    *file = std::make_unique<Writer>(fd, path);
    return Status::ok();
  }

  // identityOf and replace never touch the disk: both always return an error naming the path.
  Status identityOf(const std::string& path, FileIdentity*) override {
    return Status::error(path, "not in this stand-in");
  }
  Status replace(const std::string& from, const std::string&) override {
    return Status::error(from, "not in this stand-in");
  }

  Status remove(const std::string& path) override {
    return ::unlink(path.c_str()) == 0 ? Status::ok() : failure(path);
  }

 private:
  // This must run right after the failing call, while errno still holds that call's error.
  static Status failure(const std::string& path) {
    return Status::error(path, std::strerror(errno));
  }

  class Reader : public ReadableFile {
   public:
    Reader(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    ~Reader() override { ::close(fd_); }
    Status read(char* buffer, std::size_t size, std::size_t* got) override {
      // A short count, or 0 at end of file, is passed back through got as it is. Unlike append, an
      // EINTR here is returned as a failure.
      const ssize_t n = ::read(fd_, buffer, size);
      if (n < 0) return failure(path_);
      *got = static_cast<std::size_t>(n);
      return Status::ok();
    }

   private:
    int fd_;
    std::string path_;
  };

  class Writer : public WritableFile {
   public:
    Writer(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    ~Writer() override {
      // After close() has run, fd_ is -1 and nothing is closed again.
      if (fd_ >= 0) ::close(fd_);
    }
    Status append(std::string_view data) override {
      // write may take fewer bytes than offered, so the rest is sent until data is empty. An
      // interrupted call is retried.
      while (!data.empty()) {
        const ssize_t n = ::write(fd_, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return failure(path_);
        data.remove_prefix(static_cast<std::size_t>(n));
      }
      return Status::ok();
    }
    Status close() override {
      // fd_ is cleared before closing, so the destructor never closes the descriptor a second
      // time, even when this close fails.
      const int fd = fd_;
      fd_ = -1;
      return ::close(fd) == 0 ? Status::ok() : failure(path_);
    }

   private:
    int fd_;
    std::string path_;
  };
};

}  // namespace quorvel::testing
