/*
 * Tests the exclusion rules through their public calls: the great-circle distance, each kind of
 * rule read from a rules text, sets and filters holding thousands of SSIDs and MACs, and the place
 * grid checked against a plain loop over every place. Records are built by `at`, which fills the
 * summary fields and parses them as the readers would, and `atDegrees`, which rounds a position to
 * seven decimals. Failures are counted in full, but only the first five are reported.
 */
#include "run/exclusions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>
#include <random>
#include <vector>

#include "input/field_reader.h"
#include "maps/map_point.h"
#include "survey_fixture.h"

namespace quorvel {
namespace {

AccessPointRecord at(std::string_view lat, std::string_view lon,
                     std::string_view ssid = "home ",
                     std::string_view mac = "00:06:25:a1:b2:c3") {
  // The SSID defaults to "home " with the trailing space the readers keep, so the rule "ssid home"
  // matches it only if that space is dropped.
  AccessPointRecord record = testing::recordWith(lat, lon, ssid, "BSS", 0x0011);
  for (int i = 0; i < 6; ++i) {
    // Octet i starts at character 3 * i, since each is two hex digits and a separator: octet 2 of
    // "00:06:25:a1:b2:c3" is "25".
    record.macOctets[i] = std::string(mac.substr(3 * i, 2));
  }
  parseSummaryValues(record);
  return record;
}

TEST(ExclusionsTest, GreatCircleOnTheMeanSphere) {
  // A quarter of the equator, and one degree of a meridian.
  EXPECT_NEAR(greatCircleMetres(0, 0, 0, 90),
              kEarthRadiusMetres * std::acos(-1.0) / 2, 1e-6);
  // R times pi / 180 with R = 6371008.8 m gives 111195.08 m for one degree of a meridian.
  EXPECT_NEAR(greatCircleMetres(10, 20, 11, 20), 111195.08, 0.01);
  EXPECT_EQ(greatCircleMetres(47.5, -122.25, 47.5, -122.25), 0);
}

// Each case gets fresh rules, so one case's rules never reach another's record.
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

// The SSIDs and MACs are looked up in sets behind filters that grow with
// them: of thousands of rules, each takes its record, and a record whose
// SSID or MAC is in none passes.
TEST(ExclusionsTest, EveryRuleOfManyTakesItsRecord) {
  Exclusions rules;
  std::string text;
  constexpr int kRules = 5000;
  char mac[24];
  for (int i = 0; i < kRules; ++i) {
    std::snprintf(mac, sizeof mac, "02:5E:00:00:%02X:%02X", i >> 8, i & 0xFF);
    text +=
        "bssid " + std::string(mac) + "\nssid net " + std::to_string(i) + "\n";
  }
  InputStream stream = InputStream::fromText(text);
  // Ten thousand rules grow each filter many times over, so keys added before a regrowth must
  // still be found afterwards.
  ASSERT_TRUE(rules.addFrom(stream, "rules").isOk());
  int wrong = 0;
  // The second half of i has no rule, so these records must pass unless the filter and the set
  // both say yes.
  for (int i = 0; i < 2 * kRules; ++i) {
    const bool ruled = i < kRules;
    std::snprintf(mac, sizeof mac, "02:5e:00:00:%02x:%02x", i >> 8, i & 0xFF);
    // The SSID "other " is in no rule, so only the MAC can take this record.
    const AccessPointRecord byMac = at("N 1", "E 1", "other ", mac);
    const AccessPointRecord bySsid =
        at("N 1", "E 1", "net " + std::to_string(i) + " ", "00:00:00:00:00:01");
    if (rules.excludes(byMac) != ruled && ++wrong <= 5) {
      ADD_FAILURE() << mac;
    }
    if (rules.excludes(bySsid) != ruled && ++wrong <= 5) {
      ADD_FAILURE() << bySsid.ssid;
    }
  }
  EXPECT_EQ(0, wrong);
}

// A position as a record holds it, to 7 decimals.
AccessPointRecord atDegrees(double latitude, double longitude) {
  char lat[32];
  char lon[32];
  std::snprintf(lat, sizeof lat, "%c %.7f", latitude < 0 ? 'S' : 'N',
                std::fabs(latitude));
  std::snprintf(lon, sizeof lon, "%c %.7f", longitude < 0 ? 'W' : 'E',
                std::fabs(longitude));
  return at(lat, lon);
}

// The places are looked up through a grid: it must take exactly what
// checking every place would.  Places of every size, many at corners of
// the grid's cells, by the antimeridian and by the poles; points around
// each (on the edge too, as far as 7 decimals allow) and anywhere.
TEST(ExclusionsTest, PlacesTakeWhatCheckingEachWould) {
  std::mt19937 random(25);
  const auto uniform = [&](double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random);
  };
  struct Place {
    double latitude, longitude, metres;
  };
  // A few places reach thousands of kilometres, past the poles.
  constexpr double kMetres[] = {0, 1, 80, 600, 2500, 9000, 60000};
  std::vector<Place> places;
  Exclusions rules;
  for (int i = 0; i < 300; ++i) {
    double latitude = uniform(-90, 90);
    double longitude = uniform(-180, 180);
    // Every third place sits exactly on a corner of the 1/32-degree cells.
    if (i % 3 == 0) {  // a corner of the cells
      latitude = std::round(latitude * 32) / 32;
      longitude = std::round(longitude * 32) / 32;
    }
    // Every fifth place hugs the antimeridian from one side or the other, and every seventh hugs a
    // pole, so boxes wrap and wide places are exercised.
    if (i % 5 == 0) longitude = i % 10 == 0 ? 179.9995 : -180;
    if (i % 7 == 0) latitude = i % 14 == 0 ? 89.9993 : -89.98;
    char text[96];
    std::snprintf(text, sizeof text, "%.7f,%.7f,%.1f", latitude, longitude,
                  i % 50 == 49 ? 2.5e6 : kMetres[i % 7]);
    ASSERT_TRUE(rules.addNear(text).isOk()) << text;
    // As the rule reads them.
    const std::string_view rule = text;
    const std::size_t first = rule.find(',');
    const std::size_t second = rule.find(',', first + 1);
    Place place{};
    ASSERT_TRUE(parseDecimal(rule.substr(0, first), &place.latitude));
    ASSERT_TRUE(parseDecimal(rule.substr(first + 1, second - first - 1),
                             &place.longitude));
    ASSERT_TRUE(parseDecimal(rule.substr(second + 1), &place.metres));
    places.push_back(place);
  }
  std::vector<AccessPointRecord> records;
  // Factors just under and over 1 put points on both sides of each edge, though rounding to seven
  // decimals may move them across it.
  constexpr double kReach[] = {0, 0.5, 0.999999, 1, 1.000001, 1.5, 3};
  for (const Place& place : places) {
    for (double reach : kReach) {
      // The point `reach` times the place's distance away, on a bearing.
      const double angle =
          std::max(place.metres * reach, 0.01) / kEarthRadiusMetres;
      const double bearing = uniform(0, 2 * std::numbers::pi);
      const double phi = place.latitude * std::numbers::pi / 180;
      const double lat =
          std::asin(std::sin(phi) * std::cos(angle) +
                    std::cos(phi) * std::sin(angle) * std::cos(bearing));
      double lon =
          place.longitude * std::numbers::pi / 180 +
          std::atan2(std::sin(bearing) * std::sin(angle) * std::cos(phi),
                     std::cos(angle) - std::sin(phi) * std::sin(lat));
      // Wraps the longitude into [-pi, pi] after the bearing has carried it past the antimeridian.
      lon = std::remainder(lon, 2 * std::numbers::pi);
      records.push_back(atDegrees(lat * 180 / std::numbers::pi,
                                  lon * 180 / std::numbers::pi));
    }
  }
  for (int i = 0; i < 2000; ++i) {
    // A further 2000 uniform points; with 300 places × 7 reaches, that makes 4100 records.
    records.push_back(atDegrees(uniform(-90, 90), uniform(-180, 180)));
  }
  int taken = 0;
  int wrong = 0;
  for (const AccessPointRecord& record : records) {
    // The reference check reads the same parsed position the rules see, so both sides start from
    // identical input.
    const std::optional<Position>& position = record.position;
    bool near = false;
    for (const Place& place : places) {
      near = near || (position &&
                      greatCircleMetres(place.latitude, place.longitude,
                                        position->latitude,
                                        position->longitude) <= place.metres);
    }
    taken += near;
    if (rules.excludes(record) != near && ++wrong <= 5) {
      ADD_FAILURE() << record.latHemisphere << " " << record.latitude << ", "
                    << record.longitude << ": near a place " << near;
    }
  }
  EXPECT_EQ(0, wrong);
  // The points tell both ways.
  EXPECT_GT(taken, 1000);
  EXPECT_LT(taken, static_cast<int>(records.size()) - 1000);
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
