/*
 * Tests the point helpers through their outputs: positions read by parseSummaryValues and written
 * by appendDegrees, the reading of degrees checked against from_chars, degree text, channel lists
 * from the hex mask with the channel-number fallback, kind and signal style, shown names, and ISO
 * times built from date and time texts. Each test runs a table of named cases in a loop and adds
 * the case name to any failure message.
 */
#include "maps/map_point.h"

#include <gtest/gtest.h>

#include <charconv>
#include <random>

#include "input/summary_reader.h"

namespace quorvel {
namespace {

// The latitude's hemisphere letter is its own field, while the longitude text carries its letter
// in front of the degrees, as in "W 75.1".
AccessPointRecord at(std::string hemisphere, std::string latitude,
                     std::string longitude) {
  AccessPointRecord record;
  record.latHemisphere = std::move(hemisphere);
  record.latitude = std::move(latitude);
  record.longitude = std::move(longitude);
  return record;
}

// "lat,lon" as the maps write them, or "none".
std::string positionText(const AccessPointRecord& record) {
  // Works on a copy, because parseSummaryValues fills fields of the record it is given.
  AccessPointRecord read = record;
  parseSummaryValues(read);
  const std::optional<Position>& position = read.position;
  if (!position) return "none";
  std::string text;
  appendDegrees(text, position->latitude);
  text.push_back(',');
  appendDegrees(text, position->longitude);
  return text;
}

TEST(MapPointTest, Positions) {
  // A position of 0,0 with any letters, and 360,720, both mean no fix. Going past 90 or 180 by
  // even 1e-7 is out of range. Only plain unsigned decimals with one optional point are read, so
  // signs, exponents, nan, inf, commas, a lone point and trailing text give no position. Extra
  // decimals round, so E 0.00000004 and S 0.00000001 both print 0.
  static const struct {
    const char* name;
    AccessPointRecord record;
    const char* expected;
  } kCases[] = {
      {"north west", at("N", "40.1234567", "W 75.1234567"),
       "40.1234567,-75.1234567"},
      {"south east", at("S", "33.8688000", "E 151.2093000"),
       "-33.8688,151.2093"},
      {"lower-case letters", at("s", "1.5", "e 2.5"), "-1.5,2.5"},
      {"spaces around", at("N", " 40.5 ", " W  75.5 "), "40.5,-75.5"},
      {"no decimals", at("N", "40", "W 75"), "40,-75"},
      {"more than 7 decimals rounded", at("N", "40.123456789", "E 0.00000004"),
       "40.1234568,0"},
      {"south rounding to zero", at("S", "0.00000001", "E 10"), "0,10"},
      {"equator", at("N", "0.0000000", "E 10.0"), "0,10"},
      {"greenwich", at("S", "10.0", "W 0.0000000"), "-10,0"},
      {"limits", at("S", "90.0", "W 180.0"), "-90,-180"},
      {"0,0 is no fix", at("N", "0.0000000", "E 0.0000000"), "none"},
      {"0,0 with signs", at("S", "0.0", "W 0"), "none"},
      {"exporter's no fix", at("N", "360.0000000", "E 720.0000000"), "none"},
      {"latitude out of range", at("N", "90.0000001", "E 10"), "none"},
      {"longitude out of range", at("N", "10", "W 180.0000001"), "none"},
      {"empty", at("", "", ""), "none"},
      {"no hemisphere", at("40.1234567", "", "W 75.1"), "none"},
      {"longitude without letter", at("N", "40.1", "75.1"), "none"},
      {"longitude letter on latitude", at("E", "40.1", "W 75.1"), "none"},
      {"latitude letter on longitude", at("N", "40.1", "N 75.1"), "none"},
      {"two-letter hemisphere", at("NO", "40.1", "W 75.1"), "none"},
      {"sign", at("N", "-40.1", "W 75.1"), "none"},
      {"exponent", at("N", "4e1", "W 75.1"), "none"},
      {"nan", at("N", "nan", "W 75.1"), "none"},
      {"inf", at("N", "inf", "W 75.1"), "none"},
      {"comma", at("N", "40,1", "W 75.1"), "none"},
      {"two points", at("N", "40.1.2", "W 75.1"), "none"},
      {"only a point", at("N", ".", "W 75.1"), "none"},
      {"trailing text", at("N", "40.1x", "W 75.1"), "none"},
      {"huge number", at("N", std::string(400, '9'), "W 75.1"), "none"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.expected, positionText(c.record)) << c.name;
  }
}

// The quick reading of short texts gives the double from_chars gives.
TEST(MapPointTest, DegreesAreTheNearestDouble) {
  // The fixed seed makes every run check the same 100000 texts.
  std::mt19937 random(11);
  for (int round = 0; round < 100000; ++round) {
    std::string text;
    const int digits = 1 + static_cast<int>(random() % 18);
    // The point's index runs from 0 to digits. Index 0 gives a text that starts with '.', and
    // index digits is never reached inside the loop, so that text has no point at all.
    const int point = static_cast<int>(random() % (digits + 1));
    for (int i = 0; i < digits; ++i) {
      if (i == point) text.push_back('.');
      text.push_back(static_cast<char>('0' + random() % 10));
    }
    double expected = 0;
    std::from_chars(text.data(), text.data() + text.size(), expected,
                    std::chars_format::fixed);
    // The "S" hemisphere, with letters N and S, negates the value, so the read must equal
    // -expected exactly; for an all-zero text, -0.0 compares equal to 0.
    std::optional<double> read = signedDegrees("S", text, 'N', 'S');
    ASSERT_TRUE(read.has_value()) << text;
    ASSERT_EQ(-expected, *read) << text;
  }
}

// -0.0 and -0.00000004 round to 0 units and print without a sign; 179.99999999 rounds up to
// 1800000000 units, a whole 180 with no fraction.
TEST(MapPointTest, DegreesText) {
  static const struct {
    double degrees;
    const char* expected;
  } kCases[] = {
      {-75.1234567, "-75.1234567"},
      {40.5, "40.5"},
      {0, "0"},
      {-0.0, "0"},
      {-0.00000004, "0"},
      {1e-5, "0.00001"},
      {179.99999999, "180"},
      {-1e-7, "-0.0000001"},
      {12, "12"},
  };
  for (const auto& c : kCases) {
    std::string text;
    appendDegrees(text, c.degrees);
    EXPECT_EQ(c.expected, text) << c.degrees;
  }
}

// The hex text is read into channelMask with bit n for channel n, so 0x842 holds bits 1, 6 and 11.
// Leading zeros past 16 digits are accepted, but a seventeenth significant digit, a 0x prefix or a
// non-hex digit leaves the mask empty.
TEST(MapPointTest, Channels) {
  static const struct {
    const char* name;
    const char* bits;
    const char* expected;
  } kCases[] = {
      {"one channel", "00000040", "6"},
      {"three channels", "00000842", "1, 6, 11"},
      {"upper-case hex", "00004802", "1, 11, 14"},
      {"lower-case hex", "0000c000", "14, 15"},
      {"bit 0", "1", "0"},
      {"top bit of 64", "8000000000000000", "63"},
      {"leading zeros beyond 64 bits", "0000000000000000000040", "6"},
      {"more than 64 bits", "10000000000000000", ""},
      {"none heard", "00000000", ""},
      {"empty", "", ""},
      {"spaces around", " 40 ", "6"},
      {"not hex", "00g0", ""},
      {"prefix", "0x40", ""},
  };
  for (const auto& c : kCases) {
    AccessPointRecord record;
    record.channelBits = c.bits;
    parseSummaryValues(record);
    EXPECT_EQ(c.expected, channelList(record.channelMask)) << c.name;
  }
}

TEST(MapPointTest, ChannelsOfARecord) {
  // The mask wins; a channel number stands in only for a mask that names
  // none, as a 5 GHz channel of a WiGLE file has.
  static const struct {
    const char* name;
    const char* bits;
    const char* channel;
    const char* expected;
  } kCases[] = {
      {"mask and number", "00000040", "6", "6"},
      {"mask that names another", "00000842", "149", "1, 6, 11"},
      {"5 GHz, no bit", "00000000", "149", "149"},
      {"6 GHz, no mask", "", "233", "233"},
      {"neither", "00000000", "", ""},
      {"channel 0", "00000000", "0", ""},
      {"not a number", "00000000", "6a", ""},
      {"too long", "00000000", "123456", ""},
  };
  // As the cases show, channel 0, a text that is not a number, or six digits give no number to
  // fall back on.
  for (const auto& c : kCases) {
    AccessPointRecord record;
    record.channelBits = c.bits;
    record.lastChannel = c.channel;
    parseSummaryValues(record);
    char text[kChannelListSize];
    EXPECT_EQ(c.expected, std::string(text, writeChannels(text, record)))
        << c.name;
  }
}

TEST(MapPointTest, KindAndStyle) {
  // Flag 0x0010 is the privacy bit: 0x0431 has it and 0x0401 does not. Ad-hoc is decided by a
  // lower-case 'a' as the first letter of the type alone, and it wins over the privacy bit.
  static const struct {
    const char* name;
    const char* type;
    std::int32_t flags;
    PointKind kind;
  } kKinds[] = {
      {"open infrastructure", "BSS", 0x0001, PointKind::kOpen},
      {"encrypted infrastructure", "BSS", 0x0011, PointKind::kEncrypted},
      {"privacy bit among others", "BSS", 0x0431, PointKind::kEncrypted},
      {"short slot, no privacy", "BSS", 0x0401, PointKind::kOpen},
      {"ad-hoc before encryption", "ad-hoc", 0x0012, PointKind::kAdHoc},
      {"ad-hoc by the first letter only", "a", 0x0002, PointKind::kAdHoc},
      {"upper-case A is not ad-hoc", "Ad-hoc", 0x0002, PointKind::kOpen},
      {"no type", "", 0x0010, PointKind::kEncrypted},
  };
  for (const auto& c : kKinds) {
    AccessPointRecord record;
    record.networkType = c.type;
    parseSummaryValues(record);
    // The flags are set after parseSummaryValues, so the case's value is the one kindOf reads.
    record.flags = c.flags;
    EXPECT_EQ(c.kind, kindOf(record)) << c.name;
  }
  EXPECT_EQ("Encrypted", kindName(PointKind::kEncrypted));
  EXPECT_EQ("Open", kindName(PointKind::kOpen));
  EXPECT_EQ("Ad-hoc", kindName(PointKind::kAdHoc));

  // The two sets have different thresholds: snr 5 is red when encrypted but orange when open.
  // Above that, the bands are 6 to 9 orange, 10 to 14 yellow, 15 to 19 light green and 20 upward
  // green, and a negative snr is still red.
  static const struct {
    std::int32_t snr;
    const char* encrypted;
    const char* open;
  } kStyles[] = {
      {-3, "wred", "red"},         {4, "wred", "red"},
      {5, "wred", "orange"},       {6, "worange", "orange"},
      {9, "worange", "orange"},    {10, "wyellow", "yellow"},
      {14, "wyellow", "yellow"},   {15, "wltgreen", "ltgreen"},
      {19, "wltgreen", "ltgreen"}, {20, "wgreen", "green"},
      {99, "wgreen", "green"},
  };
  for (const auto& c : kStyles) {
    EXPECT_EQ(c.encrypted, signalStyle(c.snr, true)) << c.snr;
    EXPECT_EQ(c.open, signalStyle(c.snr, false)) << c.snr;
  }
}

// ssidName drops exactly one trailing space, so "x  " keeps "x "; displayName shows "(hidden)"
// only for a result that is empty or all spaces.
TEST(MapPointTest, Names) {
  static const struct {
    const char* name;
    const char* ssid;  // as the record holds it
    const char* ssidOf;
    const char* shown;
  } kCases[] = {
      {"name", "linksys ", "linksys", "linksys"},
      {"spaces inside kept", "home network ", "home network", "home network"},
      {"hidden", " ", "", "(hidden)"},
      {"empty", "", "", "(hidden)"},
      {"blank", "    ", "   ", "(hidden)"},
      {"one trailing space only", "x  ", "x ", "x "},
      {"no trailing space", "x", "x", "x"},
  };
  for (const auto& c : kCases) {
    AccessPointRecord record;
    record.ssid = c.ssid;
    EXPECT_EQ(c.ssidOf, record.ssidName()) << c.name;
    EXPECT_EQ(c.shown, displayName(record.ssidName())) << c.name;
  }
}

// The time text may end in " (GMT)" or have no zone. Another zone, a short or signed field, hour
// 24, minute or second 60, an impossible date (including 29 February of 1900), year 0, or a date
// with extra text all give no time.
TEST(MapPointTest, IsoTime) {
  static const struct {
    const char* name;
    const char* date;
    const char* time;
    const char* expected;  // empty: no time
  } kCases[] = {
      {"survey texts", "2004-06-13", "17:05:01 (GMT)", "2004-06-13T17:05:01Z"},
      {"time without zone", "2004-06-13", "00:00:00", "2004-06-13T00:00:00Z"},
      {"end of a day", "2004-12-31", "23:59:59 (GMT)", "2004-12-31T23:59:59Z"},
      {"leap day", "2004-02-29", "12:00:00 (GMT)", "2004-02-29T12:00:00Z"},
      {"2000 is a leap year", "2000-02-29", "12:00:00", "2000-02-29T12:00:00Z"},
      {"no date yet", "", "17:05:01 (GMT)", ""},
      {"1900 is not", "1900-02-29", "12:00:00", ""},
      {"no such day", "2004-06-31", "12:00:00", ""},
      {"month 13", "2004-13-01", "12:00:00", ""},
      {"day 0", "2004-06-00", "12:00:00", ""},
      {"year 0", "0000-06-01", "12:00:00", ""},
      {"date words", "June 13", "12:00:00", ""},
      {"date with more", "2004-06-13x", "12:00:00", ""},
      {"hour 24", "2004-06-13", "24:00:00 (GMT)", ""},
      {"minute 60", "2004-06-13", "12:60:00 (GMT)", ""},
      {"second 60", "2004-06-13", "12:00:60 (GMT)", ""},
      {"other zone", "2004-06-13", "12:00:00 (PST)", ""},
      {"short time", "2004-06-13", "1:05:01 (GMT)", ""},
      {"no time", "2004-06-13", "", ""},
      {"signs", "2004-06-13", "+1:05:01", ""},
  };
  for (const auto& c : kCases) {
    // out starts as "x", so each case proves that appendIsoTime appends after existing text and
    // appends nothing when it returns false.
    std::string out = "x";
    EXPECT_EQ(*c.expected != '\0',
              appendIsoTime(out, summaryTimeOf(c.date, c.time)))
        << c.name;
    EXPECT_EQ(std::string("x") + c.expected, out) << c.name;
  }
}

}  // namespace
}  // namespace quorvel
