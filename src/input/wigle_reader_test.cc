/*
 * Tests WigleSurvey on CSV texts held in a MemoryFileSystem or an in-memory stream. networks()
 * renders every grouped network as one line of record texts, and leftOut() renders the unreadable
 * count with the rows kept, so each case compares two strings. GroupsObservationsIntoRecords reads
 * every text twice, whole and in 5-byte reads, so that a row split across reads must parse the
 * same. The other tests check the flags, type and security taken from one AuthMode text, the one
 * security a network seen with several AuthModes gets, and the statuses of files the reader
 * refuses.
 */
#include "input/wigle_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory_file_system.h"

namespace quorvel {
namespace {

// Its appRelease does not start with the prefix readHeader looks for, so backslashes in SSIDs are
// kept.
constexpr const char* kLine1_16 =
    "WigleWifi-1.6,appRelease=2.70,model=Pixel 7,release=14,device=panther,"
    "display=UQ1A,board=panther,brand=google,star=Sol,body=3,subBody=0\n";
// Fourteen columns with Type last, so needed_ is 14 and a row with fewer fields counts as too few
// columns; RSSI placed after Frequency shows that columns are found by name, not by place.
constexpr const char* kColumns16 =
    "MAC,SSID,AuthMode,FirstSeen,Channel,Frequency,RSSI,CurrentLatitude,"
    "CurrentLongitude,AltitudeMeters,AccuracyMeters,RCOIs,MfgrId,Type\n";

// Every network as one line: the record's texts, then channel, frequency
// and RSSI, then the date.
std::string networks(const WigleSurvey& survey) {
  // A channel is shown as 0 when lastChannel is empty, and the RSSI as none when the record has
  // none.
  std::string out;
  AccessPointRecord r;
  for (std::size_t i = 0; i < survey.networkCount(); ++i) {
    // The same record is filled for each index, with no sightings sink.
    survey.fillRecord(i, r);
    std::string mac;
    for (const std::string& octet : r.macOctets) {
      mac += (mac.empty() ? "" : ":") + octet;
    }
    out += r.latHemisphere + " " + r.latitude + "|" + r.longitude + "|" +
           r.ssid + "|" + r.networkType + "|" + mac + "|" + r.firstSeen + "|" +
           r.snrText + "|" + r.flagsText + "|" + r.channelBits + "|" +
           (r.lastChannel.empty() ? "0" : r.lastChannel) + " " +
           std::to_string(r.frequency) + " " +
           (r.rssi ? std::to_string(*r.rssi) : "none") + "|" + r.date + "\n";
  }
  return out;
}

std::string leftOut(const WigleSurvey& survey) {
  // The count comes first, then up to three kept rows as line: reason.
  std::string out = std::to_string(survey.unreadableCount());
  for (const UnreadableRow& row : survey.unreadable()) {
    out += "; " + std::to_string(row.line) + ": " + row.reason;
  }
  return out;
}

// In the first case the MAC is matched without case, so the AA:BB and aa:bb rows are one network;
// the expected line takes SSID home2, channel 1 and RSSI -50 from the first of the two -50 rows,
// and its position from home3, the -50 row with a fix. The network whose first row came first is
// listed first.
TEST(WigleReaderTest, GroupsObservationsIntoRecords) {
  // The second case finds the position by the Latitude and Longitude names and has no Frequency
  // column, which shows as 0; its latitude of -0.00000001 is not zero, so the row has a position,
  // printed as N 0.0000000, while -120 dBm gives an SNR of 0 and channel 40 sets bit 40.
  static const struct {
    // In the time case, network a's strongest row at -40 is stamped before 1980, so its RSSI is
    // kept while the first seen comes from the 10:00:00 row, the only real time; network b has no
    // real time, so its first seen and date are empty.
    const char* name;
    std::string text;
    // Expected lines show the SNR as RSSI + 95 (-50 gives 45, -80 gives 15) and the channel bit in
    // hex: channel 1 gives 00000002, 11 gives 00000800 and 13 gives 00002000.
    std::string networks;
    std::string leftOut;
  } kCases[] = {
      {"1.6: strongest row, strongest position, earliest first seen",
       std::string(kLine1_16) + kColumns16 +
           "AA:BB:CC:00:00:01,home,[WPA2-PSK-CCMP][ESS],2025-03-21 "
           "23:08:20,6,2437,-70,47.1,-122.2,10,5,,,WIFI\n"
           "00:11:22:33:44:55,cafe,[ESS],2025-03-21 22:00:00,11,2462,-80,0,0,"
           "0,0,,,WIFI\n"
           "aa:bb:cc:00:00:01,home2,[ESS],2025-03-21 23:00:00,1,2412,-50,0,0,"
           "0,0,,,WIFI\n"
           "aa:bb:cc:00:00:01,home3,[IBSS],2025-03-22 01:00:00,36,5180,-50,"
           "-33.86,151.2,0,0,,,WIFI\n",
       "S 33.8600000|E 151.2000000|home2 |BSS|aa:bb:cc:00:00:01|23:00:00 "
       "(GMT)|45|0001|00000002|1 2412 -50|2025-03-21\n"
       "N 0.0000000|E 0.0000000|cafe |BSS|00:11:22:33:44:55|22:00:00 "
       "(GMT)|15|0001|00000800|11 2462 -80|2025-03-21\n",
       "0"},
      {"1.4 with the other position names, no leading zeros, CR LF",
       "WigleWifi-1.4,appRelease=1.0,model=esp32\r\n"
       "MAC,SSID,AuthMode,FirstSeen,Channel,RSSI,Latitude,Longitude,Altitude,"
       "Accuracy,Type\r\n"
       "0A:0B:0C:0D:0E:0F,esp,[WPA2_PSK],2025-3-1 3:8:2,13,-20,-0.00000001,"
       "7.123456789,0,0,WIFI\r\n"
       "0A:0B:0C:0D:0E:10,far,[WEP][ESS],2025-3-1 3:8:2,40,-120,1,1,0,0,WIFI",
       "N 0.0000000|E 7.1234568|esp |BSS|0a:0b:0c:0d:0e:0f|03:08:02 "
       "(GMT)|75|0011|00002000|13 0 -20|2025-03-01\n"
       "N 1.0000000|E 1.0000000|far |BSS|0a:0b:0c:0d:0e:10|03:08:02 "
       "(GMT)|0|0011|0000010000000000|40 0 -120|2025-03-01\n",
       "0"},
      {"Kismet writes backslash-octal escapes",
       "WigleWifi-1.4,appRelease=Kismet202208R1,model=Kismet,release=2022\n"
       "MAC,SSID,AuthMode,FirstSeen,Channel,RSSI,CurrentLatitude,"
       "CurrentLongitude,AltitudeMeters,AccuracyMeters,Type\n"
       "00:00:00:00:00:01,a\\054b\\042c\\\\d\\400,[WPA2-PSK-CCMP] [ESS],"
       "2024-01-02 03:04:05,6,-60,,,0,0,WIFI\n",
       "N 0.0000000|E 0.0000000|a,b\"c\\\\d\\400 |BSS|00:00:00:00:00:01|"
       "03:04:05 (GMT)|35|0011|00000040|6 0 -60|2024-01-02\n",
       "0"},
      {"other files keep the backslash",
       std::string(kLine1_16) + kColumns16 +
           "00:00:00:00:00:01,a\\054b,[ESS],2024-01-02 03:04:05,6,2437,-60,,,"
           ",,,,WIFI\n",
       "N 0.0000000|E 0.0000000|a\\054b |BSS|00:00:00:00:00:01|03:04:05 "
       "(GMT)|35|0001|00000040|6 2437 -60|2024-01-02\n",
       "0"},
      {"quoted fields, doubled quotes, a line break inside quotes",
       std::string(kLine1_16) + kColumns16 +
           "\"00:00:00:00:00:01\",\"say \"\"hi\"\", ok\",\"[ESS]\","
           "\"2024-01-02 03:04:05\",\"6\",\"2437\",\"-60\","
           "\"\",\"\",\"\",\"\",\"\",\"\",\"WIFI\"\n"
           "00:00:00:00:00:02,\"two\nlines\",[ESS],2024-01-02 03:04:05,6,"
           "2437,-60,,,,,,,WIFI\n"
           "00:00:00:00:00:03,\n",
       "N 0.0000000|E 0.0000000|say \"hi\", ok |BSS|00:00:00:00:00:01|03:04:05 "
       "(GMT)|35|0001|00000040|6 2437 -60|2024-01-02\n"
       "N 0.0000000|E 0.0000000|two\nlines |BSS|00:00:00:00:00:02|03:04:05 "
       "(GMT)|35|0001|00000040|6 2437 -60|2024-01-02\n",
       "1; 6: too few columns"},
      {"rows of other radios are left out; no Type column is all Wi-Fi",
       std::string(kLine1_16) + kColumns16 +
           "00:00:00:00:00:01,phone,Misc [LE],2024-01-02 03:04:05,0,,-60,,,"
           ",,,,BLE\n"
           "310260_1234_5678,T-Mobile,GSM;us,2024-01-02 03:04:05,0,,-60,,,"
           ",,,,GSM\n"
           "00:00:00:00:00:02,ap,[OPEN],2024-01-02 03:04:05,0,,-60,,,,,,,wifi\n"
           "WigleWifi-1.6\n"
           "MAC,SSID,AuthMode,FirstSeen,RSSI\n",
       "N 0.0000000|E 0.0000000|ap |BSS|00:00:00:00:00:02|03:04:05 "
       "(GMT)|35|0001|00000000|0 0 -60|2024-01-02\n",
       "2; 6: too few columns; 7: too few columns"},
      {"times that are not real ones leave the row without a time",
       std::string(kLine1_16) + kColumns16 +
           "00:00:00:00:00:01,a,[ESS],1970-01-01 00:00:00,6,2437,-40,,,,,,,"
           "WIFI\n"
           "00:00:00:00:00:01,a,[ESS],2025-06-05 10:00:00,6,2437,-60,,,,,,,"
           "WIFI\n"
           "00:00:00:00:00:01,a,[ESS],2025-02-31 09:00:00,6,2437,-70,,,,,,,"
           "WIFI\n"
           "00:00:00:00:00:01,a,[ESS],25-06-05 08:00:00,6,2437,-70,,,,,,,"
           "WIFI\n"
           "00:00:00:00:00:02,b,[ESS],0-1-1 0:0:0,6,2437,-60,,,,,,,WIFI\n"
           "00:00:00:00:00:02,b,[ESS],2025-06-05 10:00:60,6,2437,-60,,,,,,,"
           "WIFI\n"
           "00:00:00:00:00:02,b,[ESS],2101-01-01 00:00:00,6,2437,-60,,,,,,,"
           "WIFI\n",
       "N 0.0000000|E 0.0000000|a |BSS|00:00:00:00:00:01|10:00:00 "
       "(GMT)|55|0001|00000040|6 2437 -40|2025-06-05\n"
       "N 0.0000000|E 0.0000000|b |BSS|00:00:00:00:00:02||35|0001|00000040|"
       "6 2437 -60|\n",
       "0"},
      {"unreadable rows counted, the first three kept with their lines",
       std::string(kLine1_16) + kColumns16 +
           "00:00:00:00:01,x,[ESS],2024-01-02 03:04:05,6,2437,-60,,,,,,,WIFI\n"
           "\n"
           "00:00:00:00:00:02,x,[ESS],2024-13-02 03:04:05,6,2437,-60,,,,,,,"
           "WIFI\n"
           "00:00:00:00:00:03,x,[ESS],2024-01-02 03:04:05,6,2437,-60,north,1,"
           ",,,,WIFI\n"
           "00:00:00:00:00:04,x,[ESS],2024-01-02 03:04:05,6,2437,strong,,,"
           ",,,,WIFI\n"
           "00:00:00:00:00:05,x,[ESS],2024-01-02 03:04:05,6,2437,-60,nan,1,"
           ",,,,WIFI\n"
           "00:00:00:00:00:06,\"cut short",
       "",
       "6; 3: the MAC is not six octets; 5: FirstSeen is not a date and time; "
       "6: the position is not one"},
  };
  for (const auto& c : kCases) {
    // Whole rows in one buffer, and rows that run across reads of 5 bytes.
    for (std::size_t chunk : {std::size_t{0}, std::size_t{5}}) {
      testing::MemoryFileSystem files;
      files.addFile("drive.csv", c.text);
      // A chunk of 0 keeps the file system's default read size.
      if (chunk > 0) files.setReadChunk(chunk);
      InputStream stream = InputStream::open(files, "drive.csv");
      WigleSurvey survey;
      // read must succeed for every case, because bad rows are only left out.
      Status status = survey.read(stream, "drive.csv");
      ASSERT_TRUE(status.isOk()) << c.name << ": " << status.toString();
      EXPECT_EQ(networks(survey), c.networks) << c.name << ", reads " << chunk;
      EXPECT_EQ(leftOut(survey), c.leftOut) << c.name << ", reads " << chunk;
    }
  }
}

// The padlock, the type and the security of one AuthMode text agree.
TEST(WigleReaderTest, PrivacyTypeAndSecurityFromAuthMode) {
  // [wpa_psk] and the quoted text exercise the split into words and CSV unquoting; [EAP] sets
  // privacy but names no kind, so the security is Encrypted; [POWERSAVE] is one word matching none
  // of the names, so it stays open.
  static const struct {
    const char* authMode;
    const char* flags;
    const char* security;
  } kCases[] = {
      {"[WPA2-PSK-CCMP][ESS]", "0011", "WPA2"},
      {"[WEP][ESS]", "0011", "WEP"},
      {"[ESS]", "0001", "Open"},
      {"[OPEN]", "0001", "Open"},
      {"[IBSS]", "0002", "Open"},
      {"[WEP][IBSS]", "0012", "WEP"},
      {"[WPA3-SAE-CCMP][ESS]", "0011", "WPA3"},
      {"[RSN-OWE-CCMP][ESS]", "0011", "OWE"},
      {"[WPA2-EAP-CCMP][ESS]", "0011", "WPA2-EAP"},
      {"[wpa_psk]", "0011", "WPA"},
      {"[EAP][ESS]", "0011", "Encrypted"},
      {"[POWERSAVE][ESS]", "0001", "Open"},
      {"\"[WPA-PSK-TKIP+CCMP][WPA2-PSK-TKIP+CCMP][ESS]\"", "0011", "WPA/WPA2"},
      {"", "0001", "Open"},
  };
  for (const auto& c : kCases) {
    InputStream stream = InputStream::fromText(
        std::string("WigleWifi-1.4\nMAC,SSID,AuthMode,FirstSeen,RSSI\n"
                    "00:00:00:00:00:01,x,") +
        c.authMode + ",2024-01-02 03:04:05,-50\n");
    WigleSurvey survey;
    ASSERT_TRUE(survey.read(stream, "a.csv").isOk()) << c.authMode;
    ASSERT_EQ(survey.networkCount(), 1u) << c.authMode;
    AccessPointRecord record;
    survey.fillRecord(0, record);
    EXPECT_EQ(record.flagsText, c.flags) << c.authMode;
    // The type shown must follow the ad-hoc bit of the flags.
    EXPECT_EQ(record.networkType, record.flags & 2 ? "ad-hoc" : "BSS")
        << c.authMode;
    EXPECT_EQ(securityName(record.security), c.security) << c.authMode;
  }
}

// The rows of a network that tell its security differently: the most
// specific value, among specific ones the strongest row's.
TEST(WigleReaderTest, SecurityOfANetworkSeenOften) {
  struct Row {
    const char* authMode;
    int rssi;
  };
  static const struct {
    const char* name;
    std::vector<Row> rows;
    const char* security;
  } kCases[] = {
      {"the strongest row's",
       {{"[WPA2-PSK-CCMP]", -70}, {"[RSN-PSK+SAE-CCMP]", -50}},
       "WPA2/WPA3"},
      {"not a weaker row's",
       {{"[RSN-PSK+SAE-CCMP]", -50}, {"[WPA2-PSK-CCMP]", -70}},
       "WPA2/WPA3"},
      {"a kind over encryption of no kind",
       {{"[WPA2-EAP-CCMP]", -80}, {"[EAP]", -40}, {"[EAP]", -60}},
       "WPA2-EAP"},
  };
  for (const auto& c : kCases) {
    // One network is seen in several rows, in the given order, so merging across rows decides its
    // security.
    std::string text = "WigleWifi-1.4\nMAC,SSID,AuthMode,FirstSeen,RSSI\n";
    for (const Row& row : c.rows) {
      text += std::string("00:00:00:00:00:01,x,") + row.authMode +
              ",2024-01-02 03:04:05," + std::to_string(row.rssi) + "\n";
    }
    InputStream stream = InputStream::fromText(text);
    WigleSurvey survey;
    ASSERT_TRUE(survey.read(stream, "a.csv").isOk()) << c.name;
    ASSERT_EQ(survey.networkCount(), 1u) << c.name;
    AccessPointRecord record;
    survey.fillRecord(0, record);
    EXPECT_EQ(securityName(record.security), c.security) << c.name;
  }
}

TEST(WigleReaderTest, RefusesFilesItCannotRead) {
  static const struct {
    const char* name;
    const char* text;
    const char* status;
  } kCases[] = {
      {"not WiGLE", "# $Creator: x\n",
       "d.csv: line 1 does not begin with "
       "\"WigleWifi\""},
      {"no RSSI", "WigleWifi-1.6\nMAC,SSID,AuthMode,FirstSeen,Channel\n",
       "d.csv: line 2 names no \"RSSI\" column"},
      {"no line 2", "WigleWifi-1.6\n", "d.csv: line 2 names no \"MAC\" column"},
  };
  for (const auto& c : kCases) {
    InputStream stream = InputStream::fromText(c.text);
    WigleSurvey survey;
    // The status text is the file's name, a colon and the reason.
    EXPECT_EQ(survey.read(stream, "d.csv").toString(), c.status) << c.name;
  }
}

}  // namespace
}  // namespace quorvel
