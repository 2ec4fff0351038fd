#include "platform/paths.h"

#include <gtest/gtest.h>

#include "memory_file_system.h"

namespace quorvel {
namespace {

TEST(PathsTest, FolderOf) {
  static const struct {
    const char* path;
    const char* folder;
  } kCases[] = {
      {"survey", ""},
      {"pages/survey", "pages/"},
      {"/data/june/survey", "/data/june/"},
      {"a//b", "a//"},
      {"pages/", "pages/"},
#ifdef _WIN32
      {"pages\\survey", "pages\\"},
      {"C:survey", "C:"},
#else
      {"odd\\name", ""},
#endif
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.folder, folderOf(c.path)) << c.path;
  }
}

// Every folder made is named, outermost first; what stands is passed over.
std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& name : names) out += (out.empty() ? "" : ",") + name;
  return out;
}

TEST(PathsTest, CreateFoldersOf) {
  static const struct {
    const char* name;
    const char* path;
    const char* standing;  // a folder there before, or empty
    const char* failing;   // a folder that cannot be made, or empty
    const char* created;
    const char* error;  // empty for OK
  } kCases[] = {
      {"a bare name needs none", "out", "", "", "", ""},
      {"each missing folder, outermost first", "a/b/out", "", "", "a,a/b", ""},
      {"one that stands is passed over", "a/b/out", "a", "", "a/b", ""},
      {"the root is no folder to make", "/x/out", "", "", "/x", ""},
      {"nor are . and ..", "./a/../b/out", "", "", "./a,./a/..,./a/../b", ""},
      {"a leading ..", "../a/out", "", "", "../a", ""},
      {"a drive is no folder", "C:/a/out", "", "", "C:/a", ""},
      {"a failure keeps the ones made before", "a/b/c/out", "", "a/b", "a",
       "a/b: Permission denied"},
  };
  for (const auto& c : kCases) {
    testing::MemoryFileSystem files;
    if (*c.standing) files.addDirectory(c.standing);
    if (*c.failing) files.failCreate(c.failing);
    std::vector<std::string> created;
    Status status = createFoldersOf(files, c.path, &created);
    EXPECT_EQ(joined(created), c.created) << c.name;
    EXPECT_EQ(status.isOk() ? "" : status.toString(), c.error) << c.name;
  }
}

}  // namespace
}  // namespace quorvel
