// The page file that is open.  Pages are written through a large buffer.
// A name that reaches one of the run's own input files (by identity on
// disk: a link or another spelling counts) is never opened, so a run
// cannot empty its inputs.  While no file is open the stream takes text
// and drops it.
#pragma once

#include <fstream>
#include <memory>
#include <ostream>
#include <span>
#include <string>

namespace quorvel {

class PageFile {
 public:
  PageFile();
  ~PageFile();

  // Creates `name`, emptying an existing file.  Returns false when it
  // cannot be created, is a directory, or is one of `inputPaths`.
  bool create(const std::string& name, std::span<const std::string> inputPaths);

  // Writes out and closes the open file, if any.
  void close();

  std::ostream& stream() { return file_ ? *file_ : discard_; }

 private:
  std::unique_ptr<char[]> buffer_;
  std::unique_ptr<std::ofstream> file_;
  std::ostream discard_{nullptr};
};

}  // namespace quorvel
