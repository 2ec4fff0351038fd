// Windows: files through the C runtime's descriptors, always in binary
// mode (so a byte 0x1A is an ordinary character), and file identity from
// the volume serial number and the file index.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <string>

#include "platform/file_system.h"

namespace quorvel {
namespace {

// File times count 100-nanosecond steps from 1601; identities count from
// 1970, as on POSIX.
std::int64_t fromFileTime(LARGE_INTEGER time) {
  return time.QuadPart - 116444736000000000LL;
}

std::optional<FileIdentity> identityOfHandle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  FILE_BASIC_INFO basic;
  if (!GetFileInformationByHandle(handle, &info) ||
      !GetFileInformationByHandleEx(handle, FileBasicInfo, &basic,
                                    sizeof basic)) {
    return std::nullopt;
  }
  FileIdentity id;
  id.device = info.dwVolumeSerialNumber;
  id.inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) |
             info.nFileIndexLow;
  id.size = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) |
      info.nFileSizeLow);
  // Times in 100-nanosecond steps.
  id.modifiedSeconds = fromFileTime(basic.LastWriteTime) / 10000000;
  id.modifiedNanoseconds = fromFileTime(basic.LastWriteTime) % 10000000 * 100;
  id.changedSeconds = fromFileTime(basic.ChangeTime) / 10000000;
  id.changedNanoseconds = fromFileTime(basic.ChangeTime) % 10000000 * 100;
  id.isDirectory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  return id;
}

}  // namespace

int openForReading(const std::string& path, FileIdentity* identity) {
  int fd = ::_open(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) return -1;
  std::optional<FileIdentity> id =
      identityOfHandle(reinterpret_cast<HANDLE>(::_get_osfhandle(fd)));
  if (!id || id->isDirectory) {
    ::_close(fd);
    return -1;
  }
  if (identity != nullptr) *identity = *id;
  return fd;
}

int createForWriting(const std::string& path) {
  return ::_open(path.c_str(),
                 _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT,
                 _S_IREAD | _S_IWRITE);
}

long readFile(int fd, char* buffer, std::size_t size) {
  unsigned int chunk = size > 0x40000000 ? 0x40000000u
                                         : static_cast<unsigned int>(size);
  int n = ::_read(fd, buffer, chunk);
  return n > 0 ? n : 0;
}

bool writeFile(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    unsigned int chunk = size > 0x40000000 ? 0x40000000u
                                           : static_cast<unsigned int>(size);
    int n = ::_write(fd, data, chunk);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool writeText(int fd, const char* data, std::size_t size) {
  std::string text;
  text.reserve(size + size / 16);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') text.push_back('\r');
    text.push_back(data[i]);
  }
  return writeFile(fd, text.data(), text.size());
}

void closeFile(int fd) {
  if (fd >= 0) ::_close(fd);
}

std::optional<FileIdentity> identityOfPath(const std::string& path) {
  HANDLE handle = CreateFileA(
      path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<FileIdentity> id = identityOfHandle(handle);
  CloseHandle(handle);
  return id;
}

}  // namespace quorvel
