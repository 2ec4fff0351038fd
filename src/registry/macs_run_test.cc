/*
 * Tests runMacs against an in-memory file system that starts with a small oui.csv and sometimes an
 * old macs.dat, with faults or links set up through the file system's hooks before the run. Each
 * test walks a static table of cases, builds a fresh MemoryFileSystem for every case, and streams
 * the case's name into each failed expectation. After the run the test checks the exit status,
 * standard error, the files' contents and the list of file names. The onAccess hook sees each
 * operation with its path, and it is cleared before the checks so that the test's own reads are
 * neither faulted nor counted.
 */
#include "registry/macs_run.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "memory_file_system.h"
#include "version.h"

namespace quorvel::testing {
namespace {

// A header and one MA-L record, so a complete new table holds the key 000625 named "New Maker".
// The checks tell the new table from the old one by that name.
const char kRegistry[] =
    "Registry,Assignment,Organization Name,Organization Address\n"
    "MA-L,000625,New Maker,1 Road\n";

// An existing table is replaced whole, or not at all; no temporary file is
// left behind either way.
TEST(MacsRunTest, ReplacesTheTableOnlyWhenComplete) {
  // A fault is applied to the file system before the run. The table field is a text that the final
  // macs.dat must contain, and errors is a text that standard error must contain anywhere.
  static const struct {
    const char* name;
    std::function<void(MemoryFileSystem&)> fault;
    int status;
    const char* table;
    const char* errors;  // what standard error holds
  } kCases[] = {
      {"replaced", [](MemoryFileSystem&) {}, 0, "New Maker", ""},
      {"source unreadable",
       [](MemoryFileSystem& f) { f.failReadsAfter("oui.csv", 10); }, 1,
       "Old Maker", "quorvel-macs: cannot read oui.csv: Input/output error\n"},
      {"disk full",
       [](MemoryFileSystem& f) {
         // The temporary file's full name is only known when it is created, so the hook fails
         // writes after 20 bytes on whatever path is created. The expected error therefore holds
         // only the "macs.dat.tmp-" start of the name.
         f.onAccess = [&f](const std::string& op, const std::string& path) {
           if (op == "create") f.failWritesAfter(path, 20);
         };
       },
       1, "Old Maker", "quorvel-macs: cannot write the table: macs.dat.tmp-"},
  };
  // A fresh file system for each case, so one case's faults and hooks cannot reach the next.
  for (const auto& c : kCases) {
    MemoryFileSystem files;
    files.addFile("oui.csv", kRegistry);
    files.addFile("macs.dat", "000625\nOld Maker\n");
    c.fault(files);
    MacsOutput output;
    // Only SOURCE is given, and the checks below expect the table at macs.dat.
    EXPECT_EQ(c.status, runMacs({"oui.csv"}, files, output)) << c.name;
    // Cleared first, so the reads made by the checks below do not go through the case's hook.
    files.onAccess = nullptr;
    EXPECT_NE(std::string::npos, files.content("macs.dat").find(c.table))
        << c.name;
    // The search for an empty expected text finds a match at position zero, so in the "replaced"
    // case this check holds whatever standard error says.
    EXPECT_NE(std::string::npos, output.errors.find(c.errors))
        << c.name << ": " << output.errors;
    // Exactly the two starting names must remain: no temporary file stays behind, whether the run
    // succeeded or failed.
    EXPECT_EQ(std::vector<std::string>({"macs.dat", "oui.csv"}), files.names())
        << c.name;
  }
}

// --help and --version answer before anything is read or written, also
// when other arguments stand beside them.
TEST(MacsRunTest, HelpAndVersionTouchNoFile) {
  // The expected first line for --version, built from the same kVersion the program prints.
  const std::string version = "quorvel-macs " + std::string(kVersion) + "\n";
  static const struct {
    std::vector<std::string> args;
    // Only the start of standard output is compared, so the rest of the help text can change
    // without breaking this test.
    std::string out;  // the start of standard output
  } kCases[] = {
      {{"--version"}, version},
      {{"oui.csv", "--version"}, version},
      {{"--help"}, "Usage: quorvel-macs [--upper] SOURCE [OUTPUT]\n"},
  };
  for (const auto& c : kCases) {
    MemoryFileSystem files;
    files.addFile("oui.csv", kRegistry);
    // The hook counts every file operation, so any read or write during the run shows up as a
    // nonzero count.
    int accesses = 0;
    files.onAccess = [&](const std::string&, const std::string&) {
      ++accesses;
    };
    MacsOutput output;
    // The first argument labels each case; in the second case that is "oui.csv", which still must
    // not be opened.
    EXPECT_EQ(0, runMacs(c.args, files, output)) << c.args[0];
    EXPECT_EQ(c.out, output.out.substr(0, c.out.size())) << c.args[0];
    EXPECT_EQ("", output.errors) << c.args[0];
    EXPECT_EQ(0, accesses) << c.args[0];
  }
}

// Where the table goes: never over its source, whatever the name; through
// symbolic links to their final target, which keeps its rights while the
// links stay; nothing changed when that cannot be done.
TEST(MacsRunTest, OutputIsNeverTheSourceAndLinksKeepPointing) {
  // tableAt is null when the run must fail and leave every file as it was; rights are then unused.
  static const struct {
    const char* name;
    std::vector<std::string> args;
    std::function<void(MemoryFileSystem&)> setUp;
    int status;
    const char* errors;    // the start of standard error
    const char* tableAt;   // where the new table must be, or nothing
    std::uint32_t rights;  // what it must have there
  } kCases[] = {
      {"output is the source",
       {"oui.csv", "oui.csv"},
       [](MemoryFileSystem&) {},
       1,
       "quorvel-macs: cannot write the table: oui.csv: refused: it is the "
       "source",
       nullptr,
       0},
      {"output is the source spelt otherwise",
       {"oui.csv", "./oui.csv"},
       [](MemoryFileSystem&) {},
       1,
       "quorvel-macs: cannot write the table: ./oui.csv: refused: it is the "
       "source",
       nullptr,
       0},
      {"output is a second name of the source",
       {"oui.csv", "copy.csv"},
       [](MemoryFileSystem& f) { f.link("copy.csv", "oui.csv"); },
       1,
       "quorvel-macs: cannot write the table: copy.csv: refused: it is the "
       "source",
       nullptr,
       0},
      {"output is a link to the source",
       {"oui.csv"},
       [](MemoryFileSystem& f) { f.symlink("macs.dat", "oui.csv"); },
       1,
       "quorvel-macs: cannot write the table: macs.dat: refused: it is the "
       "source",
       nullptr,
       0},
      {"a link to a table",
       {"oui.csv"},
       [](MemoryFileSystem& f) {
         // The link is made before its target exists, and the target's rights are set so the test
         // can check that they survive the replacement.
         f.symlink("macs.dat", "tables/real.dat");
         f.addFile("tables/real.dat", "000625\nOld Maker\n");
         f.setPermissions("tables/real.dat", 0600);
       },
       0,
       "",
       "tables/real.dat",
       0600},
      {"a chain of links",
       {"oui.csv"},
       [](MemoryFileSystem& f) {
         // A two-hop chain: macs.dat to a.dat to tables/real.dat. The new table must land at the
         // final target, keeping 0640, and both links must stay.
         f.symlink("macs.dat", "a.dat");
         f.symlink("a.dat", "tables/real.dat");
         f.addFile("tables/real.dat", "000625\nOld Maker\n");
         f.setPermissions("tables/real.dat", 0640);
       },
       0,
       "",
       "tables/real.dat",
       0640},
      {"a link to nothing",
       {"oui.csv"},
       [](MemoryFileSystem& f) { f.symlink("macs.dat", "gone.dat"); },
       1,
       "quorvel-macs: cannot write the table: macs.dat: a symbolic link to "
       "nothing",
       nullptr,
       0},
      {"the target's folder cannot be written",
       {"oui.csv"},
       [](MemoryFileSystem& f) {
         f.symlink("macs.dat", "tables/real.dat");
         f.addFile("tables/real.dat", "000625\nOld Maker\n");
         // Only a temporary file beside the final target is made to fail. The expected error names
         // that path, so the temporary file must be created in the target's folder and not in the
         // link's.
         f.onAccess = [&f](const std::string& op, const std::string& path) {
           if (op == "create" && path.starts_with("tables/real.dat.tmp-")) {
             f.failCreate(path);
           }
         };
       },
       1,
       "quorvel-macs: cannot write the table: tables/real.dat.tmp-",
       nullptr,
       0},
  };
  for (const auto& c : kCases) {
    MemoryFileSystem files;
    files.addFile("oui.csv", kRegistry);
    c.setUp(files);
    // A snapshot of every name and its content, to prove afterwards that nothing else was changed.
    const std::vector<std::string> namesBefore = files.names();
    std::map<std::string, std::string> before;
    for (const std::string& name : namesBefore) {
      before[name] = files.content(name);
    }
    MacsOutput output;
    EXPECT_EQ(c.status, runMacs(c.args, files, output)) << c.name;
    files.onAccess = nullptr;
    // The expected text must begin standard error at position zero. An empty expected text passes
    // this check.
    EXPECT_EQ(0u, output.errors.find(c.errors))
        << c.name << ": " << output.errors;
    // An unchanged name list shows that no link was replaced by a plain file and that no temporary
    // file was left.
    EXPECT_EQ(namesBefore, files.names()) << c.name << ": links stay";
    EXPECT_EQ(kRegistry, files.content("oui.csv")) << c.name;
    for (const auto& [name, content] : before) {
      if (c.tableAt != nullptr && name == c.tableAt) continue;
      // A link's content is its target's.
      if (c.tableAt != nullptr &&
          files.content(name).find("New Maker") != std::string::npos) {
        continue;
      }
      EXPECT_EQ(content, files.content(name)) << c.name << ": " << name;
    }
    if (c.tableAt != nullptr) {
      // The key line is searched with a newline before it, so that it matches only at the start of
      // a line after the header.
      EXPECT_NE(std::string::npos,
                files.content(c.tableAt).find("\n000625\nNew Maker\n"))
          << c.name;
      // The rights set on the target before the run must still be there after the new table
      // replaces it.
      EXPECT_EQ(c.rights, files.permissions(c.tableAt)) << c.name;
    }
  }
}

}  // namespace
}  // namespace quorvel::testing
