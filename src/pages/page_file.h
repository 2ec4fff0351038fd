// The page file that is open.  Pages are written through a large buffer,
// straight to the file.  A name that reaches one of the run's own input
// files (by identity on disk: a link or another spelling counts) is never
// opened, so a run cannot empty its inputs.  While no file is open the
// stream takes text and drops it.
#pragma once

#include <memory>
#include <ostream>
#include <span>
#include <streambuf>
#include <string>

namespace quorvel {

class PageFile {
 public:
  PageFile();
  ~PageFile();
  PageFile(const PageFile&) = delete;
  PageFile& operator=(const PageFile&) = delete;

  // Creates `name`, emptying an existing file.  Returns false when it
  // cannot be created, is a directory, or is one of `inputPaths`.
  bool create(const std::string& name, std::span<const std::string> inputPaths);

  // Writes out and closes the open file, if any.
  void close();

  std::ostream& stream() { return stream_; }

 private:
  // Collects text in a buffer and hands it to the file when the buffer is
  // full or the page is closed; with no file it drops the text.
  class Buffer : public std::streambuf {
   public:
    Buffer();
    void attach(int fd) { fd_ = fd; }
    int fd() const { return fd_; }
    bool flush();

   protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize size) override;
    int sync() override { return flush() ? 0 : -1; }

   private:
    std::unique_ptr<char[]> storage_;
    int fd_ = -1;
  };

  Buffer buffer_;
  std::ostream stream_;
};

}  // namespace quorvel
