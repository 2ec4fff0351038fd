/*
 * Checks the record text rules by table. The tables cover degree texts and their hemisphere
 * letter, and the date and time texts of moments across the whole year range. They also cover
 * which summary texts read as a real moment, and which positions are usable along with the texts
 * set for them.
 */
#include "record/record_texts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace quorvel {
namespace {

TEST(RecordTextsTest, DegreesAsTheTextExportWritesThem) {
  static const struct {
    double value;
    const char* text;
  } kCases[] = {
      {40.12447049, "N 40.1244705"},
      {-75.1234567, "S 75.1234567"},
      {0, "N 0.0000000"},
      {-0.0, "N 0.0000000"},
      {-1e-9, "N 0.0000000"},
      {-0.00000006, "S 0.0000001"},
      {180, "N 180.0000000"},
      {1e20, "N 100000000000000000000.0000000"},
  };
  // The -1e-9 and -0.00000006 rows show that the letter follows the rounded text; 1e20 shows fixed
  // notation with every integer digit.
  for (const auto& c : kCases) {
    EXPECT_EQ(c.text, degreesText(c.value, 'N', 'S')) << c.value;
  }
}

TEST(RecordTextsTest, DateAndTimeTextsOfAMoment) {
  static const struct {
    std::int64_t seconds;
    const char* date;
    const char* time;
    const char* iso;
  } kCases[] = {
      {0, "1970-01-01", "00:00:00 (GMT)", "1970-01-01T00:00:00Z"},
      {1086444207, "2004-06-05", "14:03:27 (GMT)", "2004-06-05T14:03:27Z"},
      {951782400, "2000-02-29", "00:00:00 (GMT)", "2000-02-29T00:00:00Z"},
      {4107542399, "2100-02-28", "23:59:59 (GMT)", "2100-02-28T23:59:59Z"},
      {253402300799, "9999-12-31", "23:59:59 (GMT)", "9999-12-31T23:59:59Z"},
      {-62135596800, "0001-01-01", "00:00:00 (GMT)", "0001-01-01T00:00:00Z"},
  };
  // Rows reach both ends of the default year range, negative seconds for year 1 included, plus the
  // leap day of 2000 and 2100-02-28 of a non-leap 2100.
  for (const auto& c : kCases) {
    AccessPointRecord record;
    record.firstSeenTime = UtcTime{c.seconds};
    makeTexts(record);
    EXPECT_EQ(c.date, record.date) << c.seconds;
    EXPECT_EQ(c.time, record.firstSeen) << c.seconds;
    std::string iso;
    EXPECT_TRUE(appendIsoTime(iso, record.firstSeenTime));
    EXPECT_EQ(c.iso, iso) << c.seconds;
  }
  // A record without a time must lose the texts it held before.
  AccessPointRecord none;
  none.date = "x";
  none.firstSeen = "y";
  makeTexts(none);
  EXPECT_EQ("", none.date);
  EXPECT_EQ("", none.firstSeen);
}

// The one reading of a date and time: a summary's texts, and the parts a
// reader took from its own.
TEST(RecordTextsTest, RealTimesOnly) {
  static const struct {
    const char* date;
    const char* time;
    std::optional<std::int64_t> seconds;
  } kCases[] = {
      {"2004-06-05", "14:03:27 (GMT)", 1086444207},
      {" 2004-06-05 ", "14:03:27", 1086444207},
      {"2000-02-29", "00:00:00", 951782400},
      {"1900-02-29", "00:00:00", std::nullopt},
      {"2004-02-30", "00:00:00", std::nullopt},
      {"2004-13-01", "00:00:00", std::nullopt},
      {"0000-01-01", "00:00:00", std::nullopt},
      {"2004-6-05", "00:00:00", std::nullopt},
      {"2004-06-05", "24:00:00", std::nullopt},
      {"2004-06-05", "23:59:60", std::nullopt},
      {"2004-06-05", "14:03:27 (EST)", std::nullopt},
      {"2004-06-05", "", std::nullopt},
      {"", "14:03:27", std::nullopt},
  };
  // Whether there is a result is asserted first, so the seconds are compared only when both sides
  // have one.
  for (const auto& c : kCases) {
    const std::optional<UtcTime> time = summaryTimeOf(c.date, c.time);
    ASSERT_EQ(c.seconds.has_value(), time.has_value())
        << c.date << " " << c.time;
    if (time) {
      EXPECT_EQ(*c.seconds, time->seconds) << c.date << " " << c.time;
    }
  }
  // With bounds 1980 to 2100, the seconds just outside fail and both ends pass.
  EXPECT_FALSE(utcTimeOf(1979, 12, 31, 23, 59, 59, 1980, 2100));
  EXPECT_TRUE(utcTimeOf(1980, 1, 1, 0, 0, 0, 1980, 2100));
  EXPECT_TRUE(utcTimeOf(2100, 12, 31, 23, 59, 59, 1980, 2100));
  EXPECT_FALSE(utcTimeOf(2101, 1, 1, 0, 0, 0, 1980, 2100));
}

// The position a map shows is the one the page's text reads as.
TEST(RecordTextsTest, UsablePositions) {
  const double inf = std::numeric_limits<double>::infinity();
  static const struct {
    double latitude, longitude;
    bool usable;
    const char* texts;
  } kCases[] = {
      {40.12447049, -75.5, true, "N 40.1244705 W 75.5000000"},
      {0, 0, false, "N 0.0000000 E 0.0000000"},
      {1e-9, -1e-9, false, "N 0.0000000 E 0.0000000"},
      {90, 180, true, "N 90.0000000 E 180.0000000"},
      {90.00000001, 0, true, "N 90.0000000 E 0.0000000"},
      {90.0000001, 1, false, "N 90.0000001 E 1.0000000"},
      {360, 720, false, "N 360.0000000 E 720.0000000"},
      {inf, 1, false, "N 0.0000000 E 0.0000000"},
  };
  // 90.00000001 is usable because its text reads as 90, while 90.0000001 is beyond 90; an infinite
  // latitude has no position and its texts fall back to 0 and 0.
  for (const auto& c : kCases) {
    const std::optional<Position> at = usablePosition(c.latitude, c.longitude);
    EXPECT_EQ(c.usable, at.has_value()) << c.texts;
    AccessPointRecord record;
    setPositionTexts(record, c.latitude, c.longitude);
    EXPECT_EQ(c.texts, record.latHemisphere + " " + record.latitude + " " +
                           record.longitude);
    // A usable position is the degrees rounded to seven decimals, the value its text reads as.
    if (at) {
      EXPECT_EQ(std::round(c.latitude * 1e7) / 1e7, at->latitude) << c.texts;
    }
  }
}

}  // namespace
}  // namespace quorvel
