// The maps read back by the readers people use: GPSBabel and GDAL must see
// every point with its name and position, one layer per KML folder, and
// xmllint must find both files well-formed, hostile network names and all.
// Each check runs on maps made by the writers from records, and on maps
// made by a whole run on the disk from a summary of the same points.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <vector>

#include "input/summary_reader.h"
#include "maps/gpx_writer.h"
#include "maps/kml_writer.h"
#include "platform/file_system.h"
#include "program_runner.h"
#include "registry/registry_reader.h"
#include "summary_text.h"
#include "survey_fixture.h"
#include "test_util.h"

namespace quorvel::testing {
namespace {

struct FixturePoint {
  const char* lat;   // hemisphere and degrees
  const char* lon;   // as the survey writes it
  std::string ssid;  // as the record holds it, with its trailing space
  const char* type;
  std::int32_t flags;
  const char* name;  // as a reader must show it (UTF-8); null: no point
  double latitude;
  double longitude;
};

const FixturePoint kFixture[] = {
    {"N 40.1234567", "W 75.1234567", "linksys ", "BSS", 0x0001, "linksys",
     40.1234567, -75.1234567},
    {"N 40.2", "W 75.2", "<script>alert(1)</script> ", "BSS", 0x0011,
     "<script>alert(1)</script>", 40.2, -75.2},
    {"N 40.3", "W 75.3", "]]> ", "BSS", 0x0411, "]]>", 40.3, -75.3},
    {"S 33.8688197", "E 151.2092955", "\"double\" 'single' ", "BSS", 0x0001,
     "\"double\" 'single'", -33.8688197, 151.2092955},
    {"N 51.5", "W 0.1275", "Smith & Sons, Ltd ", "BSS", 0x0431,
     "Smith & Sons, Ltd", 51.5, -0.1275},
    {"N 48.1", "E 11.5", std::string("ctl\x01\x02\x1f\x7f end ", 12), "BSS",
     0x0001, "ctl\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\x7f end", 48.1, 11.5},
    {"N 48.2", "E 11.6", "caf\xE9 \x80\x81 \xFF ", "BSS", 0x0011,
     "caf\xC3\xA9 \xE2\x82\xAC\xEF\xBF\xBD \xC3\xBF", 48.2, 11.6},
    {"N 47.3769", "E 8.5417", "Z\xC3\xBCrich \xE2\x82\xAC ", "BSS", 0x0001,
     "Z\xC3\xBCrich \xE2\x82\xAC", 47.3769, 8.5417},
    {"N 40.4", "W 75.4", " ", "BSS", 0x0011, "(hidden)", 40.4, -75.4},
    {"N 40.5", "W 75.5", "   ", "BSS", 0x0001, "(hidden)", 40.5, -75.5},
    {"N 40.6", "W 75.6", "peer ", "ad-hoc", 0x0002, "peer", 40.6, -75.6},
    {"N 40.7", "W 75.7", "<b>adhoc</b> ", "ad-hoc", 0x0012, "<b>adhoc</b>",
     40.7, -75.7},
    {"N 360.0000000", "E 720.0000000", "nofix ", "BSS", 0x0001, nullptr, 0, 0},
    {"N 0.0000000", "E 0.0000000", "zero ", "BSS", 0x0011, nullptr, 0, 0},
    {"", "", "empty ", "BSS", 0x0001, nullptr, 0, 0},
    {"N 12.x", "W 75.1", "nan ", "BSS", 0x0001, nullptr, 0, 0},
    {"S 0.0000001", "W 0.0000001", "near zero ", "BSS", 0x0001, "near zero",
     -0.0000001, -0.0000001},
    {"S 89.9999999", "W 179.9999999", "far corner ", "BSS", 0x0011,
     "far corner", -89.9999999, -179.9999999},
};

AccessPointRecord recordOf(const FixturePoint& p, int index) {
  AccessPointRecord record = recordWith(p.lat, p.lon, p.ssid, p.type, p.flags);
  record.macOctets = {"00", "06", "25", "a1", "b2", std::to_string(10 + index)};
  record.firstSeen = "17:05:" + std::to_string(10 + index) + " (GMT)";
  record.snr = index * 3;
  record.snrText = std::to_string(record.snr);
  record.channelBits = "00000842";
  parseSummaryValues(record);
  return record;
}

// The fixture as a summary, for a run: the same texts as recordOf gives,
// in the survey's columns, with the date line between the two days.  A
// point with empty position columns is left out: the survey tool always
// writes both.
std::string summaryOf(const FixturePoint* points, std::size_t count) {
  std::string text =
      summaryHeaderLines("\r\n") + summaryDateLine("2004-06-13") + "\r\n";
  for (std::size_t i = 0; i < count; ++i) {
    const FixturePoint& p = points[i];
    if (i == 8) text += summaryDateLine("2004-06-14") + "\r\n";
    if (*p.lat == '\0') continue;
    const AccessPointRecord record = recordOf(p, static_cast<int>(i));
    SummaryLine line;
    line.latitude = p.lat;
    line.longitude = p.lon;
    line.ssid = p.ssid.substr(0, p.ssid.size() - 1);
    line.type = p.type;
    line.mac.clear();
    for (const std::string& octet : record.macOctets) {
      line.mac += (line.mac.empty() ? "" : ":") + octet;
    }
    line.time = record.firstSeen.substr(0, record.firstSeen.find(' '));
    line.snr = record.snr;
    line.flags = record.flagsText;
    line.channelBits = record.channelBits;
    text += summaryDataLine(line) + "\r\n";
  }
  return text;
}

struct ReadPoint {
  std::string name;
  double latitude = 0;
  double longitude = 0;
};

// The points of GPSBabel's unicsv output, by the names of its header.
std::vector<ReadPoint> unicsvPoints(const std::string& csv) {
  std::vector<std::vector<std::string>> rows = csvRecords(csv);
  std::vector<ReadPoint> points;
  if (rows.empty()) return points;
  std::map<std::string, std::size_t> column;
  for (std::size_t i = 0; i < rows[0].size(); ++i) column[rows[0][i]] = i;
  if (column.count("Name") == 0 || column.count("Latitude") == 0 ||
      column.count("Longitude") == 0) {
    ADD_FAILURE() << "unexpected unicsv header: " << csv.substr(0, 200);
    return points;
  }
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const std::vector<std::string>& row = rows[r];
    if (row.size() != rows[0].size()) {
      ADD_FAILURE() << "row " << r << " has " << row.size() << " fields";
      continue;
    }
    points.push_back({row[column["Name"]],
                      std::strtod(row[column["Latitude"]].c_str(), nullptr),
                      std::strtod(row[column["Longitude"]].c_str(), nullptr)});
  }
  return points;
}

enum class MapSource { kWriters, kRun };

class MapReadersTest : public ::testing::TestWithParam<MapSource> {
 protected:
  void SetUp() override {
    kml_ = dir_.file("survey.kml");
    gpx_ = dir_.file("survey.gpx");
    if (GetParam() == MapSource::kWriters) {
      writeMaps();
    } else {
      runConversionWithMaps();
    }
  }

  void writeMaps() {
    KmlWriter kml(files_, kml_);
    GpxWriter gpx(files_, gpx_, "1.0");
    for (MapWriter* writer :
         {static_cast<MapWriter*>(&kml), static_cast<MapWriter*>(&gpx)}) {
      ASSERT_TRUE(writer->begin(kTitle).isOk());
      int index = 0;
      for (const FixturePoint& p : kFixture) {
        // A maker name with markup in it as well.
        const char* date = index < 8 ? "2004-06-13" : "2004-06-14";
        const Status status = writer->add(dated(recordOf(p, index), date),
                                          index % 3 == 0 ? kMaker : "", date);
        ASSERT_TRUE(status.isOk()) << status.toString();
        ++index;
      }
      ASSERT_TRUE(writer->finish().isOk());
    }
  }

  // The built program run as `quorvel --kml --gpx` in the temporary folder.
  void runConversionWithMaps() {
    writeFile(dir_.file("survey.txt"),
              summaryOf(kFixture, std::size(kFixture)));
    writeFile(dir_.file("macs.dat"), std::string("000625\n") + kMaker + "\n");
    writeFile(dir_.file("quorvel.ini"),
              std::string("survey.txt\nsurvey\nhtm\n25\n") + kTitle + "\n");
    ProgramResult run =
        runProgram(QUORVEL_BINARY, dir_.path(), "", {}, {"--kml", "--gpx"});
    ASSERT_EQ(0, run.status) << run.errors;
    // Out of range, 0,0 and not a number; then what the run wrote.
    EXPECT_NE(std::string::npos,
              run.output.find(
                  "\n3 access points without a position left off the maps\n"
                  "Wrote 1 page: survey.htm\n"
                  "Wrote the KML map: survey.kml\n"
                  "Wrote the GPX map: survey.gpx\n"
                  "Log Parcing Complete!\n"))
        << run.output;
  }

  static constexpr const char* kTitle = "Wardrive <b>Results</b> & \"more\"";
  static constexpr const char* kMaker = "A<B> & C";

  // The fixture's points that have a position, in fixture order.
  static std::vector<const FixturePoint*> expectedPoints() {
    std::vector<const FixturePoint*> points;
    for (const FixturePoint& p : kFixture) {
      if (p.name != nullptr) points.push_back(&p);
    }
    return points;
  }

  void expectSamePoints(const std::vector<ReadPoint>& read,
                        const std::string& what) {
    const std::vector<const FixturePoint*> expected = expectedPoints();
    ASSERT_EQ(expected.size(), read.size()) << what;
    // The KML groups by folder, so points are matched by name and position
    // rather than by order.
    std::vector<bool> used(read.size(), false);
    for (const FixturePoint* p : expected) {
      bool found = false;
      for (std::size_t i = 0; i < read.size() && !found; ++i) {
        if (used[i] || read[i].name != p->name) continue;
        if (std::fabs(read[i].latitude - p->latitude) > 1e-6 ||
            std::fabs(read[i].longitude - p->longitude) > 1e-6) {
          continue;
        }
        used[i] = true;
        found = true;
      }
      EXPECT_TRUE(found) << what << ": no point " << p->name << " at "
                         << p->latitude << "," << p->longitude;
    }
  }

  ScopedTempDir dir_;
  SystemFileSystem files_;
  std::string kml_;
  std::string gpx_;
};

TEST_P(MapReadersTest, XmllintFindsBothWellFormed) {
  const std::string xmllint = requireTool("xmllint", "libxml2-utils");
  if (xmllint.empty()) return;
  for (const std::string& file : {kml_, gpx_}) {
    ProgramResult result =
        runProgram(xmllint, dir_.path(), "", {}, {"--noout", file});
    EXPECT_EQ(0, result.status) << file << "\n" << result.errors;
    EXPECT_EQ("", result.errors) << file;
  }
}

TEST_P(MapReadersTest, GpsbabelReadsEveryPoint) {
  const std::string gpsbabel = requireTool("gpsbabel", "gpsbabel");
  if (gpsbabel.empty()) return;
  const std::pair<std::string, std::string> kReads[] = {{"kml", kml_},
                                                        {"gpx", gpx_}};
  for (const auto& [format, file] : kReads) {
    ProgramResult result =
        runProgram(gpsbabel, dir_.path(), "", {},
                   {"-i", format, "-f", file, "-o", "unicsv", "-F", "-"});
    ASSERT_EQ(0, result.status) << format << "\n" << result.errors;
    expectSamePoints(unicsvPoints(result.output), "gpsbabel -i " + format);
  }
}

TEST_P(MapReadersTest, GdalSeesOneLayerPerFolder) {
  const std::string ogrinfo = requireTool("ogrinfo", "gdal-bin");
  if (ogrinfo.empty()) return;
  ProgramResult result =
      runProgram(ogrinfo, dir_.path(), "", {}, {"-ro", "-al", "-so", kml_});
  ASSERT_EQ(0, result.status) << result.errors;
  std::map<std::string, int> expected;
  for (const FixturePoint& p : kFixture) {
    if (p.name == nullptr) continue;
    AccessPointRecord record;
    record.networkType = p.type;
    parseSummaryValues(record);
    record.flags = p.flags;
    ++expected[std::string(kindName(kindOf(record)))];
  }
  EXPECT_EQ(expected, ogrLayerCounts(result.output)) << result.output;
  for (const char* field : {"MAC", "Maker", "SSID", "FirstSeen", "Date", "SNR",
                            "Flags", "Security", "Channels"}) {
    EXPECT_NE(std::string::npos,
              result.output.find(std::string("\n") + field + ": String"))
        << field << "\n"
        << result.output;
  }

  // The whole listing has each hostile name as text.
  result = runProgram(ogrinfo, dir_.path(), "", {}, {"-ro", "-al", kml_});
  ASSERT_EQ(0, result.status) << result.errors;
  EXPECT_EQ("", result.errors);
  for (const FixturePoint* p : expectedPoints()) {
    EXPECT_NE(std::string::npos,
              result.output.find(std::string(" = ") + p->name + "\n"))
        << p->name;
  }
  EXPECT_NE(std::string::npos,
            result.output.find("Channels (String) = 1, 6, 11"));
  EXPECT_NE(std::string::npos,
            result.output.find(std::string("Maker (String) = ") + kMaker))
      << result.output;
}

TEST_P(MapReadersTest, GdalOpensTheGpxWithoutAWarning) {
  const std::string ogrinfo = requireTool("ogrinfo", "gdal-bin");
  if (ogrinfo.empty()) return;
  ProgramResult result =
      runProgram(ogrinfo, dir_.path(), "", {},
                 {"-ro", "-al", "--config", "GPX_USE_EXTENSIONS", "YES", gpx_});
  ASSERT_EQ(0, result.status) << result.errors;
  EXPECT_EQ("", result.errors);
  EXPECT_EQ(std::string::npos, result.output.find("Warning")) << result.output;
  EXPECT_EQ(static_cast<int>(expectedPoints().size()),
            ogrLayerCounts(result.output)["waypoints"])
      << result.output;
}

// A whole run on a WiGLE file of a drive with a stop of two minutes in the
// middle, 15 fixes either side, each 111 m and 10 s on, zigzagging so that
// every fix is kept: two pieces of track.
class TrackReadersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string text =
        "WigleWifi-1.4,appRelease=2.26\n"
        "MAC,SSID,AuthMode,FirstSeen,Channel,RSSI,CurrentLatitude,"
        "CurrentLongitude,AltitudeMeters,AccuracyMeters,Type\n";
    for (int i = 0; i < kFixes; ++i) {
      const int seconds = i * 10 + (i >= kFixes / 2 ? 120 : 0);
      char row[160];
      std::snprintf(row, sizeof row,
                    "00:00:00:00:01:%02x,n%d,[ESS],2025-03-21 23:%02d:%02d,6,"
                    "-50,%.4f,%.4f,0,5,WIFI\n",
                    i, i, seconds / 60, seconds % 60, 40.0 + i * 0.001,
                    -75.0 + (i % 2) * 0.0005);
      text += row;
    }
    writeFile(dir_.file("drive.csv"), text);
    const ProgramResult run =
        runProgram(QUORVEL_BINARY, dir_.path(), "", {},
                   {"--no-wait", "--kml", "--gpx", "--geojson", "drive.csv"});
    ASSERT_EQ(0, run.status) << run.errors;
  }

  static constexpr int kFixes = 30;
  ScopedTempDir dir_;
};

TEST_F(TrackReadersTest, GpsbabelReadsEveryTrackPoint) {
  const std::string gpsbabel = requireTool("gpsbabel", "gpsbabel");
  if (gpsbabel.empty()) return;
  for (const char* format : {"kml", "gpx"}) {
    const ProgramResult result =
        runProgram(gpsbabel, dir_.path(), "", {},
                   {"-t", "-i", format, "-f", std::string("drive.") + format,
                    "-o", "unicsv", "-F", "-"});
    ASSERT_EQ(0, result.status) << format << "\n" << result.errors;
    // The header, then a line a point, in drive order.
    EXPECT_EQ(static_cast<std::size_t>(kFixes) + 1,
              occurrences(result.output, "\n"))
        << format << "\n"
        << result.output;
    EXPECT_LT(result.output.find(",40.000000,-75.000000"),
              result.output.find(",40.029000,-74.999500"))
        << format;
    if (std::string_view(format) == "gpx") {
      // Each point with its time.
      EXPECT_NE(std::string::npos,
                result.output.find(",40.015000,-74.999500,2025/03/21,"
                                   "23:04:30"))
          << result.output;
    }
  }
}

TEST_F(TrackReadersTest, GdalReadsEachPieceAsALine) {
  const std::string ogrinfo = requireTool("ogrinfo", "gdal-bin");
  if (ogrinfo.empty()) return;
  const struct {
    const char* file;
    const char* layer;
    int features;
  } kReads[] = {
      // The folder of the input's track is a layer of its own.
      {"drive.kml", "drive.csv", 2},
      // One track of two segments, and every point.
      {"drive.gpx", "tracks", 1},
      {"drive.gpx", "track_points", kFixes},
      // The track's own file: a layer of lines beside the points'.
      {"drive-track.geojson", "drive", 2},
      {"drive.geojson", "drive", kFixes},
  };
  for (const auto& c : kReads) {
    const ProgramResult result =
        runProgram(ogrinfo, dir_.path(), "", {}, {"-ro", "-al", "-so", c.file});
    ASSERT_EQ(0, result.status) << c.file << "\n" << result.errors;
    EXPECT_EQ("", result.errors) << c.file;
    EXPECT_EQ(c.features, ogrLayerCounts(result.output)[c.layer])
        << c.file << " " << c.layer << "\n"
        << result.output;
  }
  const ProgramResult lines = runProgram(ogrinfo, dir_.path(), "", {},
                                         {"-ro", "-al", "drive-track.geojson"});
  ASSERT_EQ(0, lines.status) << lines.errors;
  EXPECT_EQ(2u, occurrences(lines.output, "LINESTRING (")) << lines.output;
  EXPECT_EQ(2u, occurrences(lines.output, "Kind (String) = Track"));
}

TEST_F(TrackReadersTest, XmllintFindsBothWellFormed) {
  const std::string xmllint = requireTool("xmllint", "libxml2-utils");
  if (xmllint.empty()) return;
  for (const char* file : {"drive.kml", "drive.gpx"}) {
    const ProgramResult result =
        runProgram(xmllint, dir_.path(), "", {}, {"--noout", file});
    EXPECT_EQ(0, result.status) << file << "\n" << result.errors;
  }
}

INSTANTIATE_TEST_SUITE_P(Maps, MapReadersTest,
                         ::testing::Values(MapSource::kWriters,
                                           MapSource::kRun),
                         [](const ::testing::TestParamInfo<MapSource>& info) {
                           return info.param == MapSource::kWriters
                                      ? "FromWriters"
                                      : "FromRun";
                         });

}  // namespace
}  // namespace quorvel::testing
