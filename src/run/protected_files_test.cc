#include "run/protected_files.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

FileIdentity fileAt(std::uint64_t device, std::uint64_t inode) {
  FileIdentity identity;
  identity.device = device;
  identity.inode = inode;
  return identity;
}

std::string refusalOf(const ProtectedFiles& files, const FileIdentity& target) {
  return files.refusal(target, std::nullopt).value_or("none");
}

// Every page of a long run is refused by its number, on the device of the
// pages and on any other; nothing else is.
TEST(ProtectedFilesTest, RefusesEveryPageByItsNumber) {
  ProtectedFiles files;
  files.addInput(fileAt(7, 3), "the summary file");
  for (std::uint64_t page = 1; page <= 5000; ++page) {
    files.addPage(fileAt(7, page * 7919), static_cast<std::int64_t>(page));
  }
  files.addPage(fileAt(9, 7919), 5001);  // through a link to another device
  files.addPage(fileAt(7, 7919), 5002);  // page 1 again: it stays page 1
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
    EXPECT_EQ(c.refusal, refusalOf(files, c.target)) << c.name;
  }
}

}  // namespace
}  // namespace quorvel
