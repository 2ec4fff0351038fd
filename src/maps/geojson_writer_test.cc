/*
 * Tests the GeoJSON map and track writers against an in-memory file system, comparing each written
 * file byte for byte. The map tests feed records through begin, add and finish. They check the
 * features, the counts of points written and left out, and that every write failure comes back
 * with the file's path and leaves no file open. The track tests check one LineString per piece and
 * the track file's name beside the map. They also check that a failure before begin sticks to
 * every later call.
 */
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
  // The title's tags are dropped and its quotes escaped, so the collection's name comes out as
  // Wardrive \"June\".
  ASSERT_TRUE(writer.begin("Wardrive <b>\"June\"</b>").isOk());
  // The SSID "linksys " comes out as "linksys" in Name and SSID, the maker "A\B" as "A\\B", and
  // the flags 0x0011 as the text "0011".
  ASSERT_TRUE(
      writer
          .add(dated(mapRecordWith("N 40.1234567", "W 75.1234567", "linksys ",
                                   "BSS", 0x0011, 30, "00000842"),
                     "2004-06-13"),
               "A\\B", "2004-06-13")
          .isOk());
  // Latitude 360 and longitude 720 give no position, so this record writes no feature; it is the
  // one pointsLeftOut counts.
  ASSERT_TRUE(writer
                  .add(dated(mapRecordWith("N 360.0000000", "E 720.0000000",
                                           "nofix ", "BSS", 1, 4, ""),
                             "2004-06-13"),
                       "", "2004-06-13")
                  .isOk());
  // An undated ad-hoc record with a blank SSID: Name becomes "(hidden)", FirstSeen null, Date
  // empty and Channels an empty array.
  ASSERT_TRUE(writer
                  .add(mapRecordWith("S 33.8688", "E 151.2093", " ", "ad-hoc",
                                     0x0012, 0, ""),
                       "", "")
                  .isOk());
  // As a WiGLE file gives it: a channel number, a frequency and a signal.
  AccessPointRecord wigle =
      mapRecordWith("N 47.1", "W 122.1", "phone ", "BSS", 0x0001, 35, "");
  // Only this record sets a frequency and an RSSI, so only its feature carries the Frequency and
  // RSSI properties.
  wigle.lastChannel = "149";
  wigle.channel = 149;
  wigle.frequency = 5745;
  wigle.rssi = -60;
  ASSERT_TRUE(writer.add(dated(wigle, "2026-12-01"), "", "2026-12-01").isOk());
  ASSERT_TRUE(writer.finish().isOk());
  // Three features come out of the four records added.
  EXPECT_EQ(3, writer.pointsWritten());
  EXPECT_EQ(1, writer.pointsLeftOut());
  // Coordinates are longitude first, as GeoJSON orders them; features are joined by a comma and a
  // line end, and the last is followed by a line end alone.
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
  // With no feature, the features array holds just its two line ends.
  ASSERT_TRUE(writer.begin("").isOk());
  ASSERT_TRUE(writer.finish().isOk());
  EXPECT_EQ(
      "{\"type\":\"FeatureCollection\",\"name\":\"\",\"features\":[\n\n]}\n",
      files.content("e.geojson"));
}

// Each case makes the file fail at one stage: at creation, on a write once 1000 bytes are in, or
// on close.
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
      // Up to 5000 rows are added, so that buffered output gets flushed and meets the write fault;
      // the loop stops at the first failure.
      for (int i = 0; i < 5000 && failure.isOk(); ++i) {
        failure = writer.add(row, "", "2004-06-13");
      }
      if (failure.isOk()) failure = writer.finish();
      // A second finish returns the very failure already seen, compared as text.
      EXPECT_EQ(failure.toString(), writer.finish().toString()) << c.name;
    }
    // The failure names the file it happened to, and once the writer is gone no file is left open
    // for writing.
    EXPECT_EQ("g.geojson", failure.path()) << c.name;
    EXPECT_TRUE(files.openForWriting().empty()) << c.name;
  }
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

// Three pieces: the first has three points, with the middle one lacking a time; the second has a
// single point; the third has two points from input 7.
TEST(GeoJsonTrackWriterTest, ALineStringAPiece) {
  MemoryFileSystem files;
  GeoJsonTrackWriter writer(files, "out-track.geojson");
  ASSERT_TRUE(writer
                  .begin({"out",
                          "html",
                          "Drive <b>\"1\"</b>",
                          {"a\\drive.ns1", "b.csv"},
                          "Quorvel",
                          ""})
                  .isOk());
  const AccessPointRecord record;
  // A row goes to the track writer too, but writes nothing.
  ASSERT_TRUE(writer.add({record, "", "", 1, true, true, 0}).isOk());
  for (const TrackPiece& piece :
       {TrackPiece{0,
                   {{{40.1, -75.1}, UtcTime{1087146301}},
                    {{40.2, -75.2}, {}},
                    {{40.3, -75.3}, UtcTime{1087146361}}}},
        TrackPiece{1, {{{41, -76}, {}}}},
        TrackPiece{7, {{{41, -76}, {}}, {{41.5, -76.5}, {}}}}}) {
    ASSERT_TRUE(writer.addTrack(piece).isOk());
  }
  ASSERT_TRUE(writer.finish().isOk());
  // The single-point piece gives no feature. Input 0's Name is "drive.ns1", the part after the
  // backslash, and input 7, beyond the two inputs named, is called "track". Start and End come
  // from the first and last points' times, 60 seconds apart, and are null when those points have
  // none.
  EXPECT_EQ(
      "{\"type\":\"FeatureCollection\",\"name\":\"Drive \\\"1\\\"\","
      "\"features\":[\n"
      "{\"type\":\"Feature\",\"geometry\":{\"type\":\"LineString\","
      "\"coordinates\":[[-75.1,40.1],[-75.2,40.2],[-75.3,40.3]]},"
      "\"properties\":{\"Name\":\"drive.ns1\",\"Kind\":\"Track\","
      "\"Start\":\"2004-06-13T17:05:01Z\",\"End\":\"2004-06-13T17:06:01Z\"}},\n"
      "{\"type\":\"Feature\",\"geometry\":{\"type\":\"LineString\","
      "\"coordinates\":[[-76,41],[-76.5,41.5]]},"
      "\"properties\":{\"Name\":\"track\",\"Kind\":\"Track\","
      "\"Start\":null,\"End\":null}}\n]}\n",
      files.content("out-track.geojson"));
}

// The suffix ".geojson" gives way to "-track.geojson"; a path with another ending, or ".geojson"
// alone, keeps all of itself and gets "-track.geojson" appended.
TEST(GeoJsonTrackWriterTest, PathBesideTheMap) {
  static const struct {
    const char* map;
    const char* track;
  } kCases[] = {
      {"out.geojson", "out-track.geojson"},
      {"maps/d.json", "maps/d.json-track.geojson"},
      {".geojson", ".geojson-track.geojson"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.track, geoJsonTrackPathOf(c.map)) << c.map;
  }
}

TEST(GeoJsonTrackWriterTest, FailuresStick) {
  MemoryFileSystem files;
  GeoJsonTrackWriter early(files, "t.geojson");
  // addTrack before begin fails, the later begin and finish return that failure too, and no file
  // is ever created.
  EXPECT_FALSE(early.addTrack({0, {{{1, 1}, {}}, {{2, 2}, {}}}}).isOk());
  EXPECT_FALSE(early.begin({}).isOk());
  EXPECT_FALSE(early.finish().isOk());
  EXPECT_FALSE(files.exists("t.geojson"));
}

}  // namespace
}  // namespace quorvel
