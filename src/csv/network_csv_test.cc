/*
 * Tests appendCsvText on fixed cases and on random byte strings parsed back with csvRecords, and
 * NetworkCsvWriter on a memory file system: the exact text of a seven-row table, failures injected
 * at create, at the first and a later flush and at close, and calls made out of order.
 */
#include "csv/network_csv.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "input/utf8.h"
#include "memory_file_system.h"
#include "registry/registry_reader.h"
#include "survey_fixture.h"

namespace quorvel {
namespace {

using testing::dated;
using testing::mapRecordWith;
using testing::MemoryFileSystem;

TEST(NetworkCsvTest, TextFields) {
  // Each case gives the input text and the field appendCsvText must append for it.
  static const struct {
    const char* name;
    std::string text;
    std::string field;
  } kCases[] = {
      {"plain", "linksys", "linksys"},
      {"empty", "", ""},
      {"comma", "Smith, Ltd", "\"Smith, Ltd\""},
      {"quotes doubled", "say \"hi\"", "\"say \"\"hi\"\"\""},
      {"line feed", "two\nlines", "\"two\nlines\""},
      {"carriage return inside", "a\r\nb", "\"a\r\nb\""},
      {"formula", "=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0"},
      {"plus", "+1", "'+1"},
      {"minus", "-2+3", "'-2+3"},
      {"at", "@SUM(A1)", "'@SUM(A1)"},
      {"tab first", "\tx", "'\tx"},
      {"carriage return first", "\rx", "\"'\rx\""},
      {"formula and quoting", "=HYPERLINK(\"x\",1)",
       "\"'=HYPERLINK(\"\"x\"\",1)\""},
      {"sign not first", "a=b-c", "a=b-c"},
      {"space before a sign", " =1", " =1"},
      {"apostrophe first", "'quoted", "'quoted"},
      {"UTF-8 kept", "Z\xC3\xBCrich \xE2\x82\xAC",
       "Z\xC3\xBCrich \xE2\x82\xAC"},
      {"Windows-1252 bytes", "caf\xE9 \x80", "caf\xC3\xA9 \xE2\x82\xAC"},
      {"undefined byte and NUL", std::string("a\x81z\0b", 5),
       "a\xEF\xBF\xBDz\xEF\xBF\xBD"
       "b"},
      {"other controls kept", "a\x01\x1f\x7f", "a\x01\x1f\x7f"},
      {"lone continuation byte", "\xA9", "\xC2\xA9"},
  };
  // Appending after "x," shows the writer only appends, and that the comma already in out does not
  // make the field quoted.
  for (const auto& c : kCases) {
    std::string out = "x,";
    appendCsvText(out, c.text);
    EXPECT_EQ("x," + c.field, out) << c.name;
  }
}

// Whatever the bytes, a field is valid UTF-8 without a NUL that a CSV
// reader takes as one field, guarded when it would start a formula.
TEST(NetworkCsvTest, AnyBytesGiveOneField) {
  // A fixed seed keeps the 20000 strings the same on every run.
  std::mt19937 random(5);
  // Quoting and formula characters, NUL, the undefined 0x81 and bytes that begin or break UTF-8
  // sequences.
  static const unsigned char kBytes[] = {
      'a',  '"',  ',',  '=',  '+',  '-',  '@',  '\t', '\r', '\n', 0x00, 0x7F,
      0x80, 0x81, 0xA0, 0xBF, 0xC2, 0xE2, 0xED, 0xEF, 0xF0, 0xF5, 0xFF};
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    const int length = 1 + static_cast<int>(random() % 10);
    for (int i = 0; i < length; ++i) {
      text.push_back(static_cast<char>(kBytes[random() % sizeof kBytes]));
    }
    std::string field;
    appendCsvText(field, text);
    // ASCII bytes step by one; any other byte must begin a sequence utf8SequenceAt accepts, a
    // length of 0 meaning invalid.
    for (std::size_t i = 0; i < field.size();) {
      char32_t ignored;
      const auto c = static_cast<unsigned char>(field[i]);
      ASSERT_NE(0, c) << "round " << round;
      const std::size_t length =
          c < 0x80 ? 1 : utf8SequenceAt(field, i, ignored);
      ASSERT_NE(0u, length) << "round " << round << ": invalid UTF-8";
      i += length;
    }
    // Parsed back with a second field after it, the field must stay one value: a comma, quote or
    // line break left unquoted would split the row or the fields.
    const std::vector<std::vector<std::string>> rows =
        csvRecords(field + ",end\r\n");
    ASSERT_EQ(1u, rows.size()) << "round " << round << ": " << field;
    ASSERT_EQ(2u, rows[0].size()) << "round " << round << ": " << field;
    EXPECT_EQ("end", rows[0][1]) << "round " << round;
    // csvRecords gives the value without its quotes, so the guarded field for a leading carriage
    // return still starts with the apostrophe.
    const bool formula =
        std::string_view("=+-@\t\r").find(text[0]) != std::string_view::npos;
    EXPECT_EQ(formula, rows[0][0].starts_with("'")) << "round " << round;
  }
}

TEST(NetworkCsvTest, SmallTable) {
  MemoryFileSystem files;
  NetworkCsvWriter csv(files, "out.csv");
  ASSERT_TRUE(csv.begin().isOk());
  struct Row {
    AccessPointRecord record;
    const char* maker;
    const char* date;
  };
  // A time of 25:00 gives an empty FirstSeen in the expected row.
  AccessPointRecord badTime =
      mapRecordWith("N 40.5", "W 75.5", "t ", "BSS", 0x0001, 12, "00000001");
  badTime.firstSeen = "25:00:00 (GMT)";
  // Flags above 0xFFFF print all five hex digits, "12345".
  AccessPointRecord oddFlags =
      mapRecordWith("N 40.5", "W 75.5", "f ", "BSS", 0x0001, 3, "");
  oddFlags.flags = 0x12345;
  // Sets every later column: last seen one hour (3600 s) after first, 17:05:01 to 18:05:01, 12
  // sightings, RSSI -61.
  AccessPointRecord transition =
      mapRecordWith("N 40.1234567", "W 75.1234567", "linksys ", "BSS", 0x0011,
                    30, "00000842");
  transition.security = Security::kWpa2Wpa3;
  transition.lastSeenTime = UtcTime{1087146301 + 3600};
  transition.sightingCount = 12;
  transition.rssi = -61;
  // The copy drops RSSI and last seen, so those columns are empty and PositionRule reads
  // estimated.
  AccessPointRecord estimated = transition;
  estimated.positionEstimated = true;
  estimated.rssi.reset();
  estimated.lastSeenTime.reset();
  // Per the expected text: coordinates 360 and 720, and 0 and 0, leave both coordinate columns and
  // PositionRule empty; the lone-space SSID gives an empty SSID; "=1+2" and "-Evil" get
  // apostrophes; the date 2004-02-30 leaves FirstSeen empty; a channel mask of "zz" gives no
  // channels.
  const Row kRows[] = {
      {transition, "Linksys, Inc.", "2004-06-13"},
      {mapRecordWith("N 360.0000000", "E 720.0000000", "nofix ", "BSS", 0x0001,
                     4, "zz"),
       "", "2004-06-13"},
      {mapRecordWith("S 33.8688", "E 151.2093", " ", "ad-hoc", 0x0012, 0, ""),
       "", ""},
      {mapRecordWith("N 0.0000000", "E 0.0000000", "=1+2 ", "BSS", 0x0431, 7,
                     "0000000000000002"),
       "-Evil", "2004-06-14"},
      {badTime, "", "2004-06-14"},
      {oddFlags, "", "2004-02-30"},
      {estimated, "", "2004-06-13"},
  };
  for (const Row& row : kRows) {
    ASSERT_TRUE(
        csv.add(dated(row.record, row.date), row.maker, row.date).isOk());
  }
  ASSERT_TRUE(csv.finish().isOk());
  EXPECT_EQ(7, csv.rowsWritten());
  // Every line, the header included, ends in CR LF; the maker holding a comma is quoted.
  EXPECT_EQ(
      "MAC,SSID,Maker,Type,Encrypted,FirstSeen,Latitude,Longitude,SNR,Flags,"
      "Channels,Security,LastSeen,Sightings,RSSI,PositionRule\r\n"
      "00:06:25:a1:b2:c3,linksys,\"Linksys, Inc.\",BSS,yes,"
      "2004-06-13T17:05:01Z,40.1234567,-75.1234567,30,0011,1 6 11,"
      "WPA2/WPA3,2004-06-13T18:05:01Z,12,-61,strongest\r\n"
      "00:06:25:a1:b2:c3,nofix,,BSS,no,2004-06-13T17:05:01Z,,,4,0001,,Open,"
      ",0,,\r\n"
      "00:06:25:a1:b2:c3,,,ad-hoc,yes,,-33.8688,151.2093,0,0012,,Encrypted,"
      ",0,,strongest\r\n"
      "00:06:25:a1:b2:c3,'=1+2,'-Evil,BSS,yes,2004-06-14T17:05:01Z,,,7,0431,"
      "1,Encrypted,,0,,\r\n"
      "00:06:25:a1:b2:c3,t,,BSS,no,,40.5,-75.5,12,0001,0,Open,,0,,"
      "strongest\r\n"
      "00:06:25:a1:b2:c3,f,,BSS,no,,40.5,-75.5,3,12345,,Open,,0,,"
      "strongest\r\n"
      "00:06:25:a1:b2:c3,linksys,,BSS,yes,2004-06-13T17:05:01Z,40.1234567,"
      "-75.1234567,30,0011,1 6 11,WPA2/WPA3,,12,,estimated\r\n",
      files.content("out.csv"));
}

// A failure names the file and sticks; nothing stays open.
TEST(NetworkCsvTest, WriteErrorsAreReturned) {
  enum class Fault { kCreate, kWrite, kLateWrite, kClose };
  const struct {
    const char* name;
    Fault fault;
  } kCases[] = {
      {"cannot be created", Fault::kCreate},
      {"the first flush fails", Fault::kWrite},
      {"a later flush fails", Fault::kLateWrite},
      {"close fails", Fault::kClose},
  };
  const AccessPointRecord row =
      mapRecordWith("N 40.5", "W 75.5", "name ", "BSS", 0x0011, 30, "00000040");
  // A fresh file system per case, so each fault is the only one.
  for (const auto& c : kCases) {
    MemoryFileSystem files;
    switch (c.fault) {
      case Fault::kCreate:
        files.failCreate("t.csv");
        break;
      case Fault::kWrite:
        files.failWritesAfter("t.csv", 0);
        break;
      case Fault::kLateWrite:
        // Fails only after three flushes' worth of bytes, so earlier flushes succeed; the loop
        // stops at the first failure.
        files.failWritesAfter("t.csv", 3 * BufferedFile::kFlushSize);
        break;
      case Fault::kClose:
        files.failClose("t.csv");
        break;
    }
    Status failure;
    {
      NetworkCsvWriter csv(files, "t.csv");
      failure = csv.begin();
      for (int i = 0; i < 20000 && failure.isOk(); ++i) {
        failure = csv.add(row, "Maker", "2004-06-13");
      }
      if (failure.isOk()) failure = csv.finish();
      // After the failure, finish and add return the very same status text.
      EXPECT_EQ(failure.toString(), csv.finish().toString()) << c.name;
      EXPECT_EQ(failure.toString(), csv.add(row, "", "").toString()) << c.name;
    }
    EXPECT_FALSE(failure.isOk()) << c.name;
    EXPECT_EQ("t.csv", failure.path()) << c.name;
    EXPECT_TRUE(files.openForWriting().empty()) << c.name;
  }
}

TEST(NetworkCsvTest, CallsOutOfOrderFail) {
  MemoryFileSystem files;
  NetworkCsvWriter early(files, "a.csv");
  // add before begin fails, and the failure sticks, so begin then fails too.
  EXPECT_FALSE(early.add(AccessPointRecord(), "", "").isOk());
  EXPECT_FALSE(early.begin().isOk()) << "the failure sticks";

  NetworkCsvWriter twice(files, "b.csv");
  ASSERT_TRUE(twice.begin().isOk());
  ASSERT_TRUE(twice.finish().isOk());
  // A second finish fails though the first succeeded.
  EXPECT_FALSE(twice.finish().isOk());
}

}  // namespace
}  // namespace quorvel
