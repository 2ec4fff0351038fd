#include "run/exclusions.h"

#include <gtest/gtest.h>

#include <cmath>

#include "survey_fixture.h"

namespace quorvel {
namespace {

AccessPointRecord at(std::string_view lat, std::string_view lon,
                     std::string_view ssid = "home ",
                     std::string_view mac = "00:06:25:a1:b2:c3") {
  AccessPointRecord record = testing::recordWith(lat, lon, ssid, "BSS", 0x0011);
  for (int i = 0; i < 6; ++i) {
    record.macOctets[i] = std::string(mac.substr(3 * i, 2));
  }
  parseSummaryValues(record);
  return record;
}

TEST(ExclusionsTest, GreatCircleOnTheMeanSphere) {
  // A quarter of the equator, and one degree of a meridian.
  EXPECT_NEAR(greatCircleMetres(0, 0, 0, 90),
              kEarthRadiusMetres * std::acos(-1.0) / 2, 1e-6);
  EXPECT_NEAR(greatCircleMetres(10, 20, 11, 20), 111195.08, 0.01);
  EXPECT_EQ(greatCircleMetres(47.5, -122.25, 47.5, -122.25), 0);
}

TEST(ExclusionsTest, RulesTakeTheRecordsTheyName) {
  // One degree of latitude is 111195.08 m: within, on the edge, beyond.
  static const struct {
    const char* name;
    const char* rules;
    AccessPointRecord record;
    bool excluded;
  } kCases[] = {
      {"within", "near 10,20,1000", at("N 10.005", "E 20.0"), true},
      {"edge included", "near 10,20,0", at("N 10.0", "E 20.0"), true},
      {"just beyond", "near 0,0,111195", at("N 1.0", "E 0.0"), false},
      {"signed degrees", "near -33.86,151.2,10", at("S 33.86", "E 151.2"),
       true},
      {"no position is near nothing", "near 0,0,100000000",
       at("N 0.0", "E 0.0"), false},
      {"ssid without the reader's space", "ssid home", at("N 1", "E 1"), true},
      {"ssid exact bytes", "ssid Home", at("N 1", "E 1"), false},
      {"ssid with spaces kept", "ssid  home", at("N 1", "E 1", " home "), true},
      {"bssid either case", "bssid 00:06:25:A1:B2:C3", at("N 1", "E 1"), true},
      {"bssid other", "bssid 00:06:25:a1:b2:c4", at("N 1", "E 1"), false},
      {"comments and empty lines", "# near 1,1,1\n\n  \nssid x\n",
       at("N 1", "E 1"), false},
  };
  for (const auto& c : kCases) {
    Exclusions rules;
    InputStream stream = InputStream::fromText(c.rules);
    ASSERT_TRUE(rules.addFrom(stream, "rules").isOk()) << c.name;
    EXPECT_EQ(rules.excludes(c.record), c.excluded) << c.name;
  }
}

TEST(ExclusionsTest, RefusesRulesItCannotRead) {
  static const struct {
    const char* rules;
    const char* status;
  } kCases[] = {
      {"near 1,2", "rules:1: \"1,2\" is not LAT,LON,METRES in decimal numbers"},
      {"\nnear 91,0,5",
       "rules:2: \"91,0,5\" is not a place on the earth and "
       "a distance of at least 0"},
      {"near 1,2,-1",
       "rules:1: \"1,2,-1\" is not a place on the earth and a "
       "distance of at least 0"},
      {"near 1e2,0,5",
       "rules:1: \"1e2,0,5\" is not LAT,LON,METRES in decimal numbers"},
      {"bssid 00:06:25",
       "rules:1: \"00:06:25\" is not a MAC address of six "
       "octets"},
      {"home 1", "rules:1: \"home\" is not a rule (near, ssid, bssid)"},
  };
  for (const auto& c : kCases) {
    Exclusions rules;
    InputStream stream = InputStream::fromText(c.rules);
    EXPECT_EQ(rules.addFrom(stream, "rules").toString(), c.status) << c.rules;
  }
}

}  // namespace
}  // namespace quorvel
