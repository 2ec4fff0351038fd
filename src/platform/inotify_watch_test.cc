#include "platform/inotify_watch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "test_util.h"

namespace quorvel::testing {
namespace {

#ifdef __linux__

// Overwrites the start of a file without changing its size.
void overwriteInPlace(const std::string& path, std::string_view text) {
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Runs `change` in a child process and waits for it to end.
void inAnotherProcess(const std::function<void()>& change) {
  const pid_t child = ::fork();
  if (child == 0) {
    change();
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(child, ::waitpid(child, &status, 0));
  ASSERT_TRUE(WIFEXITED(status));
}

struct Folder {
  ScopedTempDir dir;
  std::string sub = dir.file("sub");
  std::string table = sub + "/macs.dat";
  Folder() {
    std::filesystem::create_directory(sub);
    writeFile(table, "000625\nLinksys\n");
  }
};

// Every kind of change is reported, whether this process or another one
// makes it; once reported, the watch is quiet again while the name still
// reaches a file, and hears the next change to that file.
TEST(InotifyWatchTest, ReportsEveryChange) {
  // Without read or search rights the watch cannot be made again, and
  // stays at "may have changed"; root has them anyway.
  const bool root = ::geteuid() == 0;
  const struct {
    const char* name;
    std::function<void(const Folder&)> change;
    bool followed;  // the watch follows the name afterwards
  } kCases[] = {
      {"rewritten in place, same size",
       [](const Folder& f) { overwriteInPlace(f.table, "000626"); }, true},
      {"appended to",
       [](const Folder& f) {
         std::ofstream(f.table, std::ios::app) << "00601d\nOther\n";
       },
       true},
      {"emptied", [](const Folder& f) { writeFile(f.table, ""); }, true},
      {"made unreadable", [](const Folder& f) { ::chmod(f.table.c_str(), 0); },
       root},
      {"replaced by rename",
       [](const Folder& f) {
         writeFile(f.sub + "/new.dat", "000625\nNew\n");
         std::filesystem::rename(f.sub + "/new.dat", f.table);
       },
       true},
      {"second name removed",
       [](const Folder& f) {
         std::filesystem::create_hard_link(f.table, f.sub + "/link.dat");
         std::filesystem::remove(f.sub + "/link.dat");
       },
       true},
      {"removed", [](const Folder& f) { std::filesystem::remove(f.table); },
       false},
      {"renamed away",
       [](const Folder& f) {
         std::filesystem::rename(f.table, f.sub + "/old.dat");
       },
       false},
      {"turned into a directory",
       [](const Folder& f) {
         std::filesystem::remove(f.table);
         std::filesystem::create_directory(f.table);
       },
       true},
      {"folder made unsearchable",
       [](const Folder& f) { ::chmod(f.sub.c_str(), 0); }, root},
      {"folder renamed",
       [](const Folder& f) {
         std::filesystem::rename(f.sub, f.dir.file("moved"));
       },
       false},
      {"folder replaced by rename",
       [](const Folder& f) {
         std::filesystem::rename(f.sub, f.dir.file("moved"));
         std::filesystem::create_directory(f.dir.file("other"));
         writeFile(f.dir.file("other/macs.dat"), "000625\nOther\n");
         std::filesystem::rename(f.dir.file("other"), f.sub);
       },
       true},
  };
  for (const auto& c : kCases) {
    for (bool elsewhere : {false, true}) {
      const std::string name =
          std::string(c.name) + (elsewhere ? ", by another process" : "");
      Folder f;
      std::unique_ptr<FileWatch> watch = makeInotifyWatch(f.table);
      ASSERT_NE(nullptr, watch) << name;
      EXPECT_FALSE(watch->mayHaveChanged()) << name;
      if (elsewhere) {
        inAnotherProcess([&] { c.change(f); });
      } else {
        c.change(f);
      }
      EXPECT_TRUE(watch->mayHaveChanged()) << name;
      if (c.followed) {
        EXPECT_FALSE(watch->mayHaveChanged()) << name << ": quiet again";
        ::chmod(f.table.c_str(), 0644);
        EXPECT_TRUE(watch->mayHaveChanged())
            << name << ": the file the name reaches now is watched";
      } else {
        EXPECT_TRUE(watch->mayHaveChanged()) << name << ": still gone";
      }
      ::chmod(f.sub.c_str(), 0755);  // so the folder can be removed
    }
  }
}

// Work beside the file, and reading it, is no change to it.
TEST(InotifyWatchTest, QuietWhileOnlyOtherFilesChange) {
  Folder f;
  std::unique_ptr<FileWatch> watch = makeInotifyWatch(f.table);
  ASSERT_NE(nullptr, watch);
  writeFile(f.sub + "/page.htm", "<html>");
  std::ofstream(f.sub + "/page.htm", std::ios::app) << "</html>";
  std::filesystem::rename(f.sub + "/page.htm", f.sub + "/page_1.htm");
  std::filesystem::remove(f.sub + "/page_1.htm");
  std::filesystem::create_directory(f.sub + "/pages");
  writeFile(f.sub + "/pages/out.htm", "<html>");
  writeFile(f.dir.file("beside.txt"), "text");
  EXPECT_EQ("000625\nLinksys\n", readFile(f.table));
  EXPECT_FALSE(watch->mayHaveChanged());
}

TEST(InotifyWatchTest, DeclinesNamesItCannotFollow) {
  Folder f;
  std::filesystem::create_symlink(f.table, f.sub + "/link.dat");
  std::filesystem::create_directory_symlink(f.sub, f.dir.file("linked"));
  static const struct {
    const char* name;
    std::string path;
  } kCases[] = {
      {"nothing there", f.sub + "/missing.dat"},
      {"a symbolic link", f.sub + "/link.dat"},
      {"through a linked folder", f.dir.file("linked/macs.dat")},
      {"through ..", f.sub + "/../sub/macs.dat"},
      {"ending in /", f.sub + "/"},
      {"empty", ""},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(nullptr, makeInotifyWatch(c.path)) << c.name;
  }
}

#endif

}  // namespace
}  // namespace quorvel::testing
