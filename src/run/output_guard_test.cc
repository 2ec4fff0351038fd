#include "run/output_guard.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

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

// A reserved name is refused before anything is created there, whichever
// way the output is made; the same last name in another folder, or a file
// that stands at the name (judged by its identity instead), is not.
TEST(OutputGuardTest, RefusesReservedNamesBeforeCreating) {
  static const struct {
    const char* name;
    const char* path;
    bool standing;  // a file stands at the path before
    bool refused;
  } kCases[] = {
      {"the table's name", "macs.dat", false, true},
      {"the settings' name", "quorvel.ini", false, true},
      {"another folder", "out/macs.dat", false, false},
      {"another name", "macs.dat.csv", false, false},
      {"a file standing there, no input", "macs.dat", true, false},
  };
  for (const auto& c : kCases) {
    for (int way = 0; way < 3; ++way) {
      testing::MemoryFileSystem files;
      if (c.standing) files.addFile(c.path, "old");
      OutputGuard guard(files);
      guard.reserveName("macs.dat", "the manufacturer table");
      guard.reserveName("quorvel.ini", "the settings file");
      std::unique_ptr<WritableFile> file;
      bool created = false;
      const Status status =
          way == 0   ? guard.create(c.path, "the CSV table", &file)
          : way == 1 ? guard.createPage(c.path, 1, &file)
                     : guard.createIfAbsent(c.path, "an icon", &file, &created);
      EXPECT_EQ(c.refused, !status.isOk()) << c.name << ", way " << way;
      if (c.refused) {
        EXPECT_NE(std::string::npos,
                  status.reason().find("refused: it is the name of the"))
            << c.name << ": " << status.toString();
        EXPECT_TRUE(files.names().empty()) << c.name << ", way " << way;
      }
    }
  }
}

// The outputs of a run judged together before any is made: the first one
// refused is named, and nothing is created or emptied.
TEST(OutputGuardTest, JudgesEveryOutputBeforeCreating) {
  static const struct {
    const char* name;
    std::vector<std::string> paths;
    std::size_t refused;  // the index refused; paths.size(): none
    const char* reason;
  } kCases[] = {
      {"all free", {"out.htm", "out.kml", "old.csv"}, 3, ""},
      {"the input, after another",
       {"out.htm", "survey.txt"},
       1,
       "refused: it is the summary file"},
      {"two outputs at one free name",
       {"out.htm", "x.csv", "x.csv"},
       2,
       "refused: it is output 1 of this run"},
      {"two outputs at one standing file",
       {"old.csv", "out.htm", "old.csv"},
       2,
       "refused: it is output 0 of this run"},
      {"the maker table's name",
       {"out.htm", "macs.dat"},
       1,
       "refused: it is the name of the manufacturer table"},
  };
  for (const auto& c : kCases) {
    testing::MemoryFileSystem files;
    files.addFile("survey.txt", "s");
    files.addFile("old.csv", "kept");
    OutputGuard guard(files);
    FileIdentity input;
    ASSERT_TRUE(files.identityOf("survey.txt", &input).isOk());
    guard.addInput(input, "the summary file");
    guard.reserveName("macs.dat", "the manufacturer table");
    std::vector<OutputGuard::PlannedOutput> planned;
    for (const std::string& path : c.paths) {
      planned.push_back({path, "output " + std::to_string(planned.size())});
    }
    std::size_t refused = 0;
    const Status status = guard.checkBeforeCreating(planned, &refused);
    EXPECT_EQ(c.refused == c.paths.size(), status.isOk()) << c.name;
    if (!status.isOk()) {
      EXPECT_EQ(c.refused, refused) << c.name;
      EXPECT_EQ(c.reason, status.reason()) << c.name;
    }
    EXPECT_EQ((std::vector<std::string>{"old.csv", "survey.txt"}),
              files.names())
        << c.name;
    EXPECT_EQ("kept", files.content("old.csv")) << c.name;
  }
}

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

// A file made only where nothing stands is an output like any other: a
// later output at its name is refused; a taken name is left as it is.
TEST(OutputGuardTest, CreateIfAbsent) {
  testing::MemoryFileSystem files;
  files.addFile("taken.gif", "mine");
  OutputGuard guard(files);
  std::unique_ptr<WritableFile> file;
  bool created = false;
  ASSERT_TRUE(
      guard.createIfAbsent("new.gif", "an icon", &file, &created).isOk());
  EXPECT_TRUE(created);
  ASSERT_TRUE(file->close().isOk());
  ASSERT_TRUE(
      guard.createIfAbsent("taken.gif", "an icon", &file, &created).isOk());
  EXPECT_FALSE(created);
  EXPECT_EQ("mine", files.content("taken.gif"));
  EXPECT_EQ("new.gif: refused: it is an icon of this run",
            guard.create("new.gif", "the CSV table", &file).toString());
}

// What the guard does with each kind of thing at an output's name: only a
// regular file that is no input and no earlier output is emptied, and a
// refusal names the path and changes nothing.  A removal takes only a
// file the guard made, while the name still reaches it.
TEST(OutputGuardTest, CreatesOnlyWhatItMay) {
  using testing::MemoryFileSystem;
  static const struct {
    const char* name;
    void (*setUp)(MemoryFileSystem&);
    const char* error;  // "" when created
  } kCases[] = {
      {"free name", [](MemoryFileSystem&) {}, ""},
      {"a file of an earlier run",
       [](MemoryFileSystem& f) { f.addFile("out", "old"); }, ""},
      {"a fifo or device", [](MemoryFileSystem& f) { f.addSpecial("out"); },
       "out: not a regular file"},
      {"a directory", [](MemoryFileSystem& f) { f.addDirectory("out"); },
       "out: Is a directory"},
      {"an input", [](MemoryFileSystem& f) { f.link("out", "in"); },
       "out: refused: it is the summary file"},
      {"an input that changed during the run",
       [](MemoryFileSystem& f) { f.link("out", "table"); },
       "out: refused: it is the manufacturer table"},
      {"an earlier output", [](MemoryFileSystem& f) { f.link("out", "map"); },
       "out: refused: it is the KML map of this run"},
  };
  for (const auto& c : kCases) {
    MemoryFileSystem files;
    files.addFile("in", "input");
    files.addFile("table", "table");
    OutputGuard guard(files);
    FileIdentity input;
    ASSERT_TRUE(files.identityOf("in", &input).isOk());
    guard.addInput(input, "the summary file");
    guard.addInput(
        [&files]() -> std::optional<FileIdentity> {
          FileIdentity now;
          if (!files.identityOf("table", &now).isOk()) return std::nullopt;
          return now;
        },
        "the manufacturer table");
    std::unique_ptr<WritableFile> map;
    ASSERT_TRUE(guard.create("map", "the KML map", &map).isOk());
    ASSERT_TRUE(map->append("map").isOk());
    c.setUp(files);
    const std::vector<std::string> names = files.names();

    std::unique_ptr<WritableFile> file;
    Status status = guard.create("out", "the GPX map", &file);
    EXPECT_EQ(c.error, status.isOk() ? "" : status.toString()) << c.name;
    EXPECT_EQ(status.isOk(), file != nullptr) << c.name;
    EXPECT_EQ("input", files.content("in")) << c.name;
    EXPECT_EQ("table", files.content("table")) << c.name;
    EXPECT_EQ("map", files.content("map")) << c.name;
    if (!status.isOk()) {
      EXPECT_EQ(names, files.names()) << c.name;
      continue;
    }
    EXPECT_EQ("", files.content("out")) << c.name;
    ASSERT_TRUE(file->append("new").isOk());
    ASSERT_TRUE(file->close().isOk());
    FileIdentity made;
    ASSERT_TRUE(files.identityOf("out", &made).isOk());
    EXPECT_EQ("refused: it is the GPX map of this run",
              guard.refusal(made).value_or("none"))
        << c.name << ": an output is protected once made";
  }
}

// A writer's files create through the guard, under the writer's name; the
// interface has no way to replace or remove a file.
TEST(OutputGuardTest, WritersCreateThroughTheGuard) {
  using testing::MemoryFileSystem;
  MemoryFileSystem files;
  files.addFile("other", "not the run's");
  OutputGuard guard(files);
  std::unique_ptr<OutputFiles> writer = guard.filesFor("the overview");
  std::unique_ptr<WritableFile> file;
  ASSERT_TRUE(writer->create("out", &file).isOk());
  ASSERT_TRUE(file->append("run's").isOk());
  ASSERT_TRUE(file->close().isOk());
  bool created = true;
  ASSERT_TRUE(writer->createNew("other", &file, &created).isOk());
  EXPECT_FALSE(created);
  std::unique_ptr<OutputFiles> next = guard.filesFor("the CSV table");
  EXPECT_EQ("out: refused: it is the overview of this run",
            next->create("out", &file).toString());
  EXPECT_EQ("run's", files.content("out"));
  EXPECT_EQ("not the run's", files.content("other"));
}

}  // namespace
}  // namespace quorvel
