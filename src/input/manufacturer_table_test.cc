#include "input/manufacturer_table.h"

#include <gtest/gtest.h>

#include "input/field_reader.h"
#include "memory_file_system.h"

namespace quorvel {
namespace {

// The table read from start to end for one key, the way the format
// defines a lookup; the index must give the same answer.
std::string fullScan(const std::string& table, const std::string& key) {
  InputStream stream = InputStream::fromText(table);
  std::string result = " ", keyLine, nameLine;
  while (!stream.atEnd()) {
    if (!readContentLine(stream, '/', keyLine)) break;
    if (!readContentLine(stream, '/', nameLine)) break;
    if (keyLine == key) result = nameLine;
  }
  return result;
}

// The maker's name, or the failure as text.
std::string lookup(ManufacturerTable& table, std::string_view key) {
  std::string_view name;
  Status status = table.lookupManufacturer(key, &name);
  return status.isOk() ? std::string(name) : status.toString();
}

TEST(ManufacturerTableTest, AnswersAsAFullScanDoes) {
  static const struct {
    const char* name;
    const char* table;
    const char* key;
    const char* expected;
  } kCases[] = {
      {"plain pair", "000625\nLinksys\n", "000625", "Linksys"},
      {"last pair wins", "000625\nFirst\n00a0f8\nOther\n000625\nSecond\n",
       "000625", "Second"},
      {"case counts", "00A0F8\nSymbol\n", "00a0f8", " "},
      {"comments and empty lines before", "// table\n//\n\n000625\nLinksys",
       "000625", "Linksys"},
      {"comment and empty line between key and name",
       "000625\n\n/ note\nLinksys\n", "000625", "Linksys"},
      {"name beginning with / shifts the pairing",
       "000625\n/Slash Corp\n00a0f8\nSymbol\n", "000625", "00a0f8"},
      {"after the shift, names become keys",
       "000625\n/Slash Corp\n00a0f8\nSymbol\n", "Symbol", " "},
      {"key with a trailing space", "000625 \nLinksys\n", "000625", " "},
      {"empty key matches nothing", "000625\nLinksys\n", "", " "},
      {"no such key", "000625\nLinksys\n", "00601d", " "},
      {"final key without a name", "000625\nLinksys\n00601d\n", "00601d", " "},
      {"final key without a name after comments",
       "000625\nLinksys\n00601d\n\n// end\n", "00601d", " "},
      {"name kept whole", "000625\n  Cisco-Linksys, LLC  \n", "000625",
       "  Cisco-Linksys, LLC  "},
      {"crlf table", "// t\r\n000625\r\nLinksys\r\n", "000625", "Linksys"},
      {"table without pairs", "// nothing\n\n", "000625", " "},
      {"empty table", "", "000625", " "},
      {"long key", "0006250006250006\nLong\n", "0006250006250006", "Long"},
  };
  for (const auto& c : kCases) {
    ASSERT_EQ(c.expected, fullScan(c.table, c.key)) << c.name;
    testing::MemoryFileSystem files;
    files.addFile("macs.dat", c.table);
    ManufacturerTable table(files, "macs.dat");
    EXPECT_EQ(c.expected, lookup(table, c.key)) << c.name;
  }
}

// Between two lookups the table may be rewritten, replaced, emptied,
// removed or made unreadable: each lookup answers from the table as it is.
TEST(ManufacturerTableTest, EachLookupSeesTheTableAsItIsNow) {
  testing::MemoryFileSystem files;
  files.addFile("macs.dat", "000625\nLinksys\n");
  ManufacturerTable table(files, "macs.dat");
  EXPECT_EQ("Linksys", lookup(table, "000625"));

  files.rewrite("macs.dat", "000625\nCisco-Linksys\n");
  EXPECT_EQ("Cisco-Linksys", lookup(table, "000625"));

  files.addFile("macs.dat", "000625\nRenamed In\n");
  EXPECT_EQ("Renamed In", lookup(table, "000625"));

  files.rewrite("macs.dat", "");
  EXPECT_EQ(" ", lookup(table, "000625"));

  files.removeName("macs.dat");
  EXPECT_EQ("macs.dat: No such file or directory", lookup(table, "000625"));

  files.addDirectory("macs.dat");
  EXPECT_EQ("macs.dat: Is a directory", lookup(table, "000625"));

  files.addFile("macs.dat", std::string(70000, '/') + "\n000625\nLate\n");
  files.setReadChunk(1000);
  files.failReadsAfter("macs.dat", 5000);
  EXPECT_EQ("macs.dat: Input/output error", lookup(table, "000625"))
      << "a read error is not the end of the table";
}

}  // namespace
}  // namespace quorvel
