#include "pages/page_file.h"

namespace quorvel {

PageFile::PageFile(std::unique_ptr<WritableFile> file)
    : file_(std::move(file)) {
  text_.reserve(kRoom);
}

Status PageFile::flush() {
  if (file_ && status_.isOk() && !text_.empty()) {
    if constexpr (kCrLfLineEnds) {
      // A flush size at a time, so the copy with CR LF line ends stays
      // small however long the text grew.
      const std::string_view text = text_;
      for (std::size_t at = 0; at < text.size() && status_.isOk();
           at += kFlushSize) {
        lineEnds_.clear();
        for (char c : text.substr(at, kFlushSize)) {
          if (c == '\n') lineEnds_.push_back('\r');
          lineEnds_.push_back(c);
        }
        status_ = file_->append(lineEnds_);
      }
    } else {
      status_ = file_->append(text_);
    }
  }
  text_.clear();
  // A long head or row made the text outgrow its usual room; once it went
  // out, the memory goes back rather than staying with the page.
  if (text_.capacity() > kRoom) {
    std::string room;
    room.reserve(kRoom);
    text_.swap(room);
  }
  return status_;
}

Status PageFile::close() {
  (void)flush();  // its failure stays in status_, returned below
  if (file_) {
    Status closed = file_->close();
    if (status_.isOk()) status_ = closed;
    file_.reset();
  }
  return status_;
}

}  // namespace quorvel
