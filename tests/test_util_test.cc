// requireTool: a missing outside program fails the test in CI, so a machine
// that lacks a package cannot pass by skipping, and skips it elsewhere; the
// message names the package either way.
#include "test_util.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace quorvel::testing {
namespace {

// Sets CI (or takes it away) for the life of the object.
class ScopedCi {
 public:
  explicit ScopedCi(const char* value) {
    if (const char* old = std::getenv("CI")) old_ = old;
    set(value);
  }
  ~ScopedCi() { set(old_ ? old_->c_str() : nullptr); }
  ScopedCi(const ScopedCi&) = delete;
  ScopedCi& operator=(const ScopedCi&) = delete;

 private:
  static void set(const char* value) {
#ifdef _WIN32
    _putenv_s("CI", value != nullptr ? value : "");
#else
    if (value != nullptr) {
      ::setenv("CI", value, 1);
    } else {
      ::unsetenv("CI");
    }
#endif
  }
  std::optional<std::string> old_;
};

TEST(RequireToolTest, MissingFailsInCiAndSkipsElsewhere) {
  ScopedTempDir dir;
  const std::string present = dir.file("oui.txt");
  writeFile(present, "registry");
  const struct {
    const char* name;
    const char* ci;  // null: not set
    std::string program;
    bool found;
    ::testing::TestPartResult::Type result;  // what a missing one records
  } kCases[] = {
      {"missing, CI not set", nullptr, "quorvel-no-such-program", false,
       ::testing::TestPartResult::kSkip},
      {"missing, CI empty", "", "quorvel-no-such-program", false,
       ::testing::TestPartResult::kSkip},
      {"missing, CI set", "true", "quorvel-no-such-program", false,
       ::testing::TestPartResult::kNonFatalFailure},
      {"missing file, CI set", "1", dir.file("none/oui.txt"), false,
       ::testing::TestPartResult::kNonFatalFailure},
      {"present file, CI set", "1", present, true,
       ::testing::TestPartResult::kSuccess},
  };
  for (const auto& c : kCases) {
    ScopedCi ci(c.ci);
    ::testing::TestPartResultArray results;
    std::string full;
    {
      ::testing::ScopedFakeTestPartResultReporter reporter(
          ::testing::ScopedFakeTestPartResultReporter::
              INTERCEPT_ONLY_CURRENT_THREAD,
          &results);
      full = requireTool(c.program, "quorvel-test-package");
    }
    if (c.found) {
      EXPECT_EQ(c.program, full) << c.name;
      EXPECT_EQ(0, results.size()) << c.name;
      continue;
    }
    EXPECT_EQ("", full) << c.name;
    ASSERT_EQ(1, results.size()) << c.name;
    EXPECT_EQ(c.result, results.GetTestPartResult(0).type()) << c.name;
    const std::string message = results.GetTestPartResult(0).message();
    EXPECT_NE(std::string::npos, message.find(c.program)) << c.name;
    EXPECT_NE(std::string::npos, message.find("quorvel-test-package"))
        << c.name << ": " << message;
  }
}

}  // namespace
}  // namespace quorvel::testing
