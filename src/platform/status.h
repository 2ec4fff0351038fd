// The result of every operation that can fail on the operating system or
// on its input: OK, or the name of what failed and the reason, as the
// system gives it ("No such file or directory") or as the program states
// it ("refused: it is the summary file").  The run turns a failed status
// into its console message and the line on standard error in one place.
#pragma once

#include <string>
#include <utility>

namespace quorvel {

class [[nodiscard]] Status {
 public:
  Status() = default;

  static Status ok() { return Status(); }
  static Status error(std::string path, std::string reason) {
    Status status;
    status.failed_ = true;
    status.path_ = std::move(path);
    status.reason_ = std::move(reason);
    return status;
  }

  // As error(), for a name that reaches nothing at all.
  static Status notFound(std::string path, std::string reason) {
    Status status = error(std::move(path), std::move(reason));
    status.notFound_ = true;
    return status;
  }

  bool isOk() const { return !failed_; }
  bool isNotFound() const { return notFound_; }

  // What failed (a file name) and why; both empty when OK.
  const std::string& path() const { return path_; }
  const std::string& reason() const { return reason_; }

  // "OK", or "PATH: REASON".
  std::string toString() const {
    return failed_ ? path_ + ": " + reason_ : std::string("OK");
  }

 private:
  bool failed_ = false;
  bool notFound_ = false;
  std::string path_;
  std::string reason_;
};

}  // namespace quorvel
