#include "input/manufacturer_table.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "input/field_reader.h"
#include "memory_file_system.h"

namespace quorvel {
namespace {

// The table read from start to end for one key, the way the format
// defines a lookup; the index must give the same answer.  No pair, or a
// name of one space, is no name.
std::string fullScan(const std::string& table, const std::string& key) {
  InputStream stream = InputStream::fromText(table);
  std::string result, keyLine, nameLine;
  while (!stream.atEnd()) {
    if (!readContentLine(stream, '/', keyLine)) break;
    if (!readContentLine(stream, '/', nameLine)) break;
    if (keyLine == key) result = nameLine;
  }
  return result == " " ? "" : result;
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
      {"case counts", "00A0F8\nSymbol\n", "00a0f8", ""},
      {"comments and empty lines before", "// table\n//\n\n000625\nLinksys",
       "000625", "Linksys"},
      {"comment and empty line between key and name",
       "000625\n\n/ note\nLinksys\n", "000625", "Linksys"},
      {"name beginning with / shifts the pairing",
       "000625\n/Slash Corp\n00a0f8\nSymbol\n", "000625", "00a0f8"},
      {"after the shift, names become keys",
       "000625\n/Slash Corp\n00a0f8\nSymbol\n", "Symbol", ""},
      {"key with a trailing space", "000625 \nLinksys\n", "000625", ""},
      {"empty key matches nothing", "000625\nLinksys\n", "", ""},
      {"no such key", "000625\nLinksys\n", "00601d", ""},
      {"final key without a name", "000625\nLinksys\n00601d\n", "00601d", ""},
      {"final key without a name after comments",
       "000625\nLinksys\n00601d\n\n// end\n", "00601d", ""},
      {"name kept whole", "000625\n  Cisco-Linksys, LLC  \n", "000625",
       "  Cisco-Linksys, LLC  "},
      {"crlf table", "// t\r\n000625\r\nLinksys\r\n", "000625", "Linksys"},
      {"table without pairs", "// nothing\n\n", "000625", ""},
      {"empty table", "", "000625", ""},
      {"a name of one space is none", "000625\nLinksys\n000625\n \n", "000625",
       ""},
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

// Names of every length come back whole: around the bytes their length
// takes, past what one block of names holds, and across blocks, also when
// a later pair gives a key a name of another size.
TEST(ManufacturerTableTest, NamesOfEverySizeComeBackWhole) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (std::size_t size : {1, 127, 128, 16383, 16384, 65536, 65537, 300000}) {
    char key[8];
    std::snprintf(key, sizeof key, "%06zx", size);
    pairs.push_back({key, std::string(size, 'n')});
  }
  pairs.push_back({"0a0a0a", std::string(100000, 'l')});
  pairs.push_back({"0a0a0a", "short after long"});
  pairs.push_back({"0b0b0b", "long after short"});
  pairs.push_back({"0b0b0b", std::string(100000, 's')});
  // Some 3 MB of names: several blocks, each name whole in one.
  for (int i = 0; i < 50000; ++i) {
    char key[8];
    std::snprintf(key, sizeof key, "%06x", 0x100000 + i * 7);
    pairs.push_back(
        {key, "Maker " + std::to_string(i) + std::string(i % 90, 'x')});
  }
  std::string text;
  std::map<std::string, std::string> expected;
  for (const auto& [key, name] : pairs) {
    text += key + "\n" + name + "\n";
    expected[key] = name;
  }
  testing::MemoryFileSystem files;
  files.addFile("macs.dat", text);
  ManufacturerTable table(files, "macs.dat");
  for (const auto& [key, name] : expected) {
    ASSERT_TRUE(name == lookup(table, key)) << key << " of " << name.size();
  }
}

// A clock that a test moves by hand.
struct TestClock {
  std::chrono::steady_clock::time_point now;
  ManufacturerTable::Clock clock() {
    return [this] { return now; };
  }
};

// Between two checks the table may be rewritten, replaced, emptied,
// removed or made unreadable: each check sees the table as it is.
TEST(ManufacturerTableTest, EachCheckSeesTheTableAsItIsNow) {
  testing::MemoryFileSystem files;
  files.addFile("macs.dat", "000625\nLinksys\n");
  TestClock time;
  ManufacturerTable table(files, "macs.dat", time.clock());
  // Every lookup comes one interval after the one before.
  const auto later = [&](std::string_view key) {
    time.now += ManufacturerTable::kCheckInterval;
    return lookup(table, key);
  };
  EXPECT_EQ("Linksys", later("000625"));

  files.rewrite("macs.dat", "000625\nCisco-Linksys\n");
  EXPECT_EQ("Cisco-Linksys", later("000625"));

  files.addFile("macs.dat", "000625\nRenamed In\n");
  EXPECT_EQ("Renamed In", later("000625"));

  files.rewrite("macs.dat", "");
  EXPECT_EQ("", later("000625"));

  files.removeName("macs.dat");
  EXPECT_EQ("macs.dat: No such file or directory", later("000625"));

  files.addDirectory("macs.dat");
  EXPECT_EQ("macs.dat: Is a directory", later("000625"));

  files.addFile("macs.dat", std::string(70000, '/') + "\n000625\nLate\n");
  files.setReadChunk(1000);
  files.failReadsAfter("macs.dat", 5000);
  EXPECT_EQ("macs.dat: Input/output error", later("000625"))
      << "a read error is not the end of the table";
}

// A record's first three octets find what their joined text finds, with
// keys of six hex digits, keys of any other text, and a table large enough
// to make the index grow.
TEST(ManufacturerTableTest, OctetsFindWhatTheirJoinedKeyFinds) {
  std::string table =
      "000625\nLinksys\n00A0F8\nSymbol Upper\n00a0f8\nSymbol Lower\n"
      "00a0F8\nSymbol Mixed\n00062\nShort\nzz0625\nLetters\n"
      "00 625\nSpaced\n0006250\nLong\n00601d\nFirst\n00601d\nLast\n";
  char key[8];
  for (int i = 0; i < 3000; ++i) {
    std::snprintf(key, sizeof key, "%06x", (i * 2654435761u) & 0xffffff);
    table += std::string(key) + "\nMaker " + std::to_string(i) + "\n";
  }
  static const struct {
    const char* name;
    std::array<const char*, 3> octets;
  } kCases[] = {
      {"plain", {"00", "06", "25"}},
      {"upper case", {"00", "A0", "F8"}},
      {"lower case", {"00", "a0", "f8"}},
      {"mixed case", {"00", "a0", "F8"}},
      {"case of no key", {"00", "A0", "f8"}},
      {"last pair wins", {"00", "60", "1d"}},
      {"pieces of other lengths", {"0", "006", "25"}},
      {"five characters", {"00", "06", "2"}},
      {"seven characters", {"00", "06", "250"}},
      {"not hex digits", {"zz", "06", "25"}},
      {"a space", {"00", " 6", "25"}},
      {"no such key", {"ff", "ff", "ff"}},
      {"empty octets", {"", "", ""}},
      {"from the large part", {"9e", "37", "79"}},
  };
  testing::MemoryFileSystem files;
  files.addFile("macs.dat", table);
  ManufacturerTable manufacturers(files, "macs.dat");
  for (const auto& c : kCases) {
    AccessPointRecord record;
    for (int i = 0; i < 3; ++i) record.macOctets[i] = c.octets[i];
    const std::string joined = manufacturerKey(record);
    std::string_view name;
    ASSERT_TRUE(manufacturers.lookupManufacturer(record, &name).isOk());
    EXPECT_EQ(fullScan(table, joined), name) << c.name;
    EXPECT_EQ(fullScan(table, joined), lookup(manufacturers, joined)) << c.name;
  }
  for (int i = 0; i < 3000; i += 7) {
    std::snprintf(key, sizeof key, "%06x", (i * 2654435761u) & 0xffffff);
    EXPECT_EQ("Maker " + std::to_string(i), lookup(manufacturers, key)) << key;
  }
}

// The file is looked at by the first lookup, then only by a lookup that
// comes a whole interval or more after the last look; a changed status has
// the file read again.  After a failure the next lookup looks again at
// once.
TEST(ManufacturerTableTest, LooksAtTheFileOncePerInterval) {
  using Log = std::vector<std::string>;
  testing::MemoryFileSystem files;
  Log log;
  files.onAccess = [&](const std::string& operation, const std::string& path) {
    log.push_back(operation + " " + path);
  };
  files.addFile("macs.dat", "000625\nLinksys\n");
  TestClock time;
  ManufacturerTable table(files, "macs.dat", time.clock());
  constexpr auto kInterval = ManufacturerTable::kCheckInterval;
  constexpr std::chrono::nanoseconds kTick{1};
  // A status call; with a read, the memory file system's open takes the
  // identity as well.
  const Log looked = {"identity macs.dat"};
  const Log read = {"identity macs.dat", "open macs.dat", "identity macs.dat"};

  static_assert(kInterval == std::chrono::milliseconds(10));
  EXPECT_EQ("Linksys", lookup(table, "000625"));
  EXPECT_EQ(read, std::exchange(log, {})) << "the first lookup";

  files.rewrite("macs.dat", "000625\nCisco-Linksys\n");
  time.now += kInterval - kTick;
  EXPECT_EQ("Linksys", lookup(table, "000625")) << "within the interval";
  EXPECT_EQ(Log{}, std::exchange(log, {}));

  time.now += kTick;
  EXPECT_EQ("Cisco-Linksys", lookup(table, "000625")) << "an interval later";
  EXPECT_EQ(read, std::exchange(log, {}));

  time.now += kInterval * 5;
  EXPECT_EQ("Cisco-Linksys", lookup(table, "000625")) << "unchanged";
  EXPECT_EQ(looked, std::exchange(log, {})) << "the status only";

  // The interval counts from the last look, not from the last read.
  time.now += kInterval - kTick;
  files.removeName("macs.dat");
  EXPECT_EQ("Cisco-Linksys", lookup(table, "000625"));
  EXPECT_EQ(Log{}, std::exchange(log, {}));
  time.now += kTick;
  EXPECT_EQ("macs.dat: No such file or directory", lookup(table, "000625"));
  EXPECT_EQ(looked, std::exchange(log, {}));

  files.addFile("macs.dat", "000625\nBack\n");
  EXPECT_EQ("Back", lookup(table, "000625"))
      << "after a failure the file is looked at again at once";
  EXPECT_EQ(read, std::exchange(log, {}));
}

}  // namespace
}  // namespace quorvel
