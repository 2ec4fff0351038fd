#include "registry/macs_run.h"

#include <gtest/gtest.h>

#include "memory_file_system.h"
#include "version.h"

namespace quorvel::testing {
namespace {

const char kRegistry[] =
    "Registry,Assignment,Organization Name,Organization Address\n"
    "MA-L,000625,New Maker,1 Road\n";

// An existing table is replaced whole, or not at all; no temporary file is
// left behind either way.
TEST(MacsRunTest, ReplacesTheTableOnlyWhenComplete) {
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
         f.onAccess = [&f](const std::string& op, const std::string& path) {
           if (op == "create") f.failWritesAfter(path, 20);
         };
       },
       1, "Old Maker", "quorvel-macs: cannot write the table: macs.dat.tmp-"},
  };
  for (const auto& c : kCases) {
    MemoryFileSystem files;
    files.addFile("oui.csv", kRegistry);
    files.addFile("macs.dat", "000625\nOld Maker\n");
    c.fault(files);
    MacsOutput output;
    EXPECT_EQ(c.status, runMacs({"oui.csv"}, files, output)) << c.name;
    files.onAccess = nullptr;
    EXPECT_NE(std::string::npos, files.content("macs.dat").find(c.table))
        << c.name;
    EXPECT_NE(std::string::npos, output.errors.find(c.errors))
        << c.name << ": " << output.errors;
    EXPECT_EQ(std::vector<std::string>({"macs.dat", "oui.csv"}), files.names())
        << c.name;
  }
}

// --help and --version answer before anything is read or written, also
// when other arguments stand beside them.
TEST(MacsRunTest, HelpAndVersionTouchNoFile) {
  const std::string version = "quorvel-macs " + std::string(kVersion) + "\n";
  static const struct {
    std::vector<std::string> args;
    std::string out;  // the start of standard output
  } kCases[] = {
      {{"--version"}, version},
      {{"oui.csv", "--version"}, version},
      {{"--help"}, "Usage: quorvel-macs [--upper] SOURCE [OUTPUT]\n"},
  };
  for (const auto& c : kCases) {
    MemoryFileSystem files;
    files.addFile("oui.csv", kRegistry);
    int accesses = 0;
    files.onAccess = [&](const std::string&, const std::string&) {
      ++accesses;
    };
    MacsOutput output;
    EXPECT_EQ(0, runMacs(c.args, files, output)) << c.args[0];
    EXPECT_EQ(c.out, output.out.substr(0, c.out.size())) << c.args[0];
    EXPECT_EQ("", output.errors) << c.args[0];
    EXPECT_EQ(0, accesses) << c.args[0];
  }
}

}  // namespace
}  // namespace quorvel::testing
