/*
 * Tests the path helpers of platform/paths.h against tables of cases: where a path's folder ends,
 * which folders of a path get made on a memory file system, the relative way between two folders,
 * and where installed data lies. Each row is checked in a loop, with its path or name streamed
 * into the failure message, so a failing row names itself.
 */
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
  // On Windows a backslash and a drive's colon end a folder; elsewhere a backslash is part of the
  // name, so "odd\\name" has no folder at all.
  for (const auto& c : kCases) {
    EXPECT_EQ(c.folder, folderOf(c.path)) << c.path;
  }
}

// Every folder made is named, outermost first; what stands is passed over.
std::string joined(const std::vector<std::string>& names) {
  std::string out;
  // Commas go only between names: {"a", "a/b"} gives "a,a/b", and an empty list gives "", which
  // matches the rows that make nothing.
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
    // A new file system for each row, so no folder made by one row stands for the next.
    testing::MemoryFileSystem files;
    // An empty column means no setup: testing the first character skips the call.
    if (*c.standing) files.addDirectory(c.standing);
    if (*c.failing) files.failCreate(c.failing);
    std::vector<std::string> created;
    Status status = createFoldersOf(files, c.path, &created);
    EXPECT_EQ(joined(created), c.created) << c.name;
    // An OK status compares as "", so only failing rows fill the error column, in the "PATH:
    // REASON" form of toString().
    EXPECT_EQ(status.isOk() ? "" : status.toString(), c.error) << c.name;
  }
}

// The way from one folder to another, as a map names the pages' icons.
TEST(PathsTest, RelativeFolder) {
  static const struct {
    const char* name;
    const char* from;
    const char* to;
    const char* way;
  } kCases[] = {
      {"the same folder", "out/", "out/", ""},
      {"both the working folder", "", "", ""},
      {"down from the working folder", "", "pages/", "pages/"},
      {"up to the working folder", "maps/", "", "../"},
      {"across", "maps/", "pages/", "../pages/"},
      {"a shared start", "a/b/maps/", "a/b/c/pages/", "../c/pages/"},
      {". and doubled separators count for nothing", "./maps//", "pages/",
       "../pages/"},
      {"both absolute", "/srv/maps/", "/srv/pages/", "../pages/"},
      {"absolute to relative: as it is", "/srv/maps/", "pages/", "pages/"},
      {"relative to absolute: as it is", "maps/", "/srv/pages/", "/srv/pages/"},
      {".. left in the way up: as it is", "../maps/", "pages/", "pages/"},
      {".. shared is passed over", "../a/", "../b/", "../b/"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.way, relativeFolder(c.from, c.to)) << c.name;
  }
}

// The package's files are found from the program's folder.
TEST(PathsTest, InstalledDataPath) {
#ifdef _WIN32
  EXPECT_EQ("C:\\Quorvel\\macs.dat",
            installedDataPath("C:\\Quorvel\\", "macs.dat"));
#else
  // A program in "/usr/bin/" finds its data under "/usr/share/quorvel/"; any other folder gets
  // "../share/quorvel/" added, with the ".." left unresolved, as the next line expects.
  EXPECT_EQ("/usr/share/quorvel/macs.dat",
            installedDataPath("/usr/bin/", "macs.dat"));
  EXPECT_EQ("/opt/q/../share/quorvel/macs.dat",
            installedDataPath("/opt/q/", "macs.dat"));
#endif
}

}  // namespace
}  // namespace quorvel
