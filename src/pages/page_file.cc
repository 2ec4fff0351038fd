#include "pages/page_file.h"

#include <cstring>

#include "platform/file_system.h"

namespace quorvel {
namespace {

constexpr std::size_t kBufferSize = 1 << 20;

bool isOneOf(const std::string& name, std::span<const std::string> paths) {
  std::optional<FileIdentity> target = identityOfPath(name);
  if (!target) return false;
  for (const std::string& path : paths) {
    std::optional<FileIdentity> input = identityOfPath(path);
    if (input && input->sameFileAs(*target)) return true;
  }
  return false;
}

}  // namespace

PageFile::Buffer::Buffer() : storage_(new char[kBufferSize]) {
  setp(storage_.get(), storage_.get() + kBufferSize);
}

bool PageFile::Buffer::flush() {
  std::size_t size = static_cast<std::size_t>(pptr() - pbase());
  setp(storage_.get(), storage_.get() + kBufferSize);
  if (fd_ < 0) return true;
  return writeText(fd_, storage_.get(), size);
}

PageFile::Buffer::int_type PageFile::Buffer::overflow(int_type c) {
  if (!flush()) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

std::streamsize PageFile::Buffer::xsputn(const char* text,
                                         std::streamsize size) {
  std::streamsize left = size;
  while (left > 0) {
    std::streamsize room = epptr() - pptr();
    if (room == 0) {
      if (!flush()) return size - left;
      continue;
    }
    std::streamsize n = left < room ? left : room;
    std::memcpy(pptr(), text, static_cast<std::size_t>(n));
    pbump(static_cast<int>(n));
    text += n;
    left -= n;
  }
  return size;
}

PageFile::PageFile() : stream_(&buffer_) {}

PageFile::~PageFile() { close(); }

bool PageFile::create(const std::string& name,
                      std::span<const std::string> inputPaths) {
  close();
  if (isOneOf(name, inputPaths)) return false;
  int fd = createForWriting(name);
  if (fd < 0) return false;
  buffer_.attach(fd);
  return true;
}

void PageFile::close() {
  buffer_.flush();
  closeFile(buffer_.fd());
  buffer_.attach(-1);
  stream_.clear();
}

}  // namespace quorvel
