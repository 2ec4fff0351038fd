// End-to-end runs of quorvel-macs: the table it writes, the refusals that
// leave an existing table alone, and a conversion that uses its table.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "program_runner.h"
#include "survey_fixture.h"
#include "test_util.h"

namespace quorvel::testing {
namespace {

// A made-up excerpt in the registry's text form, CR LF and UTF-8.
const char kRegistryText[] =
    "OUI/MA-L\t\t\tOrganization\r\n"
    "company_id\t\t\tOrganization\r\n"
    "\t\t\t\tAddress\r\n"
    "\r\n"
    "00-06-25   (hex)\t\tOrchard & Vine Radio Works   \r\n"
    "000625     (base 16)\t\tOrchard & Vine Radio Works   \r\n"
    "\t\t\t\t12 Example Road\r\n"
    "\r\n"
    "00-09-5B   (hex)\t\tNorthwind <Wireless>\r\n"
    "00095B     (base 16)\t\tNorthwind <Wireless>\r\n"
    "\t\t\t\tSomewhere\r\n"
    "\r\n"
    "00-0F-66   (hex)\t\tCaf\xC3\xA9 \xE2\x82\xAC Radio\r\n"
    "000F66     (base 16)\t\tCaf\xC3\xA9 \xE2\x82\xAC Radio\r\n";

// The CSV form quotes the name because it holds a comma, and quotes the address because it spans
// two lines; the parser must keep both quoted fields whole.
const char kRegistryCsv[] =
    "Registry,Assignment,Organization Name,Organization Address\n"
    "MA-L,000625,\"Orchard, Vine & Co\",\"1 Road\nTown\"\n";

// The MA-M and MA-S registries' text forms: a block range on each
// "(base 16)" line where the MA-L list has the prefix.
const char kMamText[] =
    "OUI\t\t\t\tOrganization\r\n"
    "OUI-28/MA-M Range\t\t\tOrganization\r\n"
    "\t\t\t\tAddress\r\n"
    "\r\n"
    "00-06-25   (hex)\t\tFirst Block Tenant\r\n"
    "A00000-AFFFFF     (base 16)\t\tFirst Block Tenant\r\n"
    "\t\t\t\t1 Road\r\n";

const char kOui36Text[] =
    "OUI\t\t\t\tOrganization\r\n"
    "OUI-36/MA-S Range\t\t\tOrganization\r\n"
    "\t\t\t\tAddress\r\n"
    "\r\n"
    "00-06-25   (hex)\t\tSmall Block Tenant\r\n"
    "F2F000-F2FFFF     (base 16)\t\tSmall Block Tenant\r\n";

// Runs quorvel-macs with the temporary folder as its working directory, so relative names such as
// oui.txt, and the table macs.dat, resolve inside it.
ProgramResult runMacs(const ScopedTempDir& dir,
                      const std::vector<std::string>& args) {
  return runProgram(QUORVEL_MACS_BINARY, dir.path(), "", {}, args);
}

TEST(MacsTest, WritesATableTheConversionUses) {
  ScopedTempDir dir;
  writeFile(dir.file("oui.txt"), kRegistryText);
  ProgramResult made = runMacs(dir, {"--upper", "oui.txt"});
  EXPECT_EQ(0, made.status);
  // Three assignments give the lower-case keys 000625, 00095b and 000f66, and --upper adds 00095B
  // and 000F66; 000625 has no letters, so 3 + 2 = 5.
  EXPECT_EQ("Wrote 5 pairs to macs.dat\n", made.output)
      << "an all-digit key needs no upper-case copy";
  const std::string table = readFile(dir.file("macs.dat"));
  // Each pair is a key line and then a name line, with the trailing spaces dropped. 000625's name
  // is followed directly by 00095b, so no upper-case copy sits between them.
  EXPECT_NE(std::string::npos,
            table.find("\n000625\nOrchard & Vine Radio Works\n00095b\n"));
  EXPECT_NE(std::string::npos, table.find("\n00095b\nNorthwind <Wireless>\n"));
  EXPECT_NE(std::string::npos, table.find("\n00095B\nNorthwind <Wireless>\n"));
  EXPECT_NE(std::string::npos,
            table.find("\n000f66\nCaf\xC3\xA9 \xE2\x82\xAC Radio\n"))
      << "the registry's UTF-8 as it stands";

  // The conversion runs in the same folder, so it looks makers up in the macs.dat written above.
  writeFile(dir.file("survey.txt"), withCrlf(surveyText(4)));
  writeFile(dir.file("quorvel.ini"), "survey.txt\nout\nhtm\n25\nT\n");
  ProgramResult run = runProgram(QUORVEL_BINARY, dir.path());
  EXPECT_EQ(0, run.status);
  const std::string page = readFile(dir.file("out.htm"));
  // Makers reach the page escaped: & and <> become entities, and é and € become the character
  // references of their code points, 233 and 8364.
  EXPECT_NE(std::string::npos, page.find(">Orchard &amp; Vine Radio Works<"));
  EXPECT_NE(std::string::npos, page.find(">Northwind &lt;Wireless&gt;<"));
  EXPECT_NE(std::string::npos, page.find(">Caf&#233; &#8364; Radio<"));
}

TEST(MacsTest, CsvFormToStandardOutput) {
  ScopedTempDir dir;
  writeFile(dir.file("oui.csv"), kRegistryCsv);
  // With "-" as the destination, the table goes to standard output and the count goes to standard
  // error, so the two streams can be checked apart.
  ProgramResult made = runMacs(dir, {"oui.csv", "-"});
  EXPECT_EQ(0, made.status);
  EXPECT_NE(std::string::npos,
            made.output.find("\n000625\nOrchard, Vine & Co\n"));
  EXPECT_EQ("Wrote 1 pairs\n", made.errors);
}

TEST(MacsTest, RefusalsLeaveTheOldTable) {
  // Each case is a command line, paired with a piece of its expected error text.
  static const struct {
    const char* name;
    std::vector<std::string> args;
    const char* message;
  } kCases[] = {
      {"missing source", {"nothing.txt"}, "cannot read nothing.txt"},
      {"source is a directory", {"."}, "cannot read ."},
      {"not a registry", {"notes.txt"}, "is neither an IEEE registry"},
      {"registry without entries", {"empty.csv"}, "no assignments found"},
      {"MA-M registry as text",
       {"mam.txt"},
       "mam.txt is an IEEE registry of blocks smaller than a three-octet "
       "prefix"},
      {"MA-S registry as text",
       {"oui36.txt"},
       "oui36.txt is an IEEE registry of blocks smaller than a three-octet "
       "prefix"},
      {"MA-M registry as CSV",
       {"mam.csv"},
       "mam.csv is an IEEE registry of blocks smaller than a three-octet "
       "prefix"},
      {"no source", {}, "Usage:"},
      {"unknown option", {"--lower", "oui.txt"}, "unknown option --lower"},
  };
  // Every case gets a fresh folder holding the old table and every source file, so only the
  // arguments differ between cases.
  for (const auto& c : kCases) {
    ScopedTempDir dir;
    writeFile(dir.file("macs.dat"), "000625\nOld Maker\n");
    writeFile(dir.file("notes.txt"), "just some notes\n");
    writeFile(dir.file("empty.csv"),
              "Registry,Assignment,Organization Name,Organization Address\n");
    writeFile(dir.file("mam.txt"), kMamText);
    writeFile(dir.file("oui36.txt"), kOui36Text);
    writeFile(dir.file("mam.csv"),
              "Registry,Assignment,Organization Name,Organization Address\n"
              "MA-M,0006253,Block Tenant,1 Road\n");
    ProgramResult result = runMacs(dir, c.args);
    EXPECT_EQ(1, result.status) << c.name;
    EXPECT_NE(std::string::npos, result.errors.find(c.message))
        << c.name << ": " << result.errors;
    // Every refusal must leave the existing table unchanged, byte for byte.
    EXPECT_EQ("000625\nOld Maker\n", readFile(dir.file("macs.dat"))) << c.name;
  }
}

// A table that would grow past the limit on the size of files (`ulimit -f
// 10`) is not written: the old table stays, and nothing is left beside it.
TEST(MacsTest, FileSizeLimitLeavesTheOldTable) {
  ScopedTempDir dir;
  std::string csv = "Registry,Assignment,Organization Name,Address\n";
  // 2000 assignments from 100000 to 101999 give a table of well over 10240 bytes, since each pair
  // such as "100000\nMaker 0\n" takes about 15 bytes.
  for (int i = 0; i < 2000; ++i) {
    csv += "MA-L," + std::to_string(100000 + i) + ",Maker " +
           std::to_string(i) + ",1 Road\n";
  }
  writeFile(dir.file("oui.csv"), csv);
  writeFile(dir.file("macs.dat"), "000625\nOld Maker\n");
  // 10240 bytes is the `ulimit -f 10` of the comment above, in blocks of 1024 bytes.
  ProgramResult result = runProgramWith(
      QUORVEL_MACS_BINARY, dir.path(),
      {.closed = {}, .timeLimit = 60, .fileSizeLimit = 10240}, {"oui.csv"});
  EXPECT_EQ(1, result.status);
  EXPECT_NE(std::string::npos, result.errors.find("File too large"))
      << result.errors;
  EXPECT_EQ("000625\nOld Maker\n", readFile(dir.file("macs.dat")));
  // Only the source and the old table remain, so whatever was partly written to reach the limit
  // has been removed.
  EXPECT_EQ((std::vector<std::string>{"macs.dat", "oui.csv"}),
            fileNames(dir.path()));
}

TEST(MacsTest, Help) {
  ScopedTempDir dir;
  ProgramResult result = runMacs(dir, {"--help"});
  EXPECT_EQ(0, result.status);
  // The position 0 means the usage text starts the output.
  EXPECT_EQ(0u, result.output.find("Usage: quorvel-macs"));
}

}  // namespace
}  // namespace quorvel::testing
