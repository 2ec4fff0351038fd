// The few file-system facts the program needs from the operating system:
// opening, reading and writing files, and telling whether two names reach
// the same file on disk (and whether a file changed since it was last
// seen).  Files are always opened in binary mode; the readers handle line
// ends themselves, and text written with writeText gets the platform's.
// One implementation for POSIX, one for Windows.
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
  // The status change time moves with every change of content, rights or
  // links, so a version that keeps it was not made unreadable either.
  std::int64_t changedSeconds = 0;
  std::int64_t changedNanoseconds = 0;
  bool isDirectory = false;

  bool sameFileAs(const FileIdentity& other) const {
    return device == other.device && inode == other.inode;
  }
  bool sameVersionAs(const FileIdentity& other) const {
    return sameFileAs(other) && size == other.size &&
           modifiedSeconds == other.modifiedSeconds &&
           modifiedNanoseconds == other.modifiedNanoseconds &&
           changedSeconds == other.changedSeconds &&
           changedNanoseconds == other.changedNanoseconds;
  }
};

// Opens `path` for reading.  Returns a descriptor the caller owns, or -1
// when the name cannot be opened or names a directory (which counts as a
// file that cannot be opened).  `identity`, when given, receives the
// identity of what was opened.
int openForReading(const std::string& path, FileIdentity* identity = nullptr);

// Creates `path` for writing, emptying an existing file.  Returns a
// descriptor the caller owns, or -1.
int createForWriting(const std::string& path);

// Writes all of `size` bytes; false when the file takes them not.
bool writeFile(int fd, const char* data, std::size_t size);

// As writeFile, for text: each line feed is stored as the platform's line
// break (carriage return and line feed on Windows).
bool writeText(int fd, const char* data, std::size_t size);

// Closes a descriptor returned by openForReading or createForWriting.
void closeFile(int fd);

// Reads up to `size` bytes; returns the count, 0 at the end of the file.
// A read error is reported as the end of the file.
long readFile(int fd, char* buffer, std::size_t size);

// The identity of the file a name reaches (following links), or nothing
// when there is none.
std::optional<FileIdentity> identityOfPath(const std::string& path);

}  // namespace quorvel
