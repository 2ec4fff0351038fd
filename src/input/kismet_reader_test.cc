/*
 * Tests the Kismet log reader by building a small SQLite log from the test helpers' SQL and
 * checking what testing::walk reports for it. The Walked result holds the open, count and read
 * statuses, the access point records and, on request, the per-network sightings. It also gives
 * access to the source's tallies of rows that are not networks or cannot be read. The cases cover
 * database versions 4 to 11, how fields are taken from the device row or its packets, which
 * devices are left out, and which logs are refused and why.
 */
#include "input/kismet_reader.h"

#include <functional>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "kismet_log_text.h"
#include "sqlite_fixture.h"
#include "test_util.h"

namespace quorvel {
namespace {

using testing::KismetDevice;
using testing::kismetDeviceSql;
using testing::kismetPacketSql;
using testing::kismetSchemaSql;

constexpr std::int64_t kStart = 1750000000;  // 2025-06-15 15:06:40 UTC

// One log per case, of the version given, with one device set up by the
// case and its packets; what the single network read must show.
TEST(KismetReaderTest, VersionsLayoutsAndFields) {
  // Each case gives a db_version, an edit to a default KismetDevice, and the values the one record
  // must show; the fields after `device` are the expectations.
  static const struct {
    const char* name;
    int version;
    std::function<void(KismetDevice&)> device;
    std::string ssid;
    Security security;
    int channel;
    // In MHz: a device frequency of 5180000 kHz is expected as 5180.
    int frequency;
    bool adHoc;
  } kCases[] = {
      {"version 4, integer degrees", 4, [](KismetDevice&) {}, "linksys",
       Security::kOpen, 6, 2437, false},
      {"version 5", 5, [](KismetDevice&) {}, "linksys", Security::kOpen, 6,
       2437, false},
      {"version 8", 8, [](KismetDevice&) {}, "linksys", Security::kOpen, 6,
       2437, false},
      {"version 9 as 2025-09-R1 writes it", 9, [](KismetDevice&) {}, "linksys",
       Security::kOpen, 6, 2437, false},
      {"version 10", 10, [](KismetDevice&) {}, "linksys", Security::kOpen, 6,
       2437, false},
      {"the map as an object, the checksum's entry", 9,
       [](KismetDevice& d) {
         d.mapAsArray = false;
         d.lastRecord = false;
       },
       "linksys", Security::kOpen, 6, 2437, false},
      {"the map's first entry without a checksum", 9,
       [](KismetDevice& d) {
         d.lastRecord = false;
         d.checksum = false;
         d.ssid = "first";
       },
       "first", Security::kOpen, 6, 2437, false},
      {"hidden SSID", 9,
       [](KismetDevice& d) {
         d.cloaked = true;
         d.ssid = "";
       },
       "", Security::kOpen, 6, 2437, false},
      {"ad-hoc", 9, [](KismetDevice& d) { d.type = "Wi-Fi Ad-Hoc"; }, "linksys",
       Security::kOpen, 6, 2437, true},
      {"WDS access point", 9, [](KismetDevice& d) { d.type = "Wi-Fi WDS AP"; },
       "linksys", Security::kOpen, 6, 2437, false},
      {"channel from the device, with its HT mode", 9,
       [](KismetDevice& d) {
         // With the SSID's channel emptied, the device's channel text is used; its "HT40+" suffix
         // does not reach the expected channel 36.
         d.ssidChannel = "";
         d.channel = "36HT40+";
         d.frequencyKhz = 5180000;
       },
       "linksys", Security::kOpen, 36, 5180, false},
      {"channel from the frequency alone", 9,
       [](KismetDevice& d) {
         // With no channel text at all, 5745000 kHz gives 5745 MHz and so channel (5745 - 5000) /
         // 5 = 149.
         d.ssidChannel = "";
         d.channel = "";
         d.frequencyKhz = 5745000;
       },
       "linksys", Security::kOpen, 149, 5745, false},
      {"WPA2 PSK by the bit field", 9,
       [](KismetDevice& d) {
         d.cryptBitfield =
             (1ull << 1) | (1ull << 3) | (1ull << 26) | (1ull << 38);
       },
       "linksys", Security::kWpa2, 6, 2437, false},
      {"WPA3 SAE by the bit field, the legacy set without SAE", 9,
       [](KismetDevice& d) {
         d.cryptBitfield = (1ull << 1) | (1ull << 4) | (1ull << 44);
         // Both the bit field and the legacy set are written; the expected WPA3 follows the bit
         // field, since the legacy set here holds no SAE.
         d.cryptSet = (1ull << 6) | (1ull << 29);
       },
       "linksys", Security::kWpa3, 6, 2437, false},
      {"transition mode by the bit field", 9,
       [](KismetDevice& d) {
         d.cryptBitfield =
             (1ull << 3) | (1ull << 4) | (1ull << 38) | (1ull << 44);
       },
       "linksys", Security::kWpa2Wpa3, 6, 2437, false},
      {"WPA2 enterprise by the bit field", 9,
       [](KismetDevice& d) { d.cryptBitfield = (1ull << 3) | (1ull << 37); },
       "linksys", Security::kWpa2Eap, 6, 2437, false},
      {"OWE by the bit field", 9,
       [](KismetDevice& d) { d.cryptBitfield = (1ull << 3) | (1ull << 54); },
       "linksys", Security::kOwe, 6, 2437, false},
      {"WEP by the bit field", 9,
       [](KismetDevice& d) { d.cryptBitfield = (1ull << 0) | (1ull << 7); },
       "linksys", Security::kWep, 6, 2437, false},
      {"legacy set: WPA and WPA2 with PSK", 8,
       [](KismetDevice& d) {
         // Resetting the bit field leaves only the legacy set in the log, so the reader must fall
         // back to it.
         d.cryptBitfield.reset();
         d.cryptSet = (1ull << 6) | (1ull << 7) | (1ull << 27) | (1ull << 28);
       },
       "linksys", Security::kWpaWpa2, 6, 2437, false},
      {"legacy set: WEP", 5,
       [](KismetDevice& d) {
         d.cryptBitfield.reset();
         d.cryptSet = (1ull << 1) | (1ull << 4);
       },
       "linksys", Security::kWep, 6, 2437, false},
      {"legacy set before the version bits: CCMP", 4,
       [](KismetDevice& d) {
         d.cryptBitfield.reset();
         d.cryptSet = (1ull << 6) | (1ull << 7) | (1ull << 9);
       },
       "linksys", Security::kWpa2, 6, 2437, false},
      {"legacy set: SAE of older logs", 6,
       [](KismetDevice& d) {
         d.cryptBitfield.reset();
         d.cryptSet = (1ull << 6) | (1ull << 16) | (1ull << 29);
       },
       "linksys", Security::kWpa3, 6, 2437, false},
      {"UTF-8 and quotes in the SSID", 9,
       [](KismetDevice& d) { d.ssid = "caf\xc3\xa9 \"O'Brien\"\\"; },
       "caf\xc3\xa9 \"O'Brien\"\\", Security::kOpen, 6, 2437, false},
  };
  // Each case gets its own directory and log, so no case sees another's rows.
  for (const auto& c : kCases) {
    testing::ScopedTempDir dir;
    const std::string path = dir.file("Kismet-20250615-15-06-40-1.kismet");
    KismetDevice device;
    c.device(device);
    std::string sql = kismetSchemaSql(c.version) +
                      kismetDeviceSql(device, c.version, -70, 1, 2);
    // Two packets with a fix; the stronger gives the signal and position.
    sql +=
        kismetPacketSql(c.version, device.mac, kStart + 5, 47.5, -122.25, -61);
    // Of the packets with a fix, this one at -55 is stronger than the one at -61, so its 47.25,
    // -122.5 is the expected position.
    sql +=
        kismetPacketSql(c.version, device.mac, kStart + 9, 47.25, -122.5, -55);
    // One stronger without a fix, and one earlier than the device's first
    // time.
    sql += kismetPacketSql(c.version, device.mac, kStart + 20, 0, 0, -40);
    // Earlier than the device's first time, this packet sets firstSeenTime to kStart - 30.
    sql += kismetPacketSql(c.version, device.mac, kStart - 30, 0, 0, -90);
    testing::runSql(path, sql);
    SystemFileSystem files;
    testing::Walked walked = testing::walk(files, path);
    // Assertions stop the case here, because records[0] is read below; only the read status is an
    // EXPECT.
    ASSERT_TRUE(walked.opened.isOk()) << c.name << walked.opened.toString();
    ASSERT_TRUE(walked.counted.isOk()) << c.name << walked.counted.toString();
    EXPECT_TRUE(walked.status.isOk()) << c.name << walked.status.toString();
    ASSERT_EQ(1u, walked.records.size()) << c.name;
    const AccessPointRecord& r = walked.records[0];
    // The reader ends every SSID with a space, so a hidden SSID comes back as " ".
    EXPECT_EQ(c.ssid + " ", r.ssid) << c.name;
    EXPECT_EQ(c.security, r.security) << c.name;
    EXPECT_EQ(c.channel, r.channel) << c.name;
    EXPECT_EQ(c.frequency, r.frequency) << c.name;
    EXPECT_EQ(c.adHoc, r.adHoc) << c.name;
    // The low two flag bits are 0x0002 for ad hoc and 0x0001 otherwise, and 0x0010 is set exactly
    // when the network is not open.
    EXPECT_EQ(c.adHoc ? 0x0002 : 0x0001, r.flags & 0x0003) << c.name;
    EXPECT_EQ(c.security != Security::kOpen, (r.flags & 0x0010) != 0) << c.name;
    EXPECT_EQ(0x001122334455u, r.mac.value_or(0)) << c.name;
    // The strongest signal is the -40 packet, even though it has no fix, while the position comes
    // only from packets that have one.
    EXPECT_EQ(-40, r.rssi.value_or(0)) << c.name;
    EXPECT_EQ(55, r.snr) << c.name;
    ASSERT_TRUE(r.position.has_value()) << c.name;
    EXPECT_NEAR(47.25, r.position->latitude, 1e-5) << c.name;
    EXPECT_NEAR(-122.5, r.position->longitude, 1e-5) << c.name;
    EXPECT_EQ(UtcTime{kStart - 30}, r.firstSeenTime.value_or(UtcTime{}))
        << c.name;
    // kStart + 100 does not come from the packets, whose latest is kStart + 20, so the last time
    // is the device row's.
    EXPECT_EQ(UtcTime{kStart + 100}, r.lastSeenTime.value_or(UtcTime{}))
        << c.name;
    EXPECT_EQ("15:06:10 (GMT)", r.firstSeen) << c.name;
    EXPECT_EQ("2025-06-15", r.date) << c.name;
  }
}

// The devices that are not networks, the order of first sight, the rows
// that cannot be read, and a network without packets.
TEST(KismetReaderTest, DevicesLeftOutAndOrder) {
  testing::ScopedTempDir dir;
  const std::string path = dir.file("drive.db");  // the name does not count
  const int version = 9;
  std::string sql = kismetSchemaSql(version);
  KismetDevice later;
  later.mac = "00:00:00:00:00:02";
  later.ssid = "later";
  later.firstTime = kStart + 50;
  KismetDevice earlier;
  earlier.mac = "00:00:00:00:00:01";
  earlier.ssid = "earlier";
  earlier.firstTime = 0;  // no real time: the packets give it
  KismetDevice client;
  client.mac = "00:00:00:00:00:03";
  // Client and bridged devices are counted in otherRows().clients, not as networks.
  client.type = "Wi-Fi Client";
  KismetDevice bridged = client;
  bridged.mac = "00:00:00:00:00:04";
  bridged.type = "Wi-Fi Bridged";
  KismetDevice broken;
  broken.mac = "00:00:00:00:00:05";
  KismetDevice notMac;
  // Five octets, so this row is reported as unreadable.
  notMac.mac = "00:00:00:00:00";
  sql += kismetDeviceSql(later, version, -66, 47.5, -122.5);
  sql += kismetDeviceSql(earlier, version, 0);
  sql += kismetDeviceSql(client, version);
  sql += kismetDeviceSql(bridged, version);
  sql += kismetDeviceSql(broken, version);
  // Cutting the device JSON short makes the broken row fail to parse.
  sql += "UPDATE devices SET device = '{\"dot11.device\": ' WHERE devmac = " +
         testing::sqlText(broken.mac) + ";\n";
  sql += kismetDeviceSql(notMac, version);
  KismetDevice bluetooth;
  bluetooth.mac = "AA:00:00:00:00:01";
  bluetooth.type = "BR/EDR";
  // The last argument is the phy name; the three non-Wi-Fi devices give two distinct radio names.
  sql += kismetDeviceSql(bluetooth, version, -50, 0, 0, "Bluetooth");
  bluetooth.mac = "AA:00:00:00:00:02";
  sql += kismetDeviceSql(bluetooth, version, -50, 0, 0, "BTLE");
  bluetooth.mac = "AA:00:00:00:00:03";
  sql += kismetDeviceSql(bluetooth, version, -50, 0, 0, "Bluetooth");
  // A Bluetooth packet of the earlier network's MAC is not its sighting.
  sql += kismetPacketSql(version, earlier.mac, kStart + 7, 47.1, -122.1, -77);
  // This packet is stronger and earlier than the Wi-Fi one, but it is not counted: the expected
  // first time is kStart + 7 and the signal -77.
  sql += kismetPacketSql(version, earlier.mac, kStart + 1, 47.2, -122.2, -20,
                         "Bluetooth");
  testing::runSql(path, sql);

  SystemFileSystem files;
  testing::Walked walked = testing::walk(files, path);
  ASSERT_TRUE(walked.counted.isOk()) << walked.counted.toString();
  // Only the two networks are counted. The earlier one comes first because its first sighting at
  // kStart + 7 precedes the later one's kStart + 50.
  ASSERT_EQ(2, walked.count);
  ASSERT_EQ(2u, walked.records.size());
  EXPECT_EQ("earlier ", walked.records[0].ssid);
  EXPECT_EQ(UtcTime{kStart + 7},
            walked.records[0].firstSeenTime.value_or(UtcTime{}));
  EXPECT_EQ(-77, walked.records[0].rssi.value_or(0));
  EXPECT_NEAR(47.1, walked.records[0].position->latitude, 1e-9);
  // Without packets: the device's strongest signal and mean position.
  EXPECT_EQ("later ", walked.records[1].ssid);
  EXPECT_EQ(-66, walked.records[1].rssi.value_or(0));
  ASSERT_TRUE(walked.records[1].position.has_value());
  EXPECT_NEAR(47.5, walked.records[1].position->latitude, 1e-9);

  const OtherRows& other = walked.source->otherRows();
  EXPECT_EQ(2, other.clients);
  EXPECT_EQ(3, other.otherRadios);
  EXPECT_EQ((std::vector<std::string>{"Bluetooth", "BTLE"}), other.radios);
  EXPECT_EQ(2, walked.source->unreadableCount());
  ASSERT_EQ(2u, walked.source->unreadable().size());
  // Rows are numbered in insertion order from 1: the broken device is row 5 and the five-octet MAC
  // row 6.
  EXPECT_EQ("devices table row 5: the device is not a JSON object",
            walked.source->unreadable()[0].reason);
  EXPECT_EQ(5, walked.source->unreadable()[0].line);
  EXPECT_EQ("devices table row 6: devmac is not a MAC address",
            walked.source->unreadable()[1].reason);
}

// Sightings: one a second, the strongest, in time order, only when a sink
// wants them.
TEST(KismetReaderTest, SightingsOneASecond) {
  testing::ScopedTempDir dir;
  const std::string path = dir.file("drive.kismet");
  const int version = 10;
  KismetDevice device;
  // A default device with one packet source; the rows below deliberately arrive out of time order.
  std::string sql = kismetSchemaSql(version) + kismetDeviceSql(device, version);
  sql += kismetPacketSql(version, device.mac, kStart + 2, 47.0, -122.0, -70);
  sql += kismetPacketSql(version, device.mac, kStart + 1, 47.1, -122.1, -60);
  // At kStart + 1 the strongest of -60, -50 and -65 is -50, so that second's one sighting has -50
  // and 47.2.
  sql += kismetPacketSql(version, device.mac, kStart + 1, 47.2, -122.2, -50);
  sql += kismetPacketSql(version, device.mac, kStart + 1, 0, 0, -65);
  // At kStart + 2 the -70 packet with a fix beats this weaker -80, giving the second sighting.
  sql += kismetPacketSql(version, device.mac, kStart + 2, 0, 0, -80);
  // A data row of a source that is not a packet source.
  sql +=
      "INSERT INTO data (ts_sec, ts_usec, phyname, devmac, lat, lon, signal) "
      "VALUES (" +
      std::to_string(kStart + 3) + ", 0, 'IEEE802.11', '" + device.mac +
      "', 47.3, -122.3, -45);\n";
  // The data-table row at kStart + 3 becomes the third sighting. Its -45 is also the strongest
  // signal, so it becomes the record's rssi.
  testing::runSql(path, sql);
  SystemFileSystem files;
  // Sightings are gathered only when the walk asks for them.
  testing::Walked walked = testing::walk(files, path, /*sightings=*/true);
  ASSERT_TRUE(walked.status.isOk()) << walked.status.toString();
  ASSERT_EQ(1u, walked.sightings.size());
  const std::vector<Sighting>& s = walked.sightings[0];
  ASSERT_EQ(3u, s.size());
  EXPECT_EQ(UtcTime{kStart + 1}, *s[0].time);
  EXPECT_EQ(-50, *s[0].dBm);
  EXPECT_NEAR(47.2, s[0].position->latitude, 1e-5);
  EXPECT_EQ(-70, *s[1].dBm);
  EXPECT_TRUE(s[1].position.has_value());
  EXPECT_EQ(-45, *s[2].dBm);
  EXPECT_EQ(-45, walked.records[0].rssi.value_or(0));
}

// Logs that are refused, and why.
TEST(KismetReaderTest, RefusedLogs) {
  // Each case is a log the reader must refuse at open, with the exact reason it must give.
  static const struct {
    const char* name;
    std::string sql;
    std::string reason;
  } kCases[] = {
      {"version 3", kismetSchemaSql(3),
       "a Kismet log of db_version 3, older than the versions read (4 and "
       "later)"},
      {"a later version without a column",
       kismetSchemaSql(11) + "ALTER TABLE packets DROP COLUMN signal;\n",
       "a Kismet log of db_version 11 without the column packets.signal"},
      {"no db_version", "CREATE TABLE KISMET (kismet_version TEXT);\n",
       "a Kismet log without a db_version"},
      {"another program's database", "CREATE TABLE t (a);\n",
       "not a survey file: an SQLite database, but neither Kismet's log (no "
       "KISMET table) nor the WiGLE app's (no network table)"},
  };
  for (const auto& c : kCases) {
    testing::ScopedTempDir dir;
    const std::string path = dir.file("x.kismet");
    testing::runSql(path, c.sql);
    SystemFileSystem files;
    testing::Walked walked = testing::walk(files, path);
    EXPECT_FALSE(walked.opened.isOk()) << c.name;
    EXPECT_EQ(c.reason, walked.opened.reason()) << c.name;
  }
  // A later version with every column is read by the names.
  testing::ScopedTempDir dir;
  const std::string path = dir.file("x.kismet");
  // An extra column in a newer version is ignored, and the one default device is still read as a
  // network.
  testing::runSql(path, kismetSchemaSql(11) +
                            "ALTER TABLE packets ADD COLUMN x;\n" +
                            kismetDeviceSql(KismetDevice(), 11));
  SystemFileSystem files;
  testing::Walked walked = testing::walk(files, path);
  EXPECT_TRUE(walked.status.isOk()) << walked.status.toString();
  EXPECT_EQ(1u, walked.records.size());
}

}  // namespace
}  // namespace quorvel
