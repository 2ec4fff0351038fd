#include "input/manufacturer_table.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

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

// A file watch the test sets, made by a memory file system.
class WatchedFiles : public testing::MemoryFileSystem {
 public:
  struct Watch : FileWatch {
    explicit Watch(WatchedFiles& files) : files_(files) {}
    bool mayHaveChanged() override {
      files_.log.push_back("asked");
      return std::exchange(files_.changed, false);
    }
    WatchedFiles& files_;
  };
  std::unique_ptr<FileWatch> watch(const std::string& path) override {
    log.push_back("watch " + path);
    return std::make_unique<Watch>(*this);
  }
  WatchedFiles() {
    onAccess = [this](const std::string& operation, const std::string& path) {
      log.push_back(operation + " " + path);
    };
  }
  std::vector<std::string> log;
  bool changed = false;  // the watch's next answer
};

// With a watch, the table is looked at only when the watch says it may
// have changed, and the watch is made before the first look.
TEST(ManufacturerTableTest, AsksTheWatchBeforeTheFile) {
  WatchedFiles files;
  files.addFile("macs.dat", "000625\nLinksys\n");
  ManufacturerTable table(files, "macs.dat");
  using Log = std::vector<std::string>;

  // (The memory file system's open takes the identity as well.)
  const Log lookedAt = {"identity macs.dat", "open macs.dat",
                        "identity macs.dat"};
  EXPECT_EQ("Linksys", lookup(table, "000625"));
  Log expected = {"watch macs.dat", "asked"};
  expected.insert(expected.end(), lookedAt.begin(), lookedAt.end());
  EXPECT_EQ(expected, std::exchange(files.log, {}));

  files.rewrite("macs.dat", "000625\nCisco-Linksys\n");
  EXPECT_EQ("Linksys", lookup(table, "000625")) << "the watch said no";
  EXPECT_EQ((Log{"asked"}), std::exchange(files.log, {}));

  files.changed = true;
  EXPECT_EQ("Cisco-Linksys", lookup(table, "000625"));
  expected = {"asked"};
  expected.insert(expected.end(), lookedAt.begin(), lookedAt.end());
  EXPECT_EQ(expected, std::exchange(files.log, {}));

  files.changed = true;
  files.removeName("macs.dat");
  EXPECT_EQ("macs.dat: No such file or directory", lookup(table, "000625"));
  files.addFile("macs.dat", "000625\nBack\n");
  EXPECT_EQ("Back", lookup(table, "000625"))
      << "after a failure the file is looked at again";
}

}  // namespace
}  // namespace quorvel
