#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/file_system.h"
#include "test_util.h"

namespace quorvel::testing {
namespace {

// A page name is created in one step when it is free, and left exactly as
// it is when anything at all stands there.
TEST(SystemFileSystemTest, CreateIfAbsent) {
  static const struct {
    const char* name;
    void (*setUp)(const ScopedTempDir&);
    bool created;
    bool failed;
  } kCases[] = {
      {"free name", [](const ScopedTempDir&) {}, true, false},
      {"a file there",
       [](const ScopedTempDir& d) { writeFile(d.file("page.htm"), "kept"); },
       false, false},
      {"a directory there",
       [](const ScopedTempDir& d) {
         std::filesystem::create_directory(d.file("page.htm"));
       },
       false, false},
      {"a link to nothing there",
       [](const ScopedTempDir& d) {
         std::filesystem::create_symlink(d.file("target.htm"),
                                         d.file("page.htm"));
       },
       false, false},
      {"no such folder",
       [](const ScopedTempDir& d) {
         std::filesystem::remove(d.path() + "/missing");
       },
       false, true},
  };
  for (const auto& c : kCases) {
    ScopedTempDir dir;
    c.setUp(dir);
    const std::string path =
        c.failed ? dir.file("missing/page.htm") : dir.file("page.htm");
    struct stat before;
    const bool existed = ::lstat(path.c_str(), &before) == 0;

    SystemFileSystem files;
    std::unique_ptr<WritableFile> file;
    FileIdentity identity;
    bool created = true;
    Status status = files.createIfAbsent(path, &file, &identity, &created);
    EXPECT_EQ(c.failed, !status.isOk()) << c.name << ": " << status.toString();
    EXPECT_EQ(c.created, created) << c.name;
    EXPECT_EQ(c.created, file != nullptr) << c.name;
    if (c.failed) {
      EXPECT_TRUE(status.isNotFound()) << c.name;
    }
    struct stat after;
    if (c.created) {
      ASSERT_TRUE(file->append("new").isOk()) << c.name;
      ASSERT_TRUE(file->close().isOk()) << c.name;
      ASSERT_EQ(0, ::stat(path.c_str(), &after)) << c.name;
      EXPECT_EQ(after.st_ino, identity.inode) << c.name;
      EXPECT_EQ(FileKind::kRegular, identity.kind) << c.name;
      EXPECT_EQ("new", readFile(path)) << c.name;
    } else if (existed) {
      ASSERT_EQ(0, ::lstat(path.c_str(), &after)) << c.name;
      EXPECT_EQ(before.st_ino, after.st_ino) << c.name;
      EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec) << c.name;
      if (S_ISREG(after.st_mode)) {
        EXPECT_EQ("kept", readFile(path)) << c.name;
      }
      EXPECT_FALSE(fileExists(dir.file("target.htm"))) << c.name;
    }
  }
}

}  // namespace
}  // namespace quorvel::testing
