#include "run/output_guard.h"

#include <gtest/gtest.h>

#include <map>

#include "memory_file_system.h"

namespace quorvel {
namespace {

FileIdentity fileAt(std::uint64_t device, std::uint64_t inode) {
  FileIdentity identity;
  identity.device = device;
  identity.inode = inode;
  return identity;
}

// Files whose identities the test chooses, by name; writes go nowhere.
class ChosenIdentities : public testing::MemoryFileSystem {
 public:
  std::map<std::string, FileIdentity> identities;

  Status openForOutput(const std::string& path,
                       std::unique_ptr<WritableFile>* file,
                       FileIdentity* identity) override {
    Status status = MemoryFileSystem::openForOutput(path, file, identity);
    if (status.isOk()) *identity = identities.at(path);
    return status;
  }
};

// Every page of a long run is refused by its number, on the device of the
// pages and on any other; nothing else is.
TEST(OutputGuardTest, RefusesEveryPageByItsNumber) {
  ChosenIdentities files;
  OutputGuard guard(files);
  guard.addInput(fileAt(7, 3), "the summary file");
  auto page = [&](const FileIdentity& at, std::int64_t number) {
    const std::string name = "page" + std::to_string(number);
    files.identities[name] = at;
    std::unique_ptr<WritableFile> file;
    ASSERT_TRUE(guard.createPage(name, number, &file).isOk()) << number;
  };
  for (std::uint64_t n = 1; n <= 5000; ++n) {
    page(fileAt(7, n * 7919), static_cast<std::int64_t>(n));
  }
  page(fileAt(9, 7919), 5001);  // through a link to another device
  static const struct {
    const char* name;
    FileIdentity target;
    const char* refusal;
  } kCases[] = {
      {"first page", fileAt(7, 7919), "refused: it is page 1 of this run"},
      {"a page in the middle", fileAt(7, 2500 * 7919),
       "refused: it is page 2500 of this run"},
      {"last page", fileAt(7, 5000 * 7919),
       "refused: it is page 5000 of this run"},
      {"page on another device", fileAt(9, 7919),
       "refused: it is page 5001 of this run"},
      {"an input", fileAt(7, 3), "refused: it is the summary file"},
      {"other inode", fileAt(7, 7918), "none"},
      {"page's inode on a third device", fileAt(8, 7919), "none"},
      {"inode 0", fileAt(7, 0), "none"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.refusal, guard.refusal(c.target).value_or("none")) << c.name;
  }
}

}  // namespace
}  // namespace quorvel
