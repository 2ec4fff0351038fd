// The few file-system facts the program needs from the operating system:
// opening a regular file for reading, and telling whether two names reach
// the same file on disk (and whether a file changed since it was last seen).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quorvel {

// Which file a name resolves to, and which version of it.  Two identities
// with the same device and inode are the same file; size and modification
// time tell one version of that file from another.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modifiedSeconds = 0;
  std::int64_t modifiedNanoseconds = 0;

  bool sameFileAs(const FileIdentity& other) const {
    return device == other.device && inode == other.inode;
  }
  bool sameVersionAs(const FileIdentity& other) const {
    return sameFileAs(other) && size == other.size &&
           modifiedSeconds == other.modifiedSeconds &&
           modifiedNanoseconds == other.modifiedNanoseconds;
  }
};

// Opens `path` for reading.  Returns a descriptor the caller owns, or -1
// when the name cannot be opened or names something that is not a regular
// file's content (a directory counts as a file that cannot be opened).
int openForReading(const std::string& path);

// Closes a descriptor returned by openForReading.
void closeFile(int fd);

// Reads up to `size` bytes; returns the count, 0 at the end of the file.
// A read error is reported as the end of the file.
long readFile(int fd, char* buffer, std::size_t size);

// The identity of an open descriptor or of a name (following links).
std::optional<FileIdentity> identityOf(int fd);
std::optional<FileIdentity> identityOfPath(const std::string& path);

}  // namespace quorvel
