#include "maps/geojson_writer.h"

#include <gtest/gtest.h>

#include "memory_file_system.h"
#include "survey_fixture.h"

namespace quorvel {
namespace {

using testing::dated;
using testing::mapRecordWith;
using testing::MemoryFileSystem;

TEST(GeoJsonWriterTest, SmallCollection) {
  MemoryFileSystem files;
  GeoJsonWriter writer(files, "out.geojson");
  ASSERT_TRUE(writer.begin("Wardrive <b>\"June\"</b>").isOk());
  ASSERT_TRUE(
      writer
          .add(dated(mapRecordWith("N 40.1234567", "W 75.1234567", "linksys ",
                                   "BSS", 0x0011, 30, "00000842"),
                     "2004-06-13"),
               "A\\B", "2004-06-13")
          .isOk());
  ASSERT_TRUE(writer
                  .add(dated(mapRecordWith("N 360.0000000", "E 720.0000000",
                                           "nofix ", "BSS", 1, 4, ""),
                             "2004-06-13"),
                       "", "2004-06-13")
                  .isOk());
  ASSERT_TRUE(writer
                  .add(mapRecordWith("S 33.8688", "E 151.2093", " ", "ad-hoc",
                                     0x0012, 0, ""),
                       "", "")
                  .isOk());
  // As a WiGLE file gives it: a channel number, a frequency and a signal.
  AccessPointRecord wigle =
      mapRecordWith("N 47.1", "W 122.1", "phone ", "BSS", 0x0001, 35, "");
  wigle.lastChannel = "149";
  wigle.channel = 149;
  wigle.frequency = 5745;
  wigle.rssi = -60;
  ASSERT_TRUE(writer.add(dated(wigle, "2026-12-01"), "", "2026-12-01").isOk());
  ASSERT_TRUE(writer.finish().isOk());
  EXPECT_EQ(3, writer.pointsWritten());
  EXPECT_EQ(1, writer.pointsLeftOut());
  EXPECT_EQ(
      "{\"type\":\"FeatureCollection\",\"name\":\"Wardrive \\\"June\\\"\","
      "\"features\":[\n"
      "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\","
      "\"coordinates\":[-75.1234567,40.1234567]},\"properties\":{"
      "\"Name\":\"linksys\",\"Kind\":\"Encrypted\",\"MAC\":"
      "\"00:06:25:a1:b2:c3\",\"Maker\":\"A\\\\B\",\"SSID\":\"linksys\","
      "\"FirstSeen\":\"2004-06-13T17:05:01Z\",\"Date\":\"2004-06-13\",\"SNR\":"
      "30,"
      "\"Flags\":\"0011\",\"Security\":\"Encrypted\",\"Channels\":[1,6,11]}},\n"
      "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\","
      "\"coordinates\":[151.2093,-33.8688]},\"properties\":{"
      "\"Name\":\"(hidden)\",\"Kind\":\"Ad-hoc\",\"MAC\":"
      "\"00:06:25:a1:b2:c3\",\"Maker\":\"\",\"SSID\":\"\","
      "\"FirstSeen\":null,\"Date\":\"\",\"SNR\":0,"
      "\"Flags\":\"0012\",\"Security\":\"Encrypted\",\"Channels\":[]}},\n"
      "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\","
      "\"coordinates\":[-122.1,47.1]},\"properties\":{"
      "\"Name\":\"phone\",\"Kind\":\"Open\",\"MAC\":"
      "\"00:06:25:a1:b2:c3\",\"Maker\":\"\",\"SSID\":\"phone\","
      "\"FirstSeen\":\"2026-12-01T17:05:01Z\",\"Date\":\"2026-12-01\","
      "\"SNR\":35,\"Flags\":\"0001\",\"Security\":\"Open\",\"Channels\":[149],"
      "\"Frequency\":5745,\"RSSI\":-60}}\n"
      "]}\n",
      files.content("out.geojson"));
}

TEST(GeoJsonWriterTest, EmptyCollection) {
  MemoryFileSystem files;
  GeoJsonWriter writer(files, "e.geojson");
  ASSERT_TRUE(writer.begin("").isOk());
  ASSERT_TRUE(writer.finish().isOk());
  EXPECT_EQ(
      "{\"type\":\"FeatureCollection\",\"name\":\"\",\"features\":[\n\n]}\n",
      files.content("e.geojson"));
}

TEST(GeoJsonWriterTest, WriteErrorsAreReturned) {
  enum class Fault { kCreate, kWrite, kClose };
  const struct {
    const char* name;
    Fault fault;
  } kCases[] = {
      {"cannot be created", Fault::kCreate},
      {"a flush fails", Fault::kWrite},
      {"close fails", Fault::kClose},
  };
  const AccessPointRecord row =
      mapRecordWith("N 40.5", "W 75.5", "name ", "BSS", 0x0011, 30, "00000040");
  for (const auto& c : kCases) {
    MemoryFileSystem files;
    if (c.fault == Fault::kCreate) files.failCreate("g.geojson");
    if (c.fault == Fault::kWrite) files.failWritesAfter("g.geojson", 1000);
    if (c.fault == Fault::kClose) files.failClose("g.geojson");
    Status failure;
    {
      GeoJsonWriter writer(files, "g.geojson");
      failure = writer.begin("t");
      for (int i = 0; i < 5000 && failure.isOk(); ++i) {
        failure = writer.add(row, "", "2004-06-13");
      }
      if (failure.isOk()) failure = writer.finish();
      EXPECT_EQ(failure.toString(), writer.finish().toString()) << c.name;
    }
    EXPECT_EQ("g.geojson", failure.path()) << c.name;
    EXPECT_TRUE(files.openForWriting().empty()) << c.name;
  }
}

}  // namespace
}  // namespace quorvel
