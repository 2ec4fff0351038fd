/*
 * Drives KmlWriter and GpxWriter through the MapWriter calls against an in-memory file system,
 * then compares the documents byte for byte or looks for the pieces they must contain. Survey rows
 * become records through recordOf, get a date, and go through begin, add and finish. The tests
 * check the counts of points written and left out, KML folder grouping and order, escaping of huge
 * texts, the size of every append the file system saw, tracks after the points, time elements, and
 * that each injected file-system failure is returned, names the map and sticks, leaving only the
 * map file behind.
 */
#include "maps/map_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <vector>

#include "maps/gpx_writer.h"
#include "maps/kml_writer.h"
#include "maps/xml_text.h"
#include "memory_file_system.h"
#include "survey_fixture.h"

namespace quorvel {
namespace {

using testing::dated;
using testing::MemoryFileSystem;

// One survey row in text form as mapRecordWith takes it; lat and lon carry their hemisphere letter
// before the degrees, as in "N 40.5".
struct Point {
  const char* lat;  // hemisphere and degrees
  const char* lon;
  const char* ssid;  // as the record holds it, with its trailing space
  const char* type;
  std::int32_t flags;
  std::int32_t snr;
  const char* channelBits;
};

// The last octet becomes the index in two hex digits, so points of one survey have distinct
// addresses: index 3 gives "03". Only the low byte is used, so index 256 would give "00" again.
AccessPointRecord recordOf(const Point& p, int index = 0) {
  AccessPointRecord record = testing::mapRecordWith(
      p.lat, p.lon, p.ssid, p.type, p.flags, p.snr, p.channelBits);
  char last[8];
  std::snprintf(last, sizeof last, "%02x", index & 0xff);
  record.macOctets[5] = last;
  return record;
}

// Open, hidden and encrypted, a point without a position, ad-hoc, and a
// second open one: three folders, the first one (Open) written straight.
const Point kSmallSurvey[] = {
    {"N 40.1234567", "W 75.1234567", "linksys ", "BSS", 0x0001, 30, "00000040"},
    {"N 40.5", "W 75.5", " ", "BSS", 0x0011, 5, "00000842"},
    {"N 360.0000000", "E 720.0000000", "nofix ", "BSS", 0x0001, 12, ""},
    {"S 33.8688", "E 151.2093", "a<b>&\"c\" ", "ad-hoc", 0x0012, 12, "2"},
    {"N 0", "E 10", "caf\xE9 ", "BSS", 0x0401, 4, "00000800"},
};

// Stops at the first failing call and returns its status. The first two points share one survey
// date and the rest share another, and even indexes get a maker with an ampersand while odd ones
// get none, so the documents show an escaped maker and an empty one.
template <typename Writer>
Status writeAll(Writer& writer, const Point* points, std::size_t count,
                std::string_view title = "Wardrive <b>Results</b>") {
  if (Status s = writer.begin(title); !s.isOk()) return s;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view date = i < 2 ? "2004-06-13" : "2004-06-14";
    const AccessPointRecord record =
        dated(recordOf(points[i], static_cast<int>(i)), date);
    if (Status s = writer.add(record, i % 2 == 0 ? "Linksys & Co" : "", date);
        !s.isOk()) {
      return s;
    }
  }
  return writer.finish();
}

// The title's markup is dropped from the document name, and the styles follow kSignalStyles in
// order, each pointing at its icon by bare name because the map sits beside the pages.
const std::string kKmlHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n"
    "<Document>\n"
    "<name>Wardrive Results</name>\n"
    "<Style id=\"wgreen\"><IconStyle><Icon><href>wgreen.gif</href></Icon>"
    "</IconStyle></Style>\n"
    "<Style id=\"wltgreen\"><IconStyle><Icon><href>wltgreen.gif</href></Icon>"
    "</IconStyle></Style>\n"
    "<Style id=\"wyellow\"><IconStyle><Icon><href>wyellow.gif</href></Icon>"
    "</IconStyle></Style>\n"
    "<Style id=\"worange\"><IconStyle><Icon><href>worange.gif</href></Icon>"
    "</IconStyle></Style>\n"
    "<Style id=\"wred\"><IconStyle><Icon><href>wred.gif</href></Icon>"
    "</IconStyle></Style>\n"
    "<Style id=\"green\"><IconStyle><Icon><href>green.gif</href></Icon>"
    "</IconStyle></Style>\n"
    "<Style id=\"ltgreen\"><IconStyle><Icon><href>ltgreen.gif</href></Icon>"
    "</IconStyle></Style>\n"
    "<Style id=\"yellow\"><IconStyle><Icon><href>yellow.gif</href></Icon>"
    "</IconStyle></Style>\n"
    "<Style id=\"orange\"><IconStyle><Icon><href>orange.gif</href></Icon>"
    "</IconStyle></Style>\n"
    "<Style id=\"red\"><IconStyle><Icon><href>red.gif</href></Icon>"
    "</IconStyle></Style>\n";

// Four of the five points have a position; the one at 360,720 is left out. Open comes first
// because the first point is open, and it holds both open points in file order. The ad-hoc point
// goes to the Ad-hoc folder although its Security says Encrypted. The single byte 0xE9 comes out
// as two UTF-8 bytes, and a blank SSID shows as "(hidden)" with an empty SSID value. Coordinates
// are longitude first.
TEST(MapWriterTest, SmallKmlDocument) {
  MemoryFileSystem files;
  KmlWriter writer(files, "out.kml");
  ASSERT_TRUE(writeAll(writer, kSmallSurvey, std::size(kSmallSurvey)).isOk());
  EXPECT_EQ(4, writer.pointsWritten());
  EXPECT_EQ(1, writer.pointsLeftOut());
  EXPECT_EQ(kKmlHead +
                "<Folder>\n<name>Open</name>\n"
                "<Placemark><name>linksys</name>"
                "<TimeStamp><when>2004-06-13T17:05:01Z</when></TimeStamp>"
                "<styleUrl>#green</styleUrl>"
                "<ExtendedData>"
                "<Data name=\"MAC\"><value>00:06:25:a1:b2:00</value></Data>"
                "<Data name=\"Maker\"><value>Linksys &amp; Co</value></Data>"
                "<Data name=\"SSID\"><value>linksys</value></Data>"
                "<Data name=\"FirstSeen\"><value>17:05:01 (GMT)</value></Data>"
                "<Data name=\"Date\"><value>2004-06-13</value></Data>"
                "<Data name=\"SNR\"><value>30</value></Data>"
                "<Data name=\"Flags\"><value>0001</value></Data>"
                "<Data name=\"Security\"><value>Open</value></Data>"
                "<Data name=\"Channels\"><value>6</value></Data>"
                "</ExtendedData><Point><coordinates>-75.1234567,40.1234567"
                "</coordinates></Point></Placemark>\n"
                "<Placemark><name>caf\xC3\xA9</name>"
                "<TimeStamp><when>2004-06-14T17:05:01Z</when></TimeStamp>"
                "<styleUrl>#red</styleUrl>"
                "<ExtendedData>"
                "<Data name=\"MAC\"><value>00:06:25:a1:b2:04</value></Data>"
                "<Data name=\"Maker\"><value>Linksys &amp; Co</value></Data>"
                "<Data name=\"SSID\"><value>caf\xC3\xA9</value></Data>"
                "<Data name=\"FirstSeen\"><value>17:05:01 (GMT)</value></Data>"
                "<Data name=\"Date\"><value>2004-06-14</value></Data>"
                "<Data name=\"SNR\"><value>4</value></Data>"
                "<Data name=\"Flags\"><value>0401</value></Data>"
                "<Data name=\"Security\"><value>Open</value></Data>"
                "<Data name=\"Channels\"><value>11</value></Data>"
                "</ExtendedData><Point><coordinates>10,0"
                "</coordinates></Point></Placemark>\n"
                "</Folder>\n"
                "<Folder>\n<name>Encrypted</name>\n"
                "<Placemark><name>(hidden)</name>"
                "<TimeStamp><when>2004-06-13T17:05:01Z</when></TimeStamp>"
                "<styleUrl>#wred</styleUrl>"
                "<ExtendedData>"
                "<Data name=\"MAC\"><value>00:06:25:a1:b2:01</value></Data>"
                "<Data name=\"Maker\"><value></value></Data>"
                "<Data name=\"SSID\"><value></value></Data>"
                "<Data name=\"FirstSeen\"><value>17:05:01 (GMT)</value></Data>"
                "<Data name=\"Date\"><value>2004-06-13</value></Data>"
                "<Data name=\"SNR\"><value>5</value></Data>"
                "<Data name=\"Flags\"><value>0011</value></Data>"
                "<Data name=\"Security\"><value>Encrypted</value></Data>"
                "<Data name=\"Channels\"><value>1, 6, 11</value></Data>"
                "</ExtendedData><Point><coordinates>-75.5,40.5"
                "</coordinates></Point></Placemark>\n"
                "</Folder>\n"
                "<Folder>\n<name>Ad-hoc</name>\n"
                "<Placemark><name>a&lt;b&gt;&amp;&quot;c&quot;</name>"
                "<TimeStamp><when>2004-06-14T17:05:01Z</when></TimeStamp>"
                "<styleUrl>#wyellow</styleUrl><ExtendedData>"
                "<Data name=\"MAC\"><value>00:06:25:a1:b2:03</value></Data>"
                "<Data name=\"Maker\"><value></value></Data>"
                "<Data name=\"SSID\"><value>a&lt;b&gt;&amp;&quot;c&quot;"
                "</value></Data>"
                "<Data name=\"FirstSeen\"><value>17:05:01 (GMT)</value></Data>"
                "<Data name=\"Date\"><value>2004-06-14</value></Data>"
                "<Data name=\"SNR\"><value>12</value></Data>"
                "<Data name=\"Flags\"><value>0012</value></Data>"
                "<Data name=\"Security\"><value>Encrypted</value></Data>"
                "<Data name=\"Channels\"><value>1</value></Data>"
                "</ExtendedData><Point><coordinates>151.2093,-33.8688"
                "</coordinates></Point></Placemark>\n"
                "</Folder>\n"
                "</Document>\n</kml>\n",
            files.content("out.kml"));
  // The Encrypted and Ad-hoc folders went through temporary files, yet only the map remains and
  // nothing is still open.
  EXPECT_EQ(std::vector<std::string>{"out.kml"}, files.names())
      << "part files are removed";
  EXPECT_TRUE(files.openForWriting().empty());
}

// GPX keeps file order with no grouping. The version given to the writer is escaped into the
// creator attribute, the kind goes into sym and the network type into type, and desc leaves out
// the maker part when the maker is empty.
TEST(MapWriterTest, SmallGpxDocument) {
  MemoryFileSystem files;
  GpxWriter writer(files, "out.gpx", "1.0 \"beta\"");
  ASSERT_TRUE(writeAll(writer, kSmallSurvey, std::size(kSmallSurvey)).isOk());
  EXPECT_EQ(4, writer.pointsWritten());
  EXPECT_EQ(1, writer.pointsLeftOut());
  EXPECT_EQ(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<gpx version=\"1.1\" creator=\"Quorvel 1.0 &quot;beta&quot;\" "
      "xmlns=\"http://www.topografix.com/GPX/1/1\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 "
      "http://www.topografix.com/GPX/1/1/gpx.xsd\">\n"
      "<metadata><name>Wardrive Results</name></metadata>\n"
      "<wpt lat=\"40.1234567\" lon=\"-75.1234567\">"
      "<time>2004-06-13T17:05:01Z</time><name>linksys</name>"
      "<desc>MAC 00:06:25:a1:b2:00; maker Linksys &amp; Co; SNR 30; "
      "flags 0001; channels 6</desc><sym>Open</sym><type>BSS</type></wpt>\n"
      "<wpt lat=\"40.5\" lon=\"-75.5\">"
      "<time>2004-06-13T17:05:01Z</time><name>(hidden)</name>"
      "<desc>MAC 00:06:25:a1:b2:01; SNR 5; flags 0011; channels 1, 6, 11"
      "</desc><sym>Encrypted</sym><type>BSS</type></wpt>\n"
      "<wpt lat=\"-33.8688\" lon=\"151.2093\">"
      "<time>2004-06-14T17:05:01Z</time>"
      "<name>a&lt;b&gt;&amp;&quot;c&quot;</name>"
      "<desc>MAC 00:06:25:a1:b2:03; SNR 12; flags 0012; channels 1</desc>"
      "<sym>Ad-hoc</sym><type>ad-hoc</type></wpt>\n"
      "<wpt lat=\"0\" lon=\"10\">"
      "<time>2004-06-14T17:05:01Z</time><name>caf\xC3\xA9</name>"
      "<desc>MAC 00:06:25:a1:b2:04; maker Linksys &amp; Co; SNR 4; "
      "flags 0401; channels 11</desc><sym>Open</sym><type>BSS</type></wpt>\n"
      "</gpx>\n",
      files.content("out.gpx"));
  EXPECT_TRUE(files.openForWriting().empty());
}

TEST(MapWriterTest, GpxEdgesOfAWaypoint) {
  // Longitude 180 is written as -180, the schema's end of the range; no
  // time without a date; no type element without a type.
  const Point points[] = {
      {"N 10", "E 180", "x ", "", 0x0001, 30, ""},
      {"N 10", "E 179.99999999", "y ", "BSS", 0x0001, 30, ""},
  };
  MemoryFileSystem files;
  GpxWriter writer(files, "out.gpx", "1.0");
  ASSERT_TRUE(writer.begin("").isOk());
  ASSERT_TRUE(writer.add(recordOf(points[0]), "", "").isOk());
  ASSERT_TRUE(
      writer.add(dated(recordOf(points[1]), "2004-06-13"), "", "2004-06-13")
          .isOk());
  ASSERT_TRUE(writer.finish().isOk());
  const std::string gpx = files.content("out.gpx");
  EXPECT_NE(std::string::npos,
            gpx.find("<wpt lat=\"10\" lon=\"-180\"><name>x</name><desc>MAC "
                     "00:06:25:a1:b2:00; SNR 30; flags 0001</desc>"
                     "<sym>Open</sym></wpt>\n"))
      << gpx;
  // 179.99999999 rounds to 180 in writeDegrees and so is also written as -180, this time with a
  // time element because the point is dated.
  EXPECT_NE(std::string::npos, gpx.find("<wpt lat=\"10\" lon=\"-180\"><time>"))
      << gpx;
  // An empty title still gives a name element, empty.
  EXPECT_NE(std::string::npos, gpx.find("<metadata><name></name></metadata>"));
}

TEST(MapWriterTest, MeasuredFrequencyAndRssi) {
  // A WiGLE network on channel 149 (no bit of the mask) with its frequency
  // and RSSI; a point without them shows no such detail (above).
  const Point point = {"N 47.5", "W 122.5", "five ",   "BSS",
                       0x0011,   35,        "00000000"};
  // The mask names no channel, so writeChannels falls back to the channel text; channel is set
  // positive so that channelNumber returns "149".
  AccessPointRecord record = recordOf(point);
  record.lastChannel = "149";
  record.channel = 149;
  record.frequency = 5745;
  record.rssi = -60;
  MemoryFileSystem files;
  KmlWriter kml(files, "out.kml");
  GpxWriter gpx(files, "out.gpx", "1.0");
  // The same record goes through both writers, which share one in-memory file system under
  // different names.
  for (MapWriter* writer : std::initializer_list<MapWriter*>{&kml, &gpx}) {
    ASSERT_TRUE(writer->begin("").isOk());
    ASSERT_TRUE(
        writer->add(dated(record, "2025-03-21"), "", "2025-03-21").isOk());
    ASSERT_TRUE(writer->finish().isOk());
  }
  EXPECT_NE(std::string::npos,
            files.content("out.kml").find(
                "<Data name=\"Channels\"><value>149</value></Data>"
                "<Data name=\"Frequency\"><value>5745</value></Data>"
                "<Data name=\"RSSI\"><value>-60</value></Data>"
                "</ExtendedData>"))
      << files.content("out.kml");
  EXPECT_NE(std::string::npos,
            files.content("out.gpx").find(
                "; flags 0011; channels 149; frequency 5745 MHz; RSSI "
                "-60 dBm</desc>"))
      << files.content("out.gpx");
}

// Names of the placemarks of each folder, in document order.
std::map<std::string, std::vector<std::string>> folders(
    const std::string& kml) {
  // Scans every <name> in order. A name right after "<Folder>\n" starts a new folder, and seeing
  // it twice fails the test. Other names are placemarks filed under the latest folder, and names
  // before any folder, such as the document's own, are skipped.
  std::map<std::string, std::vector<std::string>> result;
  std::string folder;
  for (std::size_t at = 0;;) {
    const std::size_t name = kml.find("<name>", at);
    if (name == std::string::npos) return result;
    const std::size_t end = kml.find("</name>", name);
    std::string text = kml.substr(name + 6, end - name - 6);
    // Every <name> here lies past the XML declaration and the document tag, so the nine bytes
    // before it exist.
    const bool isFolder = kml.compare(name - 9, 9, "<Folder>\n") == 0;
    if (isFolder) {
      EXPECT_EQ(0u, result.count(text)) << "folder " << text << " twice";
      folder = text;
      result[folder];
    } else if (!folder.empty()) {
      result[folder].push_back(text);
    }
    at = end;
  }
}

// Enough points that every folder's part goes through the file in several
// large appends before it is copied in.
TEST(MapWriterTest, LargeKmlKeepsFileOrderInEachFolder) {
  const int kPoints = 30000;
  MemoryFileSystem files;
  KmlWriter writer(files, "big.kml");
  ASSERT_TRUE(writer.begin("Wardrive Results").isOk());
  std::map<std::string, std::vector<std::string>> expected;
  for (int i = 0; i < kPoints; ++i) {
    // Ad-hoc first, then mostly encrypted and open points.
    const bool adHoc = i == 0 || i % 7 == 3;
    const std::int32_t flags = i % 2 == 0 ? 0x0011 : 0x0001;
    const std::string ssid = "n" + std::to_string(i) + " ";
    const Point p = {"N 40.5", "W 75.5", ssid.c_str(), adHoc ? "ad-hoc" : "BSS",
                     flags,    i % 40,   "00000040"};
    AccessPointRecord record = recordOf(p, i);
    // Expected names come from kindOf of the same record, with the one trailing space dropped as
    // the placemark name drops it.
    expected[std::string(kindName(kindOf(record)))].push_back(
        ssid.substr(0, ssid.size() - 1));
    ASSERT_TRUE(
        writer.add(dated(record, "2004-06-13"), "Maker", "2004-06-13").isOk());
  }
  ASSERT_TRUE(writer.finish().isOk());
  const std::string kml = files.content("big.kml");
  EXPECT_EQ(expected, folders(kml));
  EXPECT_EQ(0u, kml.find(kKmlHead));
  // 29 bytes is exactly "</Folder>\n" (10), "</Document>\n" (12) and "</kml>\n" (7): the last
  // folder closes just before the document ends.
  EXPECT_EQ("</Folder>\n</Document>\n</kml>\n", kml.substr(kml.size() - 29));
  // The folders come in the order of their first point.
  EXPECT_LT(kml.find("<name>Ad-hoc</name>"), kml.find("<name>Open</name>"));
  EXPECT_LT(kml.find("<name>Open</name>"), kml.find("<name>Encrypted</name>"));

  EXPECT_EQ(std::vector<std::string>{"big.kml"}, files.names())
      << "the folders wait in files without a name";
  EXPECT_EQ(0u, files.temporariesHeld());
  // Every append but the last to each file is a whole buffer or more.
  ASSERT_GT(kml.size(), 4 * BufferedFile::kFlushSize);
  for (const char* path : {"big.kml", "(temporary 1 beside big.kml)",
                           "(temporary 2 beside big.kml)"}) {
    const std::vector<std::size_t> sizes = files.appendSizes(path);
    // Each append except a file's last is at least a whole buffer, so writes are batched rather
    // than made per placemark.
    for (std::size_t i = 0; i + 1 < sizes.size(); ++i) {
      EXPECT_GE(sizes[i], BufferedFile::kFlushSize) << path << " " << i;
    }
  }
  // At least one temporary file was appended more than once, so the copying covers a part that was
  // written in several flushes.
  EXPECT_GT(std::max(files.appendSizes("(temporary 1 beside big.kml)").size(),
                     files.appendSizes("(temporary 2 beside big.kml)").size()),
            1u);
}

// Texts as long as a line may hold: each comes out whole (as one call of
// appendXmlText gives it), every append is at most two full buffers and a
// piece besides (copying a part file in reads a buffer at a time), and
// each map still ends as it should.
TEST(MapWriterTest, HugeTextsGoOutInPieces) {
  // Each quote escapes to "&quot;", so this SSID of almost a mebibyte grows to about six times
  // that and spans many buffers.
  const std::string quotes((1 << 20) - 200, '"');
  const std::string mixed = [] {
    std::string text;
    while (text.size() < 100000) text += "<&>\xE9\xE2\x82\xAC\x01\t";
    return text;
  }();
  const std::string title = [] {
    std::string text;
    while (text.size() < (1 << 20) - 1000) text += "\xDF\xBF";
    return text;
  }();
  const Point quotesPoint = {"N 40.5", "W 75.5", "",        "BSS",
                             0x0011,   30,       "00000040"};
  const struct {
    const char* name;
    std::vector<AccessPointRecord> records;
    std::string maker;
    std::string title;
    std::vector<std::string> texts;  // each must appear whole, escaped
  } kCases[] = {
      // Encrypted, open and ad-hoc: the first folder goes straight into
      // the map, the others through part files that are copied in.
      {"an ssid of quotes in each folder",
       [&] {
         // The fixture's flags make the first record encrypted; the second is made open and the
         // third ad-hoc, one record for each folder.
         std::vector<AccessPointRecord> records(3, recordOf(quotesPoint));
         for (AccessPointRecord& r : records) r.ssid = quotes + " ";
         records[1].flags = 0x0001;
         records[2].networkType = "ad-hoc";
         return records;
       }(),
       "Maker",
       "T",
       {quotes}},
      {"every text of a point",
       [&] {
         AccessPointRecord r = recordOf(quotesPoint);
         r.ssid = mixed + " ";
         r.firstSeen = mixed;
         r.snrText = mixed;
         r.flagsText = mixed;
         r.networkType = "BSS" + mixed;
         r.macOctets[3] = mixed;
         return std::vector<AccessPointRecord>{r};
       }(),
       mixed,
       "T",
       {mixed}},
      {"a title of a megabyte",
       {recordOf(kSmallSurvey[0])},
       "",
       title,
       {title}},
  };
  // The largest single append any file may see, checked for every case below.
  const std::size_t kMostAppend =
      2 * BufferedFile::kFlushSize + BufferedFile::kPieceSize;
  for (const auto& c : kCases) {
    MemoryFileSystem files;
    KmlWriter kml(files, "out.kml");
    GpxWriter gpx(files, "out.gpx", "1.0");
    for (MapWriter* writer :
         {static_cast<MapWriter*>(&kml), static_cast<MapWriter*>(&gpx)}) {
      ASSERT_TRUE(writer->begin(c.title).isOk()) << c.name;
      for (const AccessPointRecord& record : c.records) {
        ASSERT_TRUE(
            writer->add(dated(record, "2004-06-13"), c.maker, "2004-06-13")
                .isOk())
            << c.name;
      }
      ASSERT_TRUE(writer->finish().isOk()) << c.name;
    }
    // Only the two maps remain after both writers finish.
    EXPECT_EQ((std::vector<std::string>{"out.gpx", "out.kml"}), files.names())
        << c.name;
    const std::string kmlText = files.content("out.kml");
    const std::string gpxText = files.content("out.gpx");
    EXPECT_EQ("</kml>\n", kmlText.substr(kmlText.size() - 7)) << c.name;
    EXPECT_EQ("</gpx>\n", gpxText.substr(gpxText.size() - 7)) << c.name;
    // Each long text must appear whole and escaped, exactly as one appendXmlText call gives it, in
    // both maps.
    for (const std::string& text : c.texts) {
      std::string escaped;
      appendXmlText(escaped, text);
      EXPECT_NE(std::string::npos, kmlText.find(escaped)) << c.name;
      EXPECT_NE(std::string::npos, gpxText.find(escaped)) << c.name;
    }
    for (const char* path :
         {"out.kml", "out.gpx", "out.kml.open.part", "out.kml.adhoc.part"}) {
      for (std::size_t size : files.appendSizes(path)) {
        EXPECT_LE(size, kMostAppend) << c.name << ": " << path;
      }
    }
  }
}

TEST(MapWriterTest, EmptySurveys) {
  MemoryFileSystem files;
  KmlWriter kml(files, "out.kml");
  GpxWriter gpx(files, "out.gpx", "1.0");
  const Point noFix = {"N 0", "E 0", "x ", "BSS", 1, 1, ""};
  for (MapWriter* writer :
       {static_cast<MapWriter*>(&kml), static_cast<MapWriter*>(&gpx)}) {
    ASSERT_TRUE(writer->begin("T").isOk());
    ASSERT_TRUE(writer->add(recordOf(noFix), "", "").isOk());
    ASSERT_TRUE(writer->finish().isOk());
    EXPECT_EQ(0, writer->pointsWritten());
    EXPECT_EQ(1, writer->pointsLeftOut());
  }
  // The expected KML is the fixed head with its name swapped for "T" (7 skips "</name>"), then the
  // end with no folder, since no point had a position.
  EXPECT_EQ(kKmlHead.substr(0, kKmlHead.find("<name>")) + "<name>T</name>" +
                kKmlHead.substr(kKmlHead.find("</name>") + 7) +
                "</Document>\n</kml>\n",
            files.content("out.kml"));
  const std::string gpxText = files.content("out.gpx");
  // 19 bytes is "</metadata>\n" (12) plus "</gpx>\n" (7): the GPX has no waypoint.
  EXPECT_EQ("</metadata>\n</gpx>\n", gpxText.substr(gpxText.size() - 19));
}

// Every failure of the file system reaches the caller, naming the file, and
// sticks: later calls return it again.  No file but the map is ever made,
// and no file is left open.
TEST(MapWriterTest, WriteErrorsAreReturned) {
  // Encrypted first, then open points: open ones go to a temporary file.
  std::vector<Point> points(
      8000, {"N 40.5", "W 75.5", "name ", "BSS", 0x0001, 30, "00000040"});
  // The first point is encrypted and goes straight into the map; the other 7999 are open and all
  // go through a temporary file.
  points[0].flags = 0x0011;
  struct Result {
    Status failure;
    Status again;
  };
  // Writes the whole survey, then calls finish once more to see whether the first failure sticks.
  auto write = [&](MemoryFileSystem& files, bool kml) {
    std::unique_ptr<MapWriter> writer;
    if (kml) {
      writer = std::make_unique<KmlWriter>(files, "m.kml");
    } else {
      writer = std::make_unique<GpxWriter>(files, "m.gpx", "1.0");
    }
    Result result;
    result.failure = writeAll(*writer, points.data(), points.size());
    result.again = writer->finish();
    return result;
  };
  // The whole map's size, so that a write can fail at its last byte.
  MemoryFileSystem clean;
  // A clean run measures the map's size, so that one case can fail exactly at the last byte.
  ASSERT_TRUE(write(clean, true).failure.isOk());
  const std::size_t kmlSize = clean.content("m.kml").size();
  const std::size_t kFlush = BufferedFile::kFlushSize;

  enum class Fault {
    kCreate,
    kWrite,
    kClose,
    kTemporary,
    kTemporaryWrite,
    kTemporaryClose,
    kTemporaryRead
  };
  // The offsets place write faults at the first flush, at two buffers (while a part is copied in
  // for KML), and at the map's last byte; temporary-file faults still name the map's path.
  const struct {
    const char* name;
    bool kml;
    const char* path;
    Fault fault;
    std::size_t bytes;  // for kWrite and kRead: where the file fails
  } kCases[] = {
      {"kml cannot be created", true, "m.kml", Fault::kCreate, 0},
      {"temporary file cannot be made", true, "m.kml", Fault::kTemporary, 0},
      {"kml append fails at the first flush", true, "m.kml", Fault::kWrite, 0},
      {"kml append fails while copying", true, "m.kml", Fault::kWrite,
       2 * kFlush},
      {"kml append fails at the last flush", true, "m.kml", Fault::kWrite,
       kmlSize - 1},
      {"temporary append fails", true, "m.kml", Fault::kTemporaryWrite, 0},
      {"temporary close fails", true, "m.kml", Fault::kTemporaryClose, 0},
      {"temporary read back fails part way", true, "m.kml",
       Fault::kTemporaryRead, kFlush},
      {"kml close fails", true, "m.kml", Fault::kClose, 0},
      {"gpx cannot be created", false, "m.gpx", Fault::kCreate, 0},
      {"gpx append fails", false, "m.gpx", Fault::kWrite, 0},
      {"gpx append fails later", false, "m.gpx", Fault::kWrite, 2 * kFlush},
      {"gpx close fails", false, "m.gpx", Fault::kClose, 0},
  };
  for (const auto& c : kCases) {
    MemoryFileSystem files;
    switch (c.fault) {
      case Fault::kCreate:
        files.failCreate(c.path);
        break;
      case Fault::kWrite:
        files.failWritesAfter(c.path, c.bytes);
        break;
      case Fault::kClose:
        files.failClose(c.path);
        break;
      case Fault::kTemporary:
        files.failTemporary(c.path);
        break;
      case Fault::kTemporaryWrite:
        files.failTemporaryWritesAfter(c.path, c.bytes);
        break;
      case Fault::kTemporaryClose:
        files.failTemporaryClose(c.path);
        break;
      case Fault::kTemporaryRead:
        files.failTemporaryReadsAfter(c.path, c.bytes);
        break;
    }
    const Result result = write(files, c.kml);
    EXPECT_FALSE(result.failure.isOk()) << c.name;
    // Every case, including faults in a temporary file, reports the map's own path.
    EXPECT_EQ(c.path, result.failure.path()) << c.name;
    // The call after the failure returns the same failure text.
    EXPECT_EQ(result.failure.toString(), result.again.toString()) << c.name;
    // Whatever file exists afterward must be the map itself.
    for (const std::string& path : files.names()) {
      EXPECT_EQ(c.kml ? "m.kml" : "m.gpx", path) << c.name;
    }
    EXPECT_EQ(0u, files.temporariesHeld()) << c.name;
    EXPECT_TRUE(files.openForWriting().empty()) << c.name;
  }
}

TEST(MapWriterTest, CallsOutOfOrderFail) {
  MemoryFileSystem files;
  GpxWriter early(files, "a.gpx", "1.0");
  // add before begin fails, and that failure makes the later begin fail as well.
  EXPECT_FALSE(early.add(AccessPointRecord(), "", "").isOk());
  EXPECT_FALSE(early.begin("x").isOk()) << "the failure sticks";

  KmlWriter twice(files, "b.kml");
  ASSERT_TRUE(twice.begin("x").isOk());
  ASSERT_TRUE(twice.finish().isOk());
  // A second finish fails, and so does an add after finish.
  EXPECT_FALSE(twice.finish().isOk());
  EXPECT_FALSE(twice.add(AccessPointRecord(), "", "").isOk());
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

// Two pieces of one input and one of another after the points: a folder,
// a trk and features per input, each piece its own line, named after the
// input's file; a piece of one point draws nothing.
TEST(MapWriterTest, TrackAfterThePoints) {
  // Piece 2 has a single point and is skipped. Longitude 180 stays 180 in KML but becomes -180 in
  // GPX, and only the points that have a UtcTime get a GPX time element.
  const TrackPiece kPieces[] = {
      {0, {{{40.1, -75.1}, UtcTime{1087146301}}, {{40.2, -75.2}, {}}}},
      {0, {{{40.3, -75.3}, {}}, {{40.4, 180}, UtcTime{1087146361}}}},
      {1, {{{41, -76}, {}}}},
      {1, {{{41, -76}, {}}, {{41.5, -76.5}, {}}}},
  };
  // The input list names the tracks: "logs/a.ns1" becomes "a.ns1", and "b<1>.csv" is kept whole
  // and escaped when written.
  const OutputHeading heading{
      "out", "html", "T", {"logs/a.ns1", "b<1>.csv"}, "Quorvel", ""};
  static const struct {
    const char* name;
    const char* path;
    std::string track;  // the document from its track to its end
  } kCases[] = {
      {"KML", "t.kml",
       "<Folder>\n<name>Track</name>\n<Folder>\n<name>a.ns1</name>\n"
       "<Placemark><name>a.ns1</name><Style><LineStyle><color>ffff7f00</color>"
       "<width>2</width></LineStyle></Style><LineString><tessellate>1"
       "</tessellate><coordinates>-75.1,40.1 -75.2,40.2</coordinates>"
       "</LineString></Placemark>\n"
       "<Placemark><name>a.ns1</name><Style><LineStyle><color>ffff7f00</color>"
       "<width>2</width></LineStyle></Style><LineString><tessellate>1"
       "</tessellate><coordinates>-75.3,40.3 180,40.4</coordinates>"
       "</LineString></Placemark>\n</Folder>\n"
       "<Folder>\n<name>b&lt;1&gt;.csv</name>\n"
       "<Placemark><name>b&lt;1&gt;.csv</name><Style><LineStyle><color>"
       "ffff7f00</color><width>2</width></LineStyle></Style><LineString>"
       "<tessellate>1</tessellate><coordinates>-76,41 -76.5,41.5"
       "</coordinates></LineString></Placemark>\n</Folder>\n</Folder>\n"
       "</Document>\n</kml>\n"},
      {"GPX", "t.gpx",
       "<trk><name>a.ns1</name>\n<trkseg>\n"
       "<trkpt lat=\"40.1\" lon=\"-75.1\"><time>2004-06-13T17:05:01Z</time>"
       "</trkpt>\n<trkpt lat=\"40.2\" lon=\"-75.2\"></trkpt>\n</trkseg>\n"
       "<trkseg>\n<trkpt lat=\"40.3\" lon=\"-75.3\"></trkpt>\n"
       "<trkpt lat=\"40.4\" lon=\"-180\"><time>2004-06-13T17:06:01Z</time>"
       "</trkpt>\n</trkseg>\n</trk>\n"
       "<trk><name>b&lt;1&gt;.csv</name>\n<trkseg>\n"
       "<trkpt lat=\"41\" lon=\"-76\"></trkpt>\n"
       "<trkpt lat=\"41.5\" lon=\"-76.5\"></trkpt>\n</trkseg>\n</trk>\n"
       "</gpx>\n"},
  };
  for (const auto& c : kCases) {
    MemoryFileSystem files;
    std::unique_ptr<MapWriter> writer;
    if (std::string_view(c.path).ends_with(".kml")) {
      writer = std::make_unique<KmlWriter>(files, c.path);
    } else {
      writer = std::make_unique<GpxWriter>(files, c.path, "1.0");
    }
    ASSERT_TRUE(writer->begin(heading).isOk()) << c.name;
    const AccessPointRecord record = recordOf(kSmallSurvey[0]);
    // The point has no date, so only the track's own times are tested here.
    ASSERT_TRUE(writer->add(record, "", "").isOk()) << c.name;
    for (const TrackPiece& piece : kPieces) {
      ASSERT_TRUE(writer->addTrack(piece).isOk()) << c.name;
    }
    ASSERT_TRUE(writer->finish().isOk()) << c.name;
    const std::string content = files.content(c.path);
    // The track is compared from its start to the end of the document, so it must follow every
    // folder or waypoint and close the document.
    const std::size_t track = content.find(
        std::string_view(c.path).ends_with(".kml") ? "<Folder>\n<name>Track"
                                                   : "<trk>");
    ASSERT_NE(std::string::npos, track) << c.name;
    EXPECT_EQ(c.track, content.substr(track)) << c.name;
    // The points come before it, whole.
    EXPECT_NE(std::string::npos, content.find("linksys")) << c.name;
  }
}

TEST(MapWriterTest, NoPointAfterTheTrack) {
  MemoryFileSystem files;
  GpxWriter writer(files, "t.gpx", "1.0");
  ASSERT_TRUE(writer.begin("x").isOk());
  ASSERT_TRUE(writer.addTrack({0, {{{1, 1}, {}}, {{2, 2}, {}}}}).isOk());
  // addTrack set tracked_, so a point after it fails, and finish returns that same failure.
  EXPECT_FALSE(writer.add(recordOf(kSmallSurvey[0]), "", "").isOk());
  EXPECT_FALSE(writer.finish().isOk()) << "the failure sticks";
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

// Google Earth's time slider: a time span from first to last seen, a
// moment where they are one or only one is known; the GPX waypoint's time
// is the first seen.  Nothing without a time.
TEST(MapWriterTest, TimesOnTheMaps) {
  constexpr std::int64_t kFirst = 1087146301;  // 2004-06-13T17:05:01Z
  static const struct {
    const char* name;
    std::optional<std::int64_t> first;
    std::optional<std::int64_t> last;
    const char* kml;  // between the name and the style
    const char* gpx;  // after the start tag
  } kCases[] = {
      {"first and last", kFirst, kFirst + 61,
       "<TimeSpan><begin>2004-06-13T17:05:01Z</begin>"
       "<end>2004-06-13T17:06:02Z</end></TimeSpan>",
       "<time>2004-06-13T17:05:01Z</time>"},
      {"the same moment", kFirst, kFirst,
       "<TimeStamp><when>2004-06-13T17:05:01Z</when></TimeStamp>",
       "<time>2004-06-13T17:05:01Z</time>"},
      {"first only", kFirst, std::nullopt,
       "<TimeStamp><when>2004-06-13T17:05:01Z</when></TimeStamp>",
       "<time>2004-06-13T17:05:01Z</time>"},
      {"last only", std::nullopt, kFirst,
       "<TimeStamp><when>2004-06-13T17:05:01Z</when></TimeStamp>", ""},
      {"last before first", kFirst, kFirst - 5,
       "<TimeStamp><when>2004-06-13T17:05:01Z</when></TimeStamp>",
       "<time>2004-06-13T17:05:01Z</time>"},
      {"no time: a summary row without a date", std::nullopt, std::nullopt, "",
       ""},
  };
  for (const auto& c : kCases) {
    AccessPointRecord record = recordOf(kSmallSurvey[0]);
    // The fixture's first-seen time is cleared, so only the case's times count.
    record.firstSeenTime.reset();
    if (c.first) record.firstSeenTime = UtcTime{*c.first};
    if (c.last) record.lastSeenTime = UtcTime{*c.last};
    MemoryFileSystem files;
    KmlWriter kml(files, "t.kml");
    GpxWriter gpx(files, "t.gpx", "1.0");
    for (MapWriter* writer :
         {static_cast<MapWriter*>(&kml), static_cast<MapWriter*>(&gpx)}) {
      ASSERT_TRUE(writer->begin("x").isOk());
      ASSERT_TRUE(writer->add(record, "", "").isOk());
      ASSERT_TRUE(writer->finish().isOk());
    }
    const std::string kmlText = files.content("t.kml");
    // KML puts the time between the placemark's name and its style: a TimeSpan only when last is
    // later than first, otherwise a TimeStamp of whichever time is known.
    EXPECT_NE(std::string::npos,
              kmlText.find(std::string("<name>linksys</name>") + c.kml +
                           "<styleUrl>"))
        << c.name << "\n"
        << kmlText;
    const std::string gpxText = files.content("t.gpx");
    // GPX writes a time from the first-seen time only, so "last only" has no time element.
    EXPECT_NE(
        std::string::npos,
        gpxText.find(std::string("lon=\"-75.1234567\">") + c.gpx + "<name>"))
        << c.name << "\n"
        << gpxText;
  }
}

}  // namespace
}  // namespace quorvel
