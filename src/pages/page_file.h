// One page file being written.  Page text is appended to text() and goes to
// the file in large writes; on Windows each line feed is stored as CR LF.
// A page whose file could not be created takes its text and drops it, so
// the run writes every page the same way.  A failed write is kept and
// reported by every later call: it is never lost.
#pragma once

#include <memory>
#include <string>

#include "platform/file_system.h"
#include "platform/status.h"

namespace quorvel {

class PageFile {
 public:
  // `file` may be null: a page that could not be created.
  explicit PageFile(std::unique_ptr<WritableFile> file);
  PageFile(const PageFile&) = delete;
  PageFile& operator=(const PageFile&) = delete;

  // Where page text is appended.
  std::string& text() { return text_; }

  // Writes the text out once enough of it has collected.
  Status flushIfFull() {
    return text_.size() >= kFlushSize ? flush() : status_;
  }

  // Writes out what is left and closes the file.
  Status close();

 private:
  static constexpr std::size_t kFlushSize = 256 * 1024;
  // What the text keeps room for: the flush size and an ordinary row.
  static constexpr std::size_t kRoom = kFlushSize + 64 * 1024;

  Status flush();

  std::unique_ptr<WritableFile> file_;
  std::string text_;
  std::string lineEnds_;  // the text with CR LF line ends, on Windows
  Status status_;
};

}  // namespace quorvel
