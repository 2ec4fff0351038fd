/*
 * Writes a table with upper-case copies into a string, stores it as macs.dat in an in-memory file
 * system, and looks up each key through the converter's own ManufacturerTable. This proves the
 * written pairs read back as intended.
 */
#include "registry/table_writer.h"

#include <gtest/gtest.h>

#include <sstream>

#include "input/manufacturer_table.h"
#include "memory_file_system.h"

namespace quorvel {
namespace {

TEST(TableWriterTest, PairsTheConverterReadsBack) {
  const std::vector<Assignment> assignments = {
      {"a4b1c2", "Orchard & Vine Radio Works"},
      {"000a0b", "/Slashed Name Ltd"},
      {"fcfdfe", "Caf\xC3\xA9 Networks \xE2\x82\xAC"},
      {"123456", ""},
  };
  TableOptions options{"oui.txt", "2024-01-02", true};
  std::ostringstream out;
  // Four pairs plus three upper-case copies make seven; the key "123456" has no letters, so it
  // gets no copy.
  EXPECT_EQ(7u, writeManufacturerTable(out, assignments, options))
      << "the all-digit key has no upper-case copy";
  const std::string table = out.str();
  EXPECT_EQ(0u, table.find("// Manufacturer table"));
  EXPECT_NE(std::string::npos,
            table.find("// Source: oui.txt, dated 2024-01-02"));

  testing::MemoryFileSystem files;
  files.addFile("macs.dat", table);
  ManufacturerTable reader(files, "macs.dat");
  // The slash name comes back with the space the writer added. The empty name comes back empty.
  // The mixed-case key has no pair of its own and still gives an ok lookup with an empty name.
  static const struct {
    const char* key;
    const char* name;
  } kLookups[] = {
      {"a4b1c2", "Orchard & Vine Radio Works"},
      {"A4B1C2", "Orchard & Vine Radio Works"},
      {"000a0b", " /Slashed Name Ltd"},
      {"000A0B", " /Slashed Name Ltd"},
      {"fcfdfe", "Caf\xC3\xA9 Networks \xE2\x82\xAC"},
      {"123456", ""},
      {"a4B1c2", ""},
  };
  for (const auto& c : kLookups) {
    std::string_view name;
    // ASSERT stops the test at the first lookup that fails, before the returned name is used.
    ASSERT_TRUE(reader.lookupManufacturer(c.key, &name).isOk());
    EXPECT_EQ(c.name, name) << c.key;
  }
}

}  // namespace
}  // namespace quorvel
