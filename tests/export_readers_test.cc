// The CSV table and the GeoJSON map read back by the readers people use:
// Python's csv module and SQLite's `.import --csv` must see every row with
// its fields as written, hostile network names and all (quotes, commas,
// line breaks, spreadsheet formulas), and GDAL must see the GeoJSON as one
// layer of points with numbers where numbers are due.  Each check runs on
// files made by the writers from records and on files made by a whole run
// on the disk from a summary of the same networks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <vector>

#include "csv/network_csv.h"
#include "input/summary_reader.h"
#include "maps/geojson_writer.h"
#include "platform/file_system.h"
#include "program_runner.h"
#include "registry/registry_reader.h"
#include "summary_text.h"
#include "survey_fixture.h"
#include "test_util.h"

namespace quorvel::testing {
namespace {

struct HostilePoint {
  const char* lat;  // hemisphere and degrees, as the survey writes them
  const char* lon;
  std::string ssid;  // as the record holds it, with its trailing space
  std::int32_t flags;
  bool inSummary;        // a summary line can hold it (no tab, no line feed)
  std::string csv;       // the SSID a CSV reader must give (UTF-8)
  std::string json;      // the SSID a GeoJSON reader must give (controls
                         // replaced, as in the KML)
  const char* latitude;  // the position columns; empty: no position
  const char* longitude;
};

const HostilePoint kPoints[] = {
    {"N 40.1234567", "W 75.1234567", "linksys ", 0x0011, true, "linksys",
     "linksys", "40.1234567", "-75.1234567"},
    {"N 40.2", "W 75.2", "say \"hi\", ok ", 0x0001, true, "say \"hi\", ok",
     "say \"hi\", ok", "40.2", "-75.2"},
    {"N 40.3", "W 75.3", "=cmd|' /C calc'!A0 ", 0x0001, true,
     "'=cmd|' /C calc'!A0", "=cmd|' /C calc'!A0", "40.3", "-75.3"},
    {"N 40.4", "W 75.4", "@SUM(1+1)*cmd|' /C calc'!A0 ", 0x0011, true,
     "'@SUM(1+1)*cmd|' /C calc'!A0", "@SUM(1+1)*cmd|' /C calc'!A0", "40.4",
     "-75.4"},
    {"N 40.5", "W 75.5", "-2+3 ", 0x0001, true, "'-2+3", "-2+3", "40.5",
     "-75.5"},
    {"N 40.6", "W 75.6", "+1 ", 0x0001, true, "'+1", "+1", "40.6", "-75.6"},
    {"N 40.7", "W 75.7", "two\nlines ", 0x0001, false, "two\nlines",
     "two\nlines", "40.7", "-75.7"},
    {"N 40.8", "W 75.8", "\tTAB ", 0x0001, false, "'\tTAB", "\tTAB", "40.8",
     "-75.8"},
    {"N 40.9", "W 75.9", "cr\rinside ", 0x0001, true, "cr\rinside",
     "cr\rinside", "40.9", "-75.9"},
    {"S 33.8688197", "E 151.2092955", "caf\xE9 \x80 ", 0x0011, true,
     "caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC", "-33.8688197",
     "151.2092955"},
    {"N 47.3769", "E 8.5417", "Z\xC3\xBCrich \xE2\x80\xA8 end ", 0x0001, true,
     "Z\xC3\xBCrich \xE2\x80\xA8 end", "Z\xC3\xBCrich \xE2\x80\xA8 end",
     "47.3769", "8.5417"},
    {"N 48.1", "E 11.5", "ctl\x01\x1f back\\slash <script> ", 0x0001, true,
     "ctl\x01\x1f back\\slash <script>",
     "ctl\xEF\xBF\xBD\xEF\xBF\xBD back\\slash <script>", "48.1", "11.5"},
    {"N 40.95", "W 75.95", " ", 0x0011, true, "", "", "40.95", "-75.95"},
    {"N 360.0000000", "E 720.0000000", "nofix ", 0x0001, true, "nofix", "nofix",
     "", ""},
};

// The maker of every point but the second, whose address no table holds.
constexpr const char* kMaker = "-Smith, \"Sons\" & Co";
constexpr const char* kMakerInCsv = "'-Smith, \"Sons\" & Co";
constexpr std::size_t kUnknownMaker = 1;

AccessPointRecord recordOf(const HostilePoint& p, std::size_t index) {
  AccessPointRecord record = recordWith(p.lat, p.lon, p.ssid, "BSS", p.flags);
  record.macOctets = {"00", index == kUnknownMaker ? "11" : "06",
                      "25", "a1",
                      "b2", std::to_string(10 + index)};
  record.firstSeen = "17:05:" + std::to_string(10 + index) + " (GMT)";
  record.snr = static_cast<std::int32_t>(index) * 3;
  record.snrText = std::to_string(record.snr);
  record.channelBits = "00000842";
  parseSummaryValues(record);
  return record;
}

std::string macOf(std::size_t index) {
  return std::string(index == kUnknownMaker ? "00:11" : "00:06") +
         ":25:a1:b2:" + std::to_string(10 + index);
}

std::string summaryOf() {
  std::string text =
      summaryHeaderLines("\r\n") + summaryDateLine("2004-06-13") + "\r\n";
  for (std::size_t i = 0; i < std::size(kPoints); ++i) {
    const HostilePoint& p = kPoints[i];
    if (!p.inSummary) continue;
    const AccessPointRecord record = recordOf(p, i);
    SummaryLine line;
    line.latitude = p.lat;
    line.longitude = p.lon;
    line.ssid = p.ssid.substr(0, p.ssid.size() - 1);
    line.mac = macOf(i);
    line.time = record.firstSeen.substr(0, record.firstSeen.find(' '));
    line.snr = record.snr;
    line.flags = record.flagsText;
    line.channelBits = record.channelBits;
    text += summaryDataLine(line) + "\r\n";
  }
  return text;
}

enum class Source { kWriters, kRun };

class ExportReadersTest : public ::testing::TestWithParam<Source> {
 protected:
  void SetUp() override {
    csv_ = dir_.file("survey-networks.csv");
    geojson_ = dir_.file("survey.geojson");
    for (std::size_t i = 0; i < std::size(kPoints); ++i) {
      if (GetParam() == Source::kWriters || kPoints[i].inSummary) {
        points_.push_back(i);
      }
    }
    if (GetParam() == Source::kWriters) {
      writeFiles();
    } else {
      runConversion();
    }
  }

  void writeFiles() {
    NetworkCsvWriter csv(files_, csv_);
    GeoJsonWriter geojson(files_, geojson_);
    ASSERT_TRUE(csv.begin().isOk());
    ASSERT_TRUE(geojson.begin(kTitle).isOk());
    for (std::size_t i : points_) {
      const AccessPointRecord record =
          dated(recordOf(kPoints[i], i), "2004-06-13");
      const char* maker = i == kUnknownMaker ? "" : kMaker;
      ASSERT_TRUE(csv.add(record, maker, "2004-06-13").isOk());
      ASSERT_TRUE(geojson.add(record, maker, "2004-06-13").isOk());
    }
    ASSERT_TRUE(csv.finish().isOk());
    ASSERT_TRUE(geojson.finish().isOk());
  }

  // The built program run as `quorvel --csv --geojson` in the folder.
  void runConversion() {
    writeFile(dir_.file("survey.txt"), summaryOf());
    writeFile(dir_.file("macs.dat"), std::string("000625\n") + kMaker + "\n");
    writeFile(dir_.file("quorvel.ini"),
              std::string("survey.txt\nsurvey\nhtm\n25\n") + kTitle + "\n");
    ProgramResult run = runProgram(QUORVEL_BINARY, dir_.path(), "", {},
                                   {"--csv", "--geojson", "--no-wait"});
    ASSERT_EQ(0, run.status) << run.output << run.errors;
    EXPECT_EQ("", run.errors);
  }

  // The rows a reader must give, header first, as their fields.
  std::vector<std::vector<std::string>> expectedRows() const {
    std::vector<std::vector<std::string>> rows = {
        {"MAC", "SSID", "Maker", "Type", "Encrypted", "FirstSeen", "Latitude",
         "Longitude", "SNR", "Flags", "Channels", "Security"}};
    for (std::size_t i : points_) {
      const HostilePoint& p = kPoints[i];
      const AccessPointRecord record = recordOf(p, i);
      rows.push_back({macOf(i), p.csv, i == kUnknownMaker ? "" : kMakerInCsv,
                      "BSS", (p.flags & 0x10) != 0 ? "yes" : "no",
                      "2004-06-13T" + record.firstSeen.substr(0, 8) + "Z",
                      p.latitude, p.longitude, record.snrText, record.flagsText,
                      "1 6 11", std::string(securityName(record.security))});
    }
    return rows;
  }

  static constexpr const char* kTitle = "Drive <b>June</b>";

  ScopedTempDir dir_;
  SystemFileSystem files_;
  std::string csv_;
  std::string geojson_;
  std::vector<std::size_t> points_;  // the indexes into kPoints written
};

// Rows as a reader printed them: one line per row, the fields as the hex
// of their UTF-8 bytes, separated by tabs.
std::vector<std::vector<std::string>> hexRows(const std::string& listing) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(listing);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    std::istringstream hexFields(line);
    std::string hex;
    while (std::getline(hexFields, hex, '\t')) {
      std::string field;
      for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        field.push_back(
            static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
      }
      fields.push_back(field);
    }
    // A row that ends in empty fields loses them in the split.
    fields.resize(12);
    rows.push_back(fields);
  }
  return rows;
}

TEST_P(ExportReadersTest, CsvFileIsCrLfUtf8WithHeader) {
  const std::string text = readFile(csv_);
  EXPECT_EQ(0u, text.rfind(std::string(kNetworkCsvHeader) + "\r\n", 0));
  EXPECT_TRUE(text.ends_with("\r\n"));
  EXPECT_NE(0xEF, static_cast<unsigned char>(text[0])) << "no byte order mark";
}

TEST_P(ExportReadersTest, PythonCsvReadsEveryRow) {
  const std::string python = requireTool("python3", "python3");
  if (python.empty()) return;
  const char* kScript =
      "import csv, sys\n"
      "with open(sys.argv[1], newline='', encoding='utf-8', errors='strict')"
      " as f:\n"
      "    for row in csv.reader(f, strict=True):\n"
      "        print('\\t'.join(x.encode('utf-8').hex() for x in row))\n";
  ProgramResult result =
      runProgram(python, dir_.path(), "", {}, {"-c", kScript, csv_});
  ASSERT_EQ(0, result.status) << result.errors;
  EXPECT_EQ(expectedRows(), hexRows(result.output));
}

TEST_P(ExportReadersTest, SqliteImportsEveryRow) {
  const std::string sqlite = requireTool("sqlite3", "sqlite3");
  if (sqlite.empty()) return;
  std::vector<std::vector<std::string>> expected = expectedRows();
  std::string select = "SELECT ";
  for (const std::string& column : expected[0]) {
    if (select.size() > 7) select += "||char(9)||";
    select += "lower(hex(\"" + column + "\"))";
  }
  select += " FROM networks ORDER BY rowid";
  ProgramResult result = runProgram(
      sqlite, dir_.path(), "", {},
      {"-batch", ":memory:", ".import --csv " + csv_ + " networks", select});
  ASSERT_EQ(0, result.status) << result.errors;
  EXPECT_EQ("", result.errors);
  expected.erase(expected.begin());  // the header names the columns
  EXPECT_EQ(expected, hexRows(result.output));
}

TEST_P(ExportReadersTest, GdalReadsOneLayerOfPoints) {
  const std::string ogrinfo = requireTool("ogrinfo", "gdal-bin");
  if (ogrinfo.empty()) return;
  // GDAL takes a text field for a time when every value begins like one,
  // which every address of this survey does ("00:06:25:..." as 00:06:25);
  // DATE_AS_STRING keeps the texts as they stand (see quorvel(1)).
  ProgramResult result =
      runProgram(ogrinfo, dir_.path(), "", {},
                 {"-ro", "-al", "-so", "-oo", "DATE_AS_STRING=YES", geojson_});
  ASSERT_EQ(0, result.status) << result.errors;
  EXPECT_EQ("", result.errors);
  int positioned = 0;
  for (std::size_t i : points_) positioned += *kPoints[i].latitude != '\0';
  const std::map<std::string, int> layers = ogrLayerCounts(result.output);
  ASSERT_EQ(1u, layers.size()) << result.output;
  EXPECT_EQ(positioned, layers.begin()->second);
  EXPECT_NE(std::string::npos, result.output.find("Geometry: Point"));
  for (const char* field :
       {"Name: String", "Kind: String", "MAC: String", "Maker: String",
        "SSID: String", "FirstSeen: String", "Date: String", "SNR: Integer",
        "Flags: String", "Security: String", "Channels: IntegerList"}) {
    EXPECT_NE(std::string::npos,
              result.output.find(std::string("\n") + field + " "))
        << field << "\n"
        << result.output;
  }

  // Every text and position as GDAL hands them on, through its CSV.
  const std::string ogr2ogr = requireTool("ogr2ogr", "gdal-bin");
  if (ogr2ogr.empty()) return;
  result = runProgram(ogr2ogr, dir_.path(), "", {},
                      {"-f", "CSV", "/vsistdout/", geojson_, "-oo",
                       "DATE_AS_STRING=YES", "-lco", "GEOMETRY=AS_XY"});
  ASSERT_EQ(0, result.status) << result.errors;
  const std::vector<std::vector<std::string>> rows = csvRecords(result.output);
  ASSERT_FALSE(rows.empty());
  std::map<std::string, std::size_t> column;
  for (std::size_t i = 0; i < rows[0].size(); ++i) column[rows[0][i]] = i;
  ASSERT_EQ(1u, column.count("SSID")) << result.output;
  std::vector<std::vector<std::string>> read;
  const auto degrees = [](const std::string& text) {
    return std::to_string(std::strtod(text.c_str(), nullptr));
  };
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const std::vector<std::string>& row = rows[r];
    read.push_back({row[column["MAC"]], row[column["SSID"]],
                    row[column["Maker"]], row[column["FirstSeen"]],
                    row[column["SNR"]], degrees(row[column["X"]]),
                    degrees(row[column["Y"]])});
  }
  std::vector<std::vector<std::string>> expected;
  for (std::size_t i : points_) {
    const HostilePoint& p = kPoints[i];
    if (*p.latitude == '\0') continue;
    const AccessPointRecord record = recordOf(p, i);
    expected.push_back({macOf(i), p.json, i == kUnknownMaker ? "" : kMaker,
                        "2004-06-13T" + record.firstSeen.substr(0, 8) + "Z",
                        record.snrText, degrees(p.longitude),
                        degrees(p.latitude)});
  }
  EXPECT_EQ(expected, read);
}

INSTANTIATE_TEST_SUITE_P(Exports, ExportReadersTest,
                         ::testing::Values(Source::kWriters, Source::kRun),
                         [](const ::testing::TestParamInfo<Source>& info) {
                           return info.param == Source::kWriters ? "FromWriters"
                                                                 : "FromRun";
                         });

}  // namespace
}  // namespace quorvel::testing
