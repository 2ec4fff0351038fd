// The rows of a CSV text by RFC 4180: fields split at commas, a field that
// begins with a quote runs to the quote that is not doubled, line breaks
// inside it included.  Characters after a closing quote are kept, as most
// readers keep them.  Empty lines are no rows.  A row without quotes that
// lies whole in the stream's buffer is handed out as views of that buffer,
// without a copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "input/input_stream.h"

namespace quorvel {

class CsvRows {
 public:
  // Only the first `kept` fields of a row are stored; the others are
  // counted, so a line of commas costs no memory.
  CsvRows(InputStream& stream, std::size_t kept, std::int64_t line = 1)
      : stream_(stream), fields_(kept), views_(kept), line_(line) {}

  // The next row, or false at the end of the text or after a failed read
  // (the stream's status tells the two apart: a row a failed read cut
  // short may come before).  Its fields hold until the next call.
  bool next();

  std::size_t count() const { return count_; }
  std::string_view field(std::size_t i) const {
    return i < count_ && i < views_.size() ? views_[i] : std::string_view();
  }
  // The line the row began on, and whether it ended inside a quoted field
  // (a text cut short).
  std::int64_t line() const { return startLine_; }
  // The line the next row begins on.
  std::int64_t nextLine() const { return line_; }
  bool unterminated() const { return unterminated_; }

 private:
  // The next field of a row read character by character, emptied.
  std::string* beginField();

  // A whole row without quotes in the buffered text, as views of it: the
  // rows of a drive, nearly always.
  bool nextInBuffer();

  InputStream& stream_;
  std::vector<std::string> fields_;  // a row read character by character
  std::vector<std::string_view> views_;
  std::string spare_;
  std::size_t count_ = 0;
  std::int64_t line_;  // of the next character
  std::int64_t startLine_ = 1;
  bool unterminated_ = false;
};

}  // namespace quorvel
