#include "input/manufacturer_table.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "input/field_reader.h"
#include "test_util.h"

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
      {"final key without a name", "000625\nLinksys\n00601d\n", "00601d",
       " "},
      {"final key without a name after comments",
       "000625\nLinksys\n00601d\n\n// end\n", "00601d", " "},
      {"name kept whole", "000625\n  Cisco-Linksys, LLC  \n", "000625",
       "  Cisco-Linksys, LLC  "},
      {"crlf table", "// t\r\n000625\r\nLinksys\r\n", "000625", "Linksys"},
      {"table without pairs", "// nothing\n\n", "000625", " "},
      {"empty table", "", "000625", " "},
      {"long key", "0006250006250006\nLong\n", "0006250006250006", "Long"},
  };
  testing::ScopedTempDir dir;
  for (const auto& c : kCases) {
    ASSERT_EQ(c.expected, fullScan(c.table, c.key)) << c.name;
    testing::writeFile(dir.file("macs.dat"), c.table);
    ManufacturerTable table(dir.file("macs.dat"));
    std::optional<std::string_view> name = table.lookupManufacturer(c.key);
    ASSERT_TRUE(name.has_value()) << c.name;
    EXPECT_EQ(c.expected, *name) << c.name;
  }
}

TEST(ManufacturerTableTest, TableRewrittenBetweenLookupsIsReadAgain) {
  testing::ScopedTempDir dir;
  const std::string path = dir.file("macs.dat");
  testing::writeFile(path, "000625\nLinksys\n");
  ManufacturerTable table(path);
  EXPECT_EQ("Linksys", table.lookupManufacturer("000625").value());

  testing::writeFile(path, "000625\nCisco-Linksys\n");
  EXPECT_EQ("Cisco-Linksys", table.lookupManufacturer("000625").value());

  // Same size, only the modification time tells the versions apart.
  auto stamp = std::filesystem::last_write_time(path);
  testing::writeFile(path, "000625\nCisco-Linksyz\n");
  std::filesystem::last_write_time(path, stamp + std::chrono::seconds(1));
  EXPECT_EQ("Cisco-Linksyz", table.lookupManufacturer("000625").value());
}

TEST(ManufacturerTableTest, MissingTableIsAnError) {
  testing::ScopedTempDir dir;
  const std::string path = dir.file("macs.dat");
  testing::writeFile(path, "000625\nLinksys\n");
  ManufacturerTable table(path);
  EXPECT_TRUE(table.lookupManufacturer("000625").has_value());
  std::filesystem::remove(path);
  EXPECT_FALSE(table.lookupManufacturer("000625").has_value());

  std::filesystem::create_directory(path);
  EXPECT_FALSE(table.lookupManufacturer("000625").has_value())
      << "a directory is a table that cannot be opened";
}

}  // namespace
}  // namespace quorvel
