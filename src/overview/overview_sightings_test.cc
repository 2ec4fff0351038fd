#include "overview/overview_sightings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "memory_file_system.h"
#include "record/network_groups.h"
#include "survey_fixture.h"

namespace quorvel::testing {
namespace {

constexpr std::int64_t kStart = 1700000000;

AccessPointRecord recordOf(std::optional<std::uint64_t> mac) {
  AccessPointRecord record;
  record.mac = mac;
  record.ssid = "net ";
  record.snr = 20;
  return record;
}

// `count` sightings from `first` seconds after kStart, a second apart.
void give(SightingSink& sink, int count, std::int64_t first) {
  for (int i = 0; i < count; ++i) {
    Sighting s;
    s.time = UtcTime{kStart + first + i};
    s.dBm = -60 - i;
    s.position = Position{47.5 + i * 1e-4, -122.25};
    sink.take(s);
  }
}

std::string indexOf(const std::string& page) {
  return overviewSightingsIndex(page, kStart);
}

Status addRow(OverviewWriter& writer, const AccessPointRecord& record) {
  return writer.add({record, "", "2025-03-21", 1, true});
}

OverviewSetup setup() {
  return {"Title", {"a.vs1"}, "Quorvel 1.0", "", "", ""};
}

// Without a merge each record's sightings are its row's; those of a record
// left out go nowhere.
TEST(OverviewSightingsTest, EachRecordItsOwn) {
  struct Given {
    int sightings;
    bool leftOut = false;
  };
  static const struct {
    const char* name;
    std::vector<Given> records;
    const char* index;
  } kCases[] = {
      {"each its own", {{3}, {1}, {2}}, "0:3@0 2:2@200"},
      {"none at all", {{0}, {0}}, ""},
      {"a left-out record's go nowhere",
       {{3, true}, {2}, {4, true}, {5}},
       "0:2@100 1:5@300"},
  };
  for (const auto& c : kCases) {
    MemoryFileSystem files;
    OverviewWriter writer(files, "o.html");
    OverviewSightings sightings(files, "o.html");
    ASSERT_TRUE(writer.begin(setup()).isOk()) << c.name;
    for (std::size_t i = 0; i < c.records.size(); ++i) {
      give(sightings, c.records[i].sightings, 100 * static_cast<int>(i));
      if (c.records[i].leftOut) {
        sightings.drop();
        continue;
      }
      ASSERT_TRUE(addRow(writer, recordOf(0x1000 + i)).isOk()) << c.name;
      ASSERT_TRUE(sightings.handTo(writer).isOk()) << c.name;
    }
    ASSERT_TRUE(writer.finish().isOk()) << c.name;
    EXPECT_EQ(c.index, indexOf(files.content("o.html"))) << c.name;
  }
}

// A merged record's sightings, from every file, in small runs or one.
struct Merged {
  std::optional<std::uint64_t> mac;
  int sightings;
  bool leftOut = false;
};

// Feeds `records` to a merge and to `sightings` as the counting pass
// does, then writes the page pass; the page, or the failure.
std::string mergedPage(MemoryFileSystem& files, OverviewSightings& sightings,
                       const std::vector<Merged>& records) {
  NetworkGroups merge;
  for (std::size_t i = 0; i < records.size(); ++i) {
    give(sightings, records[i].sightings, 100 * static_cast<int>(i));
    const AccessPointRecord record = recordOf(records[i].mac);
    merge.add(record, record.snr, false, records[i].leftOut);
    if (Status kept = sightings.keepFor(record, merge.size()); !kept.isOk()) {
      return "failed: " + kept.toString();
    }
  }
  OverviewWriter writer(files, "o.html");
  Status status = writer.begin(setup());
  AccessPointRecord record;
  for (std::size_t i = 0; status.isOk() && i < merge.size(); ++i) {
    if (merge.excluded(i)) continue;
    merge.fill(i, record);
    status = addRow(writer, record);
    if (status.isOk()) status = sightings.handKeptTo(writer, i);
  }
  if (status.isOk()) status = writer.finish();
  if (!status.isOk()) return "failed: " + status.toString();
  return files.content("o.html");
}

// With a merge a network's sightings across files are one set, found by
// MAC as the merge finds it, whether they wait in one run or several.
TEST(OverviewSightingsTest, MergedAcrossFiles) {
  static const struct {
    const char* name;
    std::vector<Merged> records;
    std::size_t runSightings;  // 0: the usual size
    const char* index;
  } kCases[] = {
      {"one MAC in two files",
       {{0xA, 3}, {0xB, 2}, {0xA, 4}},
       0,
       "0:7@0 1:2@100"},
      {"each record without a MAC its own",
       {{std::nullopt, 2}, {0xA, 2}, {std::nullopt, 3}, {0xA, 1}},
       0,
       "0:2@0 1:3@100 2:3@200"},
      {"in runs of two",
       {{0xA, 3}, {0xB, 2}, {0xA, 4}, {0xC, 5}, {0xB, 1}},
       2,
       "0:7@0 1:3@100 2:5@300"},
      {"in runs of one, a network with none between",
       {{0xA, 2}, {0xB, 0}, {0xC, 2}, {0xA, 2}},
       1,
       "0:4@0 2:2@200"},
      {"a network left out in any file is skipped",
       {{0xA, 3}, {0xB, 2}, {0xC, 2}, {0xB, 2, true}, {0xC, 1}},
       2,
       "0:3@0 1:3@200"},
  };
  for (const auto& c : kCases) {
    MemoryFileSystem files;
    {
      OverviewSightings sightings(files, "o.html");
      if (c.runSightings > 0) {
        sightings.setRunBytes(c.runSightings * OverviewSightings::kKeptSize);
      }
      EXPECT_EQ(c.index, indexOf(mergedPage(files, sightings, c.records)))
          << c.name;
    }
    EXPECT_EQ(0u, files.temporariesHeld()) << c.name;
  }
}

// A temporary file that cannot be made, written or read back fails the
// run with the reason; nothing is lost quietly.
TEST(OverviewSightingsTest, TemporaryFaults) {
  enum Fault { kCreate, kWrite, kRead };
  static const struct {
    const char* name;
    Fault fault;
    const char* reason;
  } kCases[] = {
      {"not made", kCreate, "Operation not supported"},
      {"a write fails", kWrite, "No space left on device"},
      {"a read fails", kRead, "Input/output error"},
  };
  for (const auto& c : kCases) {
    MemoryFileSystem files;
    // Beside a name of their own, so the page's own temporaries stand.
    if (c.fault == kCreate) files.failTemporary("s.html");
    if (c.fault == kWrite) files.failTemporaryWritesAfter("s.html", 30);
    if (c.fault == kRead) files.failTemporaryReadsAfter("s.html", 30);
    OverviewSightings sightings(files, "s.html");
    sightings.setRunBytes(4 * OverviewSightings::kKeptSize);
    const std::string page =
        mergedPage(files, sightings, {{0xA, 3}, {0xB, 2}, {0xA, 4}});
    EXPECT_EQ(0u, page.rfind("failed: ", 0)) << c.name;
    EXPECT_NE(std::string::npos, page.find(c.reason)) << c.name << page;
  }
}

}  // namespace
}  // namespace quorvel::testing
