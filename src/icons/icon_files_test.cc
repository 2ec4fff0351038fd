#include "icons/icon_files.h"

#include <gtest/gtest.h>

#include <functional>

#include "memory_file_system.h"

namespace quorvel {
namespace {

using testing::MemoryFileSystem;

const EmbeddedFile kIcons[] = {
    {"a.gif", "GIF89a-a"},
    {"b.gif", "GIF89a-b"},
};

// Each file the folder may already hold: an icon goes only where nothing
// stands, and whatever stands is left alone.
TEST(IconFilesTest, WritesOnlyWhereNothingStands) {
  enum class Before { kNothing, kSame, kOther, kLonger, kSpecial, kUnreadable };
  const struct {
    const char* name;
    Before before;
    const char* warning;  // for b.gif; empty for none
  } kCases[] = {
      {"free name", Before::kNothing, ""},
      {"the same bytes", Before::kSame, ""},
      {"other bytes", Before::kOther,
       "out/b.gif: left as it is: it is not the built-in icon"},
      {"the icon and more", Before::kLonger,
       "out/b.gif: left as it is: it is not the built-in icon"},
      {"not a regular file", Before::kSpecial, "out/b.gif: left as it is: "},
      {"cannot be read", Before::kUnreadable,
       "out/b.gif: left as it is: Permission denied"},
  };
  for (const auto& c : kCases) {
    MemoryFileSystem files;
    switch (c.before) {
      case Before::kNothing:
        break;
      case Before::kSame:
        files.addFile("out/b.gif", "GIF89a-b");
        break;
      case Before::kOther:
        files.addFile("out/b.gif", "my own icon");
        break;
      case Before::kLonger:
        files.addFile("out/b.gif", "GIF89a-bb");
        break;
      case Before::kSpecial:
        files.addSpecial("out/b.gif");
        break;
      case Before::kUnreadable:
        files.addFile("out/b.gif", "secret");
        files.failOpen("out/b.gif");
        break;
    }
    const std::string before = files.content("out/b.gif");
    std::vector<std::string> warnings;
    Status status = writeIcons(files, files, "out/", kIcons, &warnings);
    ASSERT_TRUE(status.isOk()) << c.name << ": " << status.toString();
    EXPECT_EQ("GIF89a-a", files.content("out/a.gif")) << c.name;
    if (c.before == Before::kNothing) {
      EXPECT_EQ("GIF89a-b", files.content("out/b.gif")) << c.name;
    } else {
      EXPECT_TRUE(files.appendSizes("out/b.gif").empty()) << c.name;
      EXPECT_EQ(before, files.content("out/b.gif")) << c.name;
    }
    if (*c.warning == '\0') {
      EXPECT_TRUE(warnings.empty()) << c.name << ": " << warnings[0];
    } else {
      ASSERT_EQ(1u, warnings.size()) << c.name;
      EXPECT_EQ(0u, warnings[0].rfind(c.warning, 0))
          << c.name << ": " << warnings[0];
    }
    EXPECT_TRUE(files.openForWriting().empty()) << c.name;
  }
}

// A failure names the icon and keeps those written before.  An icon is
// whole in a temporary file before it has its name, so a full disk leaves
// nothing at the name; only where no temporary file can be made is it
// written in place.
TEST(IconFilesTest, FailuresNameTheIcon) {
  const struct {
    const char* name;
    std::function<void(MemoryFileSystem&)> fault;
    const char* left;  // at b.gif afterwards
  } kCases[] = {
      {"its name cannot be made",
       [](MemoryFileSystem& f) { f.failCreate("b.gif"); }, "<missing>"},
      {"a full disk",
       [](MemoryFileSystem& f) { f.failTemporaryWritesAfter("b.gif", 3); },
       "<missing>"},
      {"no temporary file, then a full disk in place",
       [](MemoryFileSystem& f) {
         f.failTemporary("b.gif");
         f.onAccess = [&f](const std::string& operation,
                           const std::string& path) {
           if (operation == "create" && path == "b.gif") {
             f.failWritesAfter("b.gif", 3);
           }
         };
       },
       "GIF"},
  };
  for (const auto& c : kCases) {
    MemoryFileSystem files;
    c.fault(files);
    std::vector<std::string> warnings;
    Status status = writeIcons(files, files, "", kIcons, &warnings);
    EXPECT_EQ("b.gif", status.path()) << c.name;
    EXPECT_FALSE(status.isOk()) << c.name;
    EXPECT_EQ("GIF89a-a", files.content("a.gif")) << c.name;
    EXPECT_EQ(c.left, files.content("b.gif")) << c.name;
    EXPECT_TRUE(files.openForWriting().empty()) << c.name;
    EXPECT_EQ(0u, files.temporariesHeld()) << c.name;
  }
}

}  // namespace
}  // namespace quorvel
