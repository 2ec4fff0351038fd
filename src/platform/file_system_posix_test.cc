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

// An output is opened as it stands: nothing is emptied or waited on, and
// the identity is that of what the open reached.  A FIFO with a reader is
// opened (and reported as no regular file) without a byte written to it;
// one without a reader fails at once.
TEST(SystemFileSystemTest, OpenForOutputChangesNothing) {
  static const struct {
    const char* name;
    void (*setUp)(const ScopedTempDir&);
    FileKind kind;  // of what was opened
    bool failed;
  } kCases[] = {
      {"free name", [](const ScopedTempDir&) {}, FileKind::kRegular, false},
      {"a file there",
       [](const ScopedTempDir& d) { writeFile(d.file("out"), "kept"); },
       FileKind::kRegular, false},
      {"a link to the null device",
       [](const ScopedTempDir& d) {
         std::filesystem::create_symlink("/dev/null", d.file("out"));
       },
       FileKind::kOther, false},
      {"a fifo nobody reads",
       [](const ScopedTempDir& d) {
         ASSERT_EQ(0, ::mkfifo(d.file("out").c_str(), 0644));
       },
       FileKind::kOther, true},
      {"a directory",
       [](const ScopedTempDir& d) {
         std::filesystem::create_directory(d.file("out"));
       },
       FileKind::kDirectory, true},
  };
  for (const auto& c : kCases) {
    ScopedTempDir dir;
    c.setUp(dir);
    SystemFileSystem files;
    std::unique_ptr<WritableFile> file;
    FileIdentity identity;
    Status status = files.openForOutput(dir.file("out"), &file, &identity);
    EXPECT_EQ(c.failed, !status.isOk()) << c.name << ": " << status.toString();
    if (c.failed) continue;
    EXPECT_EQ(c.kind, identity.kind) << c.name;
    struct stat st;
    ASSERT_EQ(0, ::stat(dir.file("out").c_str(), &st)) << c.name;
    EXPECT_EQ(st.st_ino, identity.inode) << c.name;
    EXPECT_EQ(st.st_size, identity.size) << c.name;
    if (std::string(c.name) == "a file there") {
      EXPECT_EQ("kept", readFile(dir.file("out"))) << c.name;
      ASSERT_TRUE(file->truncate().isOk()) << c.name;
      EXPECT_EQ("", readFile(dir.file("out"))) << c.name;
    }
    EXPECT_TRUE(file->close().isOk()) << c.name;
  }
}

// A temporary file has no name in its folder from the start, reads back
// what was written, and is gone with its last holder.
TEST(SystemFileSystemTest, TemporaryFileHasNoName) {
  ScopedTempDir dir;
  SystemFileSystem files;
  std::unique_ptr<WritableFile> file;
  ASSERT_TRUE(files.createTemporary(dir.file("map.kml"), &file).isOk());
  const std::string text(300000, 'x');
  ASSERT_TRUE(file->append(text).isOk());
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  std::unique_ptr<ReadableFile> reader;
  ASSERT_TRUE(file->readBack(&reader).isOk());
  ASSERT_TRUE(file->close().isOk());
  std::string back;
  char buffer[65536];
  for (std::size_t got = 1; got > 0;) {
    ASSERT_TRUE(reader->read(buffer, sizeof buffer, &got).isOk());
    back.append(buffer, got);
  }
  EXPECT_TRUE(back == text);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  EXPECT_FALSE(
      files.createTemporary(dir.file("missing/map.kml"), &file).isOk());
}

// A whole temporary file takes a name only where nothing at all stands,
// with the rights of any new file; what stands there is left alone.
TEST(SystemFileSystemTest, TemporaryFileNamedWhereNothingStands) {
  static const struct {
    const char* name;
    void (*setUp)(const ScopedTempDir&);
    bool named;
  } kCases[] = {
      {"free name", [](const ScopedTempDir&) {}, true},
      {"a file there",
       [](const ScopedTempDir& d) { writeFile(d.file("ap.gif"), "kept"); },
       false},
      {"a link to nothing there",
       [](const ScopedTempDir& d) {
         std::filesystem::create_symlink(d.file("nothing.gif"),
                                         d.file("ap.gif"));
       },
       false},
  };
  const mode_t mask = ::umask(0022);
  for (const auto& c : kCases) {
    ScopedTempDir dir;
    c.setUp(dir);
    SystemFileSystem files;
    std::unique_ptr<WritableFile> file;
    ASSERT_TRUE(files.createTemporary(dir.file("ap.gif"), &file).isOk());
    ASSERT_TRUE(file->append("GIF89a").isOk());
    bool named = false;
    Status status = files.nameTemporary(*file, dir.file("ap.gif"), &named);
    ASSERT_TRUE(file->close().isOk());
    if (!status.isOk()) {
      // A file system without unnamed files: the caller writes in place.
      EXPECT_FALSE(named) << c.name;
      continue;
    }
    EXPECT_EQ(c.named, named) << c.name;
    if (c.named) {
      EXPECT_EQ("GIF89a", readFile(dir.file("ap.gif"))) << c.name;
      struct stat st;
      ASSERT_EQ(0, ::stat(dir.file("ap.gif").c_str(), &st));
      EXPECT_EQ(0644u, st.st_mode & 07777) << c.name;
      EXPECT_EQ(std::vector<std::string>{"ap.gif"}, fileNames(dir.path()));
    } else {
      EXPECT_NE("GIF89a", readFile(dir.file("ap.gif"))) << c.name;
    }
  }
  ::umask(mask);
}

// Links are followed to the name at their end, relative ones from the
// folder that holds them; a link to nothing fails.
TEST(SystemFileSystemTest, ResolveLinks) {
  ScopedTempDir dir;
  std::filesystem::create_directory(dir.file("sub"));
  writeFile(dir.file("sub/real"), "");
  std::filesystem::create_symlink("real", dir.file("sub/rel"));
  std::filesystem::create_symlink("sub/rel", dir.file("chain"));
  std::filesystem::create_symlink("gone", dir.file("dangling"));
  static const struct {
    const char* name;
    const char* path;
    const char* target;  // nullptr: fails
  } kCases[] = {
      {"no link", "sub/real", "sub/real"},
      {"nothing there", "free", "free"},
      {"a relative link in a folder", "sub/rel", "sub/real"},
      {"a chain of links", "chain", "sub/real"},
      {"a link to nothing", "dangling", nullptr},
  };
  SystemFileSystem files;
  for (const auto& c : kCases) {
    std::string target;
    Status status = files.resolveLinks(dir.file(c.path), &target);
    EXPECT_EQ(c.target != nullptr, status.isOk()) << c.name;
    if (c.target != nullptr) {
      EXPECT_EQ(dir.file(c.target), target) << c.name;
    }
  }
}

}  // namespace
}  // namespace quorvel::testing
