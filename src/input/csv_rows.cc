/*
 * Splits CSV text into rows on two paths. next first tries nextInBuffer, which splits a whole
 * quote-free line already in the buffer into views of that buffer. Any other row goes through a
 * state machine that copies fields into owned strings and keeps its state across refills. Both
 * paths set count_, startLine_ and unterminated_ and advance line_.
 */
#include "input/csv_rows.h"

#include <algorithm>
#include <cstring>

namespace quorvel {

std::string* CsvRows::beginField() {
  // Fields past the kept ones are written to spare_, which is emptied each time, so count_ still
  // counts them but nothing of them is kept.
  std::string* field = count_ < fields_.size() ? &fields_[count_] : &spare_;
  field->clear();
  ++count_;
  return field;
}

bool CsvRows::nextInBuffer() {
  const std::string_view text = stream_.buffered();
  const void* lineEnd = std::memchr(text.data(), '\n', text.size());
  if (lineEnd == nullptr) return false;
  const std::size_t length =
      static_cast<std::size_t>(static_cast<const char*>(lineEnd) - text.data());
  // Empty lines and rows with quotes are left to the slow path, which skips the first and handles
  // the second.
  if (length == 0 || std::memchr(text.data(), '"', length) != nullptr) {
    return false;
  }
  const char* const data = text.data();
  std::size_t fields = 0;
  std::size_t start = 0;
  // Runs up to i == length so the field after the last comma is closed too: "a,,b" gives three
  // views, the middle one empty.
  for (std::size_t i = 0; i <= length; ++i) {
    if (i < length && data[i] != ',') continue;
    if (fields < views_.size()) {
      views_[fields] = std::string_view(data + start, i - start);
    }
    ++fields;
    start = i + 1;
  }
  count_ = fields;
  unterminated_ = false;
  startLine_ = line_++;
  stream_.beginRecord();
  // length + 1 consumes the line break with the row, so the next row begins after it.
  stream_.consume(length + 1);
  return true;
}

bool CsvRows::next() {
  if (nextInBuffer()) return true;
  enum class State { kStart, kPlain, kQuoted, kQuoteSeen };
  for (;;) {
    count_ = 0;
    unterminated_ = false;
    startLine_ = line_;
    if (stream_.atEnd() || stream_.failed()) return false;
    stream_.beginRecord();
    std::string* field = beginField();
    State state = State::kStart;
    bool any = false;  // a character of the row besides its line break
    bool ended = false;
    while (!ended) {
      const std::string_view chunk = stream_.buffered();
      if (chunk.empty()) {
        if (stream_.refill()) continue;
        if (stream_.failed()) return false;
        // A text that ends just after a closing quote is in kQuoteSeen here, so it is not marked
        // cut.
        unterminated_ = state == State::kQuoted;
        break;
      }
      const char* const data = chunk.data();
      const std::size_t size = chunk.size();
      std::size_t i = 0;
      while (i < size && !ended) {
        switch (state) {
          case State::kStart:
            if (data[i] == '"') {
              state = State::kQuoted;
              any = true;
              ++i;
              break;
            }
            state = State::kPlain;
            [[fallthrough]];
          case State::kPlain: {
            std::size_t j = i;
            while (j < size && data[j] != ',' && data[j] != '\n') ++j;
            if (j > i) {
              field->append(data + i, j - i);
              any = true;
            }
            i = j;
            // The chunk ended mid-field; the state stays kPlain and the next chunk goes on with
            // the same field.
            if (i == size) break;
            if (data[i] == ',') {
              field = beginField();
              state = State::kStart;
              // A comma alone makes the line a row: "," gives two empty fields.
              any = true;
            } else {
              ++line_;
              ended = true;
            }
            ++i;
            break;
          }
          case State::kQuoted: {
            const void* quote = std::memchr(data + i, '"', size - i);
            const std::size_t j =
                quote ? static_cast<std::size_t>(
                            static_cast<const char*>(quote) - data)
                      : size;
            field->append(data + i, j - i);
            // Line breaks inside quotes still advance line_, so the next row's line stays right.
            line_ += std::count(data + i, data + j, '\n');
            i = j;
            if (i < size) {
              state = State::kQuoteSeen;
              ++i;
            }
            break;
          }
          case State::kQuoteSeen:
            if (data[i] == '"') {
              field->push_back('"');
              state = State::kQuoted;
              ++i;
            } else {
              // Not consumed: kPlain appends whatever follows a closing quote, and a comma or line
              // break there ends the field.
              state = State::kPlain;
            }
            break;
        }
      }
      stream_.consume(i);
    }
    if (any) {
      for (std::size_t k = 0; k < count_ && k < views_.size(); ++k) {
        views_[k] = fields_[k];
      }
      return true;
    }
    // No characters means an empty line: at the end of the text it ends the rows, otherwise
    // reading goes on with the next line.
    if (stream_.atEnd()) return false;
    // An empty line: on to the next.
  }
}

}  // namespace quorvel
