#include "pages/page_file.h"

namespace quorvel {

PageFile::PageFile(std::unique_ptr<WritableFile> file)
    : file_(std::move(file)) {
  text_.reserve(kFlushSize + 64 * 1024);
}

Status PageFile::flush() {
  if (file_ && status_.isOk() && !text_.empty()) {
    std::string_view out = text_;
    if constexpr (kCrLfLineEnds) {
      lineEnds_.clear();
      for (char c : text_) {
        if (c == '\n') lineEnds_.push_back('\r');
        lineEnds_.push_back(c);
      }
      out = lineEnds_;
    }
    status_ = file_->append(out);
  }
  text_.clear();
  return status_;
}

Status PageFile::close() {
  flush();
  if (file_) {
    Status closed = file_->close();
    if (status_.isOk()) status_ = closed;
    file_.reset();
  }
  return status_;
}

}  // namespace quorvel
