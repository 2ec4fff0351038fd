/*
 * Checks the Vistumbler reader against .vs1 text built by the vs1 helpers. The first test reads
 * each case through VistumblerSurvey and compares one network's filled AccessPointRecord with an
 * Expected: its defaults, edited by that case's lambda. Smaller tests check the security and
 * percent tables. The sightings test goes through openRecordSource, both for a plain .vs1 and for
 * zip archives. The last test checks that another program's commented text yields no records.
 */
#include "input/vistumbler_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "memory_file_system.h"
#include "record/record_texts.h"
#include "vistumbler_text.h"
#include "zip_text.h"

namespace quorvel::testing {
namespace {

// Two fixes a second apart near Philadelphia, one without a fix, and one
// of an older file's kind.
std::string gpsRows() {
  // Coordinates are degrees then minutes, so "N 4000.6000" is 40 + 0.6/60 = 40.01 and "S
  // 3352.2000" is -(33 + 52.2/60) = -33.87. Row 3's zero coordinates count as no fix, and row 4
  // falls on the next day.
  return vs1Header() +
         vs1Gps(1, "N 4000.0000", "W 07500.0000", "2024-05-01",
                "17:05:01.250") +
         vs1Gps(2, "N 4000.6000", "W 07530.0000", "2024-05-01",
                "17:05:02.900") +
         vs1Gps(3, "N 0000.0000", "E 0000.0000", "2024-05-01", "17:05:03.100") +
         vs1Gps(4, "S 3352.2000", "E 15112.6000", "2024-05-02", "08:00:00") +
         vs1AccessPointHeader();
}

// The defaults describe one WPA2 network on channel 6 (2437 MHz) with no signal, position or times
// and no unreadable rows. Each case changes only what differs.
struct Expected {
  std::size_t networks = 1;
  std::string ssid;  // of the first network, with its trailing space
  std::uint64_t mac = 0;
  std::int32_t channel = 6;
  std::int32_t frequency = 2437;
  std::optional<std::int32_t> rssi;
  std::optional<Position> position;
  std::string firstSeen;  // ISO, empty for none
  std::string lastSeen;
  Security security = Security::kWpa2;
  bool adHoc = false;
  std::int64_t unreadable = 0;
  std::int64_t firstUnreadableLine = 0;
};

std::string iso(const std::optional<UtcTime>& time) {
  std::string out;
  appendIsoTime(out, time);
  return out;
}

TEST(VistumblerReaderTest, ReadsRowsOfEveryLayout) {
  const std::string head = gpsRows();
  // The first malformed row of the last case sits right after head, so its reported line must
  // equal this.
  const std::int64_t firstRowLine = 13;  // the first line after head
  static const struct {
    const char* name;
    std::string text;
    // Fills in the case's expectations over the Expected defaults.
    void (*want)(Expected&);
  } kCases[] = {
      {"the strongest entry gives signal and position, times span the "
       "history",
       head + vs1AccessPoint("home", "00:11:22:33:44:55",
                             "1,70,-60\\2,80,-50\\4,10,-90"),
       [](Expected& e) {
         // Entries are GPS id, percent, dBm. The strongest, -50, names GPS 2, which gives 40.01,
         // -75.5. The times run from GPS 1 (17:05:01, with the .250 dropped) to GPS 4 on the next
         // day.
         e.ssid = "home ";
         e.mac = 0x001122334455;
         e.rssi = -50;
         e.position = Position{40.01, -75.5};
         e.firstSeen = "2024-05-01T17:05:01Z";
         e.lastSeen = "2024-05-02T08:00:00Z";
       }},
      {"a | in the SSID: everything before the last 14 fields",
       head + vs1AccessPoint("a|b|c", "00:11:22:33:44:55", "1,70,-60"),
       [](Expected& e) {
         // The fields are taken from the end, so the pipes stay in the SSID. The one entry at GPS
         // 1 gives both times.
         e.ssid = "a|b|c ";
         e.mac = 0x001122334455;
         e.rssi = -60;
         e.position = Position{40, -75};
         e.firstSeen = "2024-05-01T17:05:01Z";
         e.lastSeen = "2024-05-01T17:05:01Z";
       }},
      {"no fix at the strongest entry: the strongest with one places it",
       head + vs1AccessPoint("x", "00:11:22:33:44:55",
                             "3,90,-40\\1,50,-70\\4,40,-75", "36",
                             "WPA3-Personal", "CCMP"),
       [](Expected& e) {
         // The -40 entry names GPS 3, which has no fix, so it gives the signal but not the place.
         // Of the rest, -70 at GPS 1 beats -75 at GPS 4. Channel 36 maps to 5180 MHz.
         e.ssid = "x ";
         e.mac = 0x001122334455;
         e.channel = 36;
         e.frequency = 5180;
         e.rssi = -40;
         e.position = Position{40, -75};
         e.firstSeen = "2024-05-01T17:05:01Z";
         e.lastSeen = "2024-05-02T08:00:00Z";
         e.security = Security::kWpa3;
       }},
      {"an older file: 6-field GPS rows with MM-DD-YYYY, 13-field rows in "
       "percent",
       vs1Header() +
           vs1OlderGps(7, "N 4000.0000", "W 07500.0000", "05-01-2024",
                       "17:05:01") +
           vs1OlderGps(8, "N 4001.2000", "W 07500.0000", "05-01-2024",
                       "17:05:09") +
           vs1OlderAccessPoint("old|net", "00-11-22-33-44-55", "7,60%-8,100%",
                               "11"),
       [](Expected& e) {
         // The 100% entry at GPS 8 is the strongest and becomes -30 dBm. "N 4001.2000" is 40 +
         // 1.2/60 = 40.02.
         e.ssid = "old|net ";
         e.mac = 0x001122334455;
         e.channel = 11;
         e.frequency = 2462;
         e.rssi = -30;
         e.position = Position{40.02, -75};
         e.firstSeen = "2024-05-01T17:05:01Z";
         e.lastSeen = "2024-05-01T17:05:09Z";
         e.security = Security::kOpen;
       }},
      {"rows of one BSSID on two channels are one network, the strongest's",
       head + vs1AccessPoint("first", "00:11:22:33:44:55", "1,60,-70", "1") +
           vs1AccessPoint("other", "00:00:00:00:00:09", "2,60,-70") +
           vs1AccessPoint("second", "00:11:22:33:44:55", "4,80,-55", "11"),
       [](Expected& e) {
         // The ...55 rows on channels 1 (-70) and 11 (-55) merge. The -55 row supplies the SSID,
         // channel and position (GPS 4). The times span both rows' entries.
         e.networks = 2;
         e.ssid = "second ";
         e.mac = 0x001122334455;
         e.channel = 11;
         e.frequency = 2462;
         e.rssi = -55;
         e.position = Position{-33.87, 151.21};
         e.firstSeen = "2024-05-01T17:05:01Z";
         e.lastSeen = "2024-05-02T08:00:00Z";
       }},
      {"an ad-hoc network, hidden, with WEP; no history: High RSSI",
       head + vs1AccessPoint("", "00:11:22:33:44:55", "", "3", "Open", "WEP",
                             "Adhoc"),
       [](Expected& e) {
         // An empty SSID still gets the trailing space. With no history there is no position or
         // first seen, so the expected date is empty too.
         e.ssid = " ";
         e.mac = 0x001122334455;
         e.channel = 3;
         e.frequency = 2422;
         e.rssi = -45;
         e.security = Security::kWep;
         e.adHoc = true;
       }},
      {"entries naming a GPS row the file lacks are left out",
       head + vs1AccessPoint("n", "00:11:22:33:44:55", "99,90,-30\\2,50,-80"),
       [](Expected& e) {
         // Only entry 2 survives, so its time, 17:05:02.900, is truncated to 17:05:02 and not
         // rounded.
         e.ssid = "n ";
         e.mac = 0x001122334455;
         e.rssi = -80;
         e.position = Position{40.01, -75.5};
         e.firstSeen = "2024-05-01T17:05:02Z";
         e.lastSeen = "2024-05-01T17:05:02Z";
       }},
      {"entries naming a GPS row after theirs are left out",
       vs1Header() + vs1AccessPoint("late", "00:11:22:33:44:55", "1,90,-30") +
           vs1Gps(1, "N 4000.0000", "W 07500.0000", "2024-05-01",
                  "17:05:01.250"),
       [](Expected& e) {
         // The access point row comes before GPS row 1, so its only entry is dropped. What is left
         // is the High RSSI value and no position.
         e.ssid = "late ";
         e.mac = 0x001122334455;
         e.rssi = -45;
       }},
      {"a time that is not a real one gives no time",
       vs1Header() +
           vs1Gps(1, "N 4000.0000", "W 07500.0000", "1970-01-01",
                  "00:00:05.000") +
           vs1AccessPoint("t", "00:11:22:33:44:55", "1,50,-80"),
       [](Expected& e) {
         // The position survives while both times are dropped.
         e.ssid = "t ";
         e.mac = 0x001122334455;
         e.rssi = -80;
         e.position = Position{40, -75};
       }},
      {"bad rows are left out and counted, by line",
       head + "5|N 4000.0000|W 07500.0000|07|1|1|1|1|1|1|2024-13-01|x\r\n" +
           "6|Q 4000.0000|W 07500.0000|07|1|1|1|1|1|1|2024-05-01|10:00:00\r\n" +
           vs1AccessPoint("bad", "00:11:22:33:44", "1,50,-80") +
           vs1AccessPoint("bad", "00:11:22:33:44:66", "1,50,-80\\2,x,-3") +
           "just|a|few|fields\r\n" +
           vs1AccessPoint("good", "00:11:22:33:44:55", "1,50,-80"),
       [](Expected& e) {
         // There are five bad rows: month 13 with time "x", hemisphere "Q", a five-byte MAC, a
         // non-numeric percent, and a four-field line.
         e.ssid = "good ";
         e.mac = 0x001122334455;
         e.rssi = -80;
         e.position = Position{40, -75};
         e.firstSeen = "2024-05-01T17:05:01Z";
         e.lastSeen = "2024-05-01T17:05:01Z";
         e.unreadable = 5;
         e.firstUnreadableLine = firstRowLine;
       }},
  };
  for (const auto& k : kCases) {
    struct {
      const char* name;
      Expected want;
    } c{k.name, {}};
    k.want(c.want);
    InputStream stream = InputStream::fromText(k.text);
    VistumblerSurvey survey;
    ASSERT_TRUE(survey.read(stream).isOk()) << c.name;
    ASSERT_EQ(c.want.networks, survey.networkCount()) << c.name;
    EXPECT_EQ(c.want.unreadable, survey.unreadableCount()) << c.name;
    if (c.want.unreadable > 0) {
      EXPECT_EQ(c.want.firstUnreadableLine, survey.unreadable()[0].line)
          << c.name;
    }
    AccessPointRecord record;
    std::size_t index = 0;
    // With several networks, the one with the expected MAC is searched for. A single network is
    // always checked at index 0.
    while (survey.networkCount() > 1 && index < survey.networkCount()) {
      survey.fillRecord(index, record);
      if (record.mac == c.want.mac) break;
      ++index;
    }
    survey.fillRecord(index, record);
    EXPECT_EQ(c.want.ssid, record.ssid) << c.name;
    EXPECT_EQ(c.want.mac, record.mac.value_or(0)) << c.name;
    EXPECT_EQ(c.want.channel, record.channel) << c.name;
    // The mask has only the channel's bit set, e.g. bit 36 for channel 36, held in 64 bits.
    EXPECT_EQ(std::uint64_t{1} << c.want.channel, record.channelMask) << c.name;
    EXPECT_EQ(c.want.frequency, record.frequency) << c.name;
    EXPECT_EQ(c.want.rssi, record.rssi) << c.name;
    // SNR is RSSI over a -95 dBm floor, never below 0: -50 gives 45, and no RSSI gives 0.
    EXPECT_EQ(c.want.rssi ? std::max(0, *c.want.rssi + 95) : 0, record.snr)
        << c.name;
    ASSERT_EQ(c.want.position.has_value(), record.position.has_value())
        << c.name;
    if (c.want.position) {
      EXPECT_NEAR(c.want.position->latitude, record.position->latitude, 1e-6)
          << c.name;
      EXPECT_NEAR(c.want.position->longitude, record.position->longitude, 1e-6)
          << c.name;
    }
    EXPECT_EQ(c.want.firstSeen, iso(record.firstSeenTime)) << c.name;
    EXPECT_EQ(c.want.lastSeen, iso(record.lastSeenTime)) << c.name;
    // The date is the first ten characters of the first-seen ISO time, empty when there is none.
    EXPECT_EQ(c.want.firstSeen.substr(0, 10), record.date) << c.name;
    EXPECT_EQ(c.want.security, record.security) << c.name;
    EXPECT_EQ(c.want.adHoc, record.adHoc) << c.name;
    // Ad-hoc sets 0x0002, otherwise 0x0001, and any security but open adds 0x0010. A WEP ad-hoc
    // network gives 0x0012.
    EXPECT_EQ((c.want.adHoc ? 0x0002 : 0x0001) |
                  (c.want.security == Security::kOpen ? 0 : 0x0010),
              record.flags)
        << c.name;
  }
}

// An authentication with no Personal or PSK marker, such as "WPA" or "RSNA", maps to the EAP kind.
// An unknown one with a cipher maps to kEncrypted.
TEST(VistumblerReaderTest, SecurityFromAuthenticationAndEncryption) {
  static const struct {
    const char* authentication;
    const char* encryption;
    Security security;
  } kCases[] = {
      {"Open", "None", Security::kOpen},
      {"Open", "Unencrypted", Security::kOpen},
      {"Open", "WEP", Security::kWep},
      {"Shared Key", "WEP", Security::kWep},
      {"WPA-Personal", "TKIP", Security::kWpa},
      {"WPA-PSK", "TKIP", Security::kWpa},
      {"WPA-Enterprise", "TKIP", Security::kWpaEap},
      {"WPA", "TKIP", Security::kWpaEap},
      {"WPA2-Personal", "CCMP", Security::kWpa2},
      {"RSNA-PSK", "CCMP", Security::kWpa2},
      {"WPA2-Enterprise", "CCMP", Security::kWpa2Eap},
      {"RSNA", "CCMP", Security::kWpa2Eap},
      {"WPA3-Personal", "CCMP", Security::kWpa3},
      {"WPA3-SAE", "GCMP", Security::kWpa3},
      {"WPA3-Enterprise", "GCMP", Security::kWpa3Eap},
      {"OWE", "CCMP", Security::kOwe},
      {"Vendor-Special", "CCMP", Security::kEncrypted},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(securityName(c.security),
              securityName(vistumblerSecurity(c.authentication, c.encryption)))
        << c.authentication << " " << c.encryption;
  }
}

// The mapping is not linear: 60% gives -58 dBm but 20% gives -85.
TEST(VistumblerReaderTest, PercentBecomesVistumblersDbm) {
  static const struct {
    std::int32_t percent;
    std::int32_t dBm;
  } kCases[] = {{100, -30}, {20, -85}, {0, -99}, {60, -58}, {50, -64}};
  for (const auto& c : kCases) {
    EXPECT_EQ(c.dBm, vistumblerPercentToDbm(c.percent)) << c.percent;
  }
}

// Collects each sighting handed on and ignores grouped stats.
class Collect : public SightingSink {
 public:
  void take(const Sighting& sighting) override { got.push_back(sighting); }
  // These readers hand each sighting on; none groups them.
  void takeGrouped(const SightingStats&) override {}
  std::vector<Sighting> got;
};

struct Walked {
  std::vector<std::string> ssids;
  std::vector<std::vector<Sighting>> sightings;
  Status status;
};

// The source is opened and counted first, then given the sink and reopened for the walk. Any
// failing step returns at once with what has been gathered so far.
Walked walk(MemoryFileSystem& files, const std::string& path) {
  Walked out;
  std::unique_ptr<RecordSource> source;
  out.status = openRecordSource(files, path, &source, /*named=*/true);
  if (!out.status.isOk()) return out;
  std::int64_t count = 0;
  out.status = source->count(&count);
  if (!out.status.isOk()) return out;
  Collect sink;
  source->handSightingsTo(&sink);
  FileIdentity identity;
  out.status = source->reopen(&identity);
  if (!out.status.isOk()) return out;
  AccessPointRecord record;
  while (source->next(record)) {
    out.ssids.push_back(record.ssid);
    // The sightings the sink got since the last record belong to this record's network.
    out.sightings.push_back(sink.got);
    sink.got.clear();
  }
  out.status = source->status();
  return out;
}

// The sightings reach the sink before their network's record, those of
// rows apart together, one a second (the strongest); the same from a .vs1
// and from a .vsz however its member is stored.
TEST(VistumblerReaderTest, HandsOnEachNetworksSightings) {
  // GPS 1 and 2 fall in the same second, so network a's entries there merge into one sighting, the
  // -70 one with 40.01. Its GPS 3 entry, on another row, is a second sighting without a fix.
  const std::string text =
      vs1Header() +
      vs1Gps(1, "N 4000.0000", "W 07500.0000", "2024-05-01", "17:05:01.100") +
      vs1Gps(2, "N 4000.6000", "W 07500.0000", "2024-05-01", "17:05:01.700") +
      vs1Gps(3, "N 0000.0000", "E 0000.0000", "2024-05-01", "17:05:04.000") +
      vs1AccessPointHeader() +
      vs1AccessPoint("a", "00:00:00:00:00:0a", "1,50,-80\\2,60,-70", "1") +
      vs1AccessPoint("b", "00:00:00:00:00:0b", "3,40,-85") +
      vs1AccessPoint("a", "00:00:00:00:00:0a", "3,90,-40", "6");
  static const struct {
    const char* name;
    // A member is a name and text, optionally followed by a zip method (0 stored, 8 deflated) and
    // a data-descriptor flag.
    std::vector<ZipMember> members;  // none: the .vs1 itself
  } kCases[] = {
      {"vs1", {}},
      {"vsz, deflated", {{"data.vs1", text}}},
      {"vsz, stored", {{"data.vs1", text, 0}}},
      {"vsz, deflated with a data descriptor, after another member",
       {{"readme.txt", "hello", 8, true}, {"DATA.VS1", text, 8, true}}},
  };
  for (const auto& c : kCases) {
    MemoryFileSystem files;
    // The .vs1 case stores the text itself, and each other case stores a zip built from its
    // members.
    files.addFile("in", c.members.empty() ? text : zipArchive(c.members));
    const Walked walked = walk(files, "in");
    ASSERT_TRUE(walked.status.isOk()) << c.name << walked.status.toString();
    ASSERT_EQ((std::vector<std::string>{"a ", "b "}), walked.ssids) << c.name;
    ASSERT_EQ(2u, walked.sightings[0].size()) << c.name;
    const Sighting& first = walked.sightings[0][0];
    EXPECT_EQ(-70, first.dBm) << c.name;
    EXPECT_EQ("2024-05-01T17:05:01Z", iso(first.time)) << c.name;
    ASSERT_TRUE(first.position.has_value()) << c.name;
    EXPECT_NEAR(40.01, first.position->latitude, 1e-9) << c.name;
    const Sighting& second = walked.sightings[0][1];
    EXPECT_EQ(-40, second.dBm) << c.name;
    EXPECT_FALSE(second.position.has_value()) << c.name;
    ASSERT_EQ(1u, walked.sightings[1].size()) << c.name;
    EXPECT_EQ(-85, walked.sightings[1][0].dBm) << c.name;
  }
}

// A text that only begins like a Vistumbler file is read as what it is.
TEST(VistumblerReaderTest, AnotherFileBeginningWithACommentIsNotVistumblers) {
  // The file opens with a UTF-8 byte order mark and '#' header lines from another program. It must
  // open but count no records.
  MemoryFileSystem files;
  files.addFile("in",
                "\xEF\xBB\xBF# $Creator: Network Stumbler Version 0.4.0\r\n"
                "# $Format: wi-scan summary with extensions\r\n");
  std::unique_ptr<RecordSource> source;
  ASSERT_TRUE(openRecordSource(files, "in", &source, true).isOk());
  std::int64_t count = -1;
  ASSERT_TRUE(source->count(&count).isOk());
  EXPECT_EQ(0, count);
}

}  // namespace
}  // namespace quorvel::testing
