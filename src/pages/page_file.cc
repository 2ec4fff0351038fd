#include "pages/page_file.h"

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

PageFile::PageFile() : buffer_(new char[kBufferSize]) {}

PageFile::~PageFile() { close(); }

bool PageFile::create(const std::string& name,
                      std::span<const std::string> inputPaths) {
  close();
  if (isOneOf(name, inputPaths)) return false;
  auto file = std::make_unique<std::ofstream>();
  file->rdbuf()->pubsetbuf(buffer_.get(), kBufferSize);
  file->open(name, std::ios::out | std::ios::trunc);
  if (!file->is_open()) return false;
  file_ = std::move(file);
  return true;
}

void PageFile::close() {
  if (!file_) return;
  file_->close();
  file_.reset();
}

}  // namespace quorvel
