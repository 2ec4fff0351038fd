/*
 * Tests the airodump-ng reader from its free functions up to whole captures opened as record
 * sources. The row builders write .csv, .log.csv and .kismet.csv rows as airodump-ng does.
 * readText reads the header, then hands the rest to AirodumpLog or AirodumpNetworks and renders
 * each network through describe. walk goes through openRecordSource as a run does. It counts every
 * named source first, then reopens and walks each one. A single CollectedSightings receives the
 * sightings of all sources, so the order of the named files can be checked.
 */
#include "input/airodump_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory_file_system.h"
#include "record/record_texts.h"
#include "summary_text.h"

namespace quorvel {
namespace {

using testing::MemoryFileSystem;

// The leading "\r\n" is the empty first line of a .csv, so this header is its second line. Each
// field ends at ", ", and each line ends in CRLF.
constexpr const char* kNetworksHead =
    "\r\nBSSID, First time seen, Last time seen, channel, Speed, Privacy, "
    "Cipher, Authentication, Power, # beacons, # IV, LAN IP, ID-length, "
    "ESSID, Key\r\n";
// The blank line and this header begin the stations part. readText expects every row after it to
// be counted in other.clients, whether the station is associated or not.
constexpr const char* kStationsHead =
    "\r\nStation MAC, First time seen, Last time seen, Power, # packets, "
    "BSSID, Probed ESSIDs\r\n";
// The first line of a .log.csv, with fields ending at a bare ",".
constexpr const char* kLogHead =
    "LocalTime, GPSTime, ESSID, BSSID, Power, Security, Latitude, Longitude, "
    "Latitude Error, Longitude Error, Type\r\n";
// This header ends in a bare "\n", while the rows that kismetRow builds end in "\r\n". Both line
// ends must therefore be accepted.
constexpr const char* kKismetHead =
    "Network;NetType;ESSID;BSSID;Info;Channel;Cloaked;Encryption;Decrypted;"
    "MaxRate;MaxSeenRate;Beacon;LLC;Data;Crypt;Weak;Total;Carrier;Encoding;"
    "FirstTime;LastTime;BestQuality;BestSignal;BestNoise;GPSMinLat;GPSMinLon;"
    "GPSMinAlt;GPSMinSpd;GPSMaxLat;GPSMaxLon;GPSMaxAlt;GPSMaxSpd;GPSBestLat;"
    "GPSBestLon;GPSBestAlt;DataSize;IPType;IP;\n";

// A .csv row as airodump writes it.
std::string apRow(const std::string& mac, const std::string& essid,
                  const std::string& privacy = "WPA2",
                  const std::string& auth = "PSK",
                  const std::string& power = "-53",
                  const std::string& channel = " 6",
                  const std::string& first = "2025-03-29 14:00:00",
                  const std::string& key = "") {
  // Thirteen fields come before the ESSID: BSSID up to ID-length "7". The Key then follows as the
  // last field. With the default empty key a row ends in ", \r\n". For an ESSID such as "x, y",
  // the reader must take the last ", " of the row as the end of the ESSID.
  return mac + ", " + first + ", 2025-03-29 14:00:02, " + channel + ",  54, " +
         privacy + ", CCMP, " + auth + ", " + power +
         ",        3,        0,   0.  0.  0.  0,   7, " + essid + ", " + key +
         "\r\n";
}

std::string logRow(const std::string& local, const std::string& gps,
                   const std::string& essid, const std::string& mac,
                   const std::string& power, const std::string& position,
                   const std::string& type = "AP") {
  // AP rows get " WPA2 " in the Security column and every other type gets an empty one. The
  // position is two fields, and the latitude and longitude errors are fixed at 4.000 and 5.000.
  // The sightings test expects an accuracy of 5 from these errors.
  return local + "," + gps + "," + essid + "," + mac + "," + power +
         (type == "AP" ? ", WPA2 ," : ",,") + position + ",4.000,5.000," +
         type + "\r\n";
}
// A row with this position has none. The ReadsEachFile log case shows the local time being used
// when the GPS time is kNoGpsTime: local 14:00:00 at UTC+01:00 becomes 13:00:00Z.
constexpr const char* kNoFix = "0.000000,0.000000";
constexpr const char* kNoGpsTime = "1900-01-00 00:00:00";

std::string kismetRow(const std::string& number, const std::string& essid,
                      const std::string& mac, const std::string& encryption,
                      const std::string& quality, const std::string& lat,
                      const std::string& lon) {
  // The fields go in header order. `quality` fills BestQuality, followed by BestSignal and
  // BestNoise at 0, eight zero GPS min/max fields, then `lat` and `lon` as GPSBestLat and
  // GPSBestLon. The expected records take the RSSI from `quality`: -53 gives -53 and -1 gives
  // none. An encryption such as "WPA2,AES-CCM" keeps its comma inside a single ';' field.
  return number + ";infrastructure;" + essid + ";" + mac + ";;6;No;" +
         encryption +
         ";No;54.0;0;3;0;0;0;0;0;;;Sat Mar 29 14:00:00 2025;Sat Mar 29 "
         "14:00:09 2025;" +
         quality +
         ";0;0;0.000000;0.000000;0.000000;0.000000;0.000000;0.000000;0.000000;"
         "0.000000;" +
         lat + ";" + lon + ";0.000000;0;0;0.0.0.0;\r\n";
}

// A network as one line: MAC, SSID, security, channel and frequency, RSSI,
// SNR, flags, position, first and last seen.
std::string describe(AccessPointRecord r) {
  // fill leaves the texts unmade, so makeTexts must run before macOctets, snrText, flagsText and
  // the latitude texts are read. `r` is taken by value, so the caller's record keeps no texts.
  makeTexts(r);
  std::string first, last;
  appendIsoTime(first, r.firstSeenTime);
  appendIsoTime(last, r.lastSeenTime);
  std::string mac;
  for (const std::string& octet : r.macOctets) {
    mac += (mac.empty() ? "" : ":") + octet;
  }
  // The fields are MAC|SSID|security|channel frequency|RSSI SNR flags|position|first last. An RSSI
  // of none prints "none", and a missing position prints "-".
  return mac + "|" + r.ssid + "|" + std::string(securityName(r.security)) +
         "|" + std::to_string(r.channel) + " " + std::to_string(r.frequency) +
         "|" + (r.rssi ? std::to_string(*r.rssi) : "none") + " " + r.snrText +
         " " + r.flagsText + "|" +
         (r.position ? r.latHemisphere + " " + r.latitude + " " + r.longitude
                     : "-") +
         "|" + first + " " + last + "\n";
}

std::string describe(const AirodumpLeftOut& out) {
  // The rendering is the total count of unreadable rows, then each kept row as "line: reason",
  // then the client count. An example is "3; 3: the BSSID is not six octets; 4: ...; clients 0".
  std::string text = std::to_string(out.unreadableCount);
  for (const UnreadableRow& row : out.unreadable) {
    text += "; " + std::to_string(row.line) + ": " + row.reason;
  }
  return text + "; clients " + std::to_string(out.other.clients);
}

struct Read {
  std::string networks;
  std::string leftOut;
  AirodumpFile kind = AirodumpFile::kNone;
};

// Reads `text` as the file its header names, local times at UTC+01:00.
Read readText(const std::string& text) {
  InputStream stream = InputStream::fromText(text);
  LocalTimeZone zone = LocalTimeZone::fixed(3600);
  Read read;
  std::int64_t line = 1;
  read.kind = readAirodumpHeader(stream, &line);
  AccessPointRecord record;
  // With kNone nothing more is read, so the "no header" case expects both networks and leftOut to
  // be empty.
  if (read.kind == AirodumpFile::kLog) {
    AirodumpLog log;
    EXPECT_TRUE(log.read(stream, zone, line).isOk());
    for (std::size_t i = 0; i < log.size(); ++i) {
      // One record is reused for every index. fill sets the values of the network at `i` each
      // time.
      log.fill(i, record);
      read.networks += describe(record);
    }
    read.leftOut = describe(log.leftOut());
  } else if (read.kind != AirodumpFile::kNone) {
    AirodumpNetworks networks;
    EXPECT_TRUE(networks.read(stream, read.kind, zone, line).isOk());
    for (std::size_t i = 0; i < networks.size(); ++i) {
      networks.fill(i, record);
      read.networks += describe(record);
    }
    read.leftOut = describe(networks.leftOut());
  }
  return read;
}

// Unescaping applies only when the whole text is ASCII, every backslash starts an escape, and at
// least one escape stands for a byte that is not printable. "a\\,b\\\\" escapes only printable
// bytes, so it stays raw. "\\xZZ\\n" holds a backslash that is no escape, so its valid "\\n" stays
// raw too. The quotes around a text with a space at an end are dropped.
TEST(AirodumpReaderTest, EssidsRawOrEscaped) {
  static const struct {
    const char* name;
    std::string text;
    std::string essid;
  } kCases[] = {
      {"plain", "HomeNet", "HomeNet"},
      {"raw UTF-8", "B\xc3\xbcro", "B\xc3\xbcro"},
      {"raw with a comma and a backslash", "Say \"hi\", \\o/",
       "Say \"hi\", \\o/"},
      {"escapes without a byte to escape stay raw", "a\\,b\\\\", "a\\,b\\\\"},
      {"a byte above 127", "caf\\xE9.", "caf\xe9."},
      {"control characters", "a\\tb\\nc\\rd\\x01", "a\tb\nc\rd\x01"},
      {"quoted for a space at an end", "\"\\x01 x \"", "\x01 x "},
      {"escaped comma, quote, backslash", "\\xFF\\,\\\"\\\\", "\xff,\"\\"},
      {"a backslash that is no escape", "\\xZZ\\n", "\\xZZ\\n"},
      {"a cut escape", "ab\\x4", "ab\\x4"},
      {"empty", "", ""},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.essid, airodumpEssid(c.text)) << c.name;
  }
}

// The cases cover plain, transition and enterprise mappings. "SAE MGT" under "WPA3 WPA2" is the
// enterprise transition, "MGT CMAC" is WPA3 enterprise, and empty columns are open.
TEST(AirodumpReaderTest, SecurityFromPrivacyAndAuthentication) {
  static const struct {
    const char* privacy;
    const char* auth;
    Security security;
  } kCases[] = {
      {"OPN", "", Security::kOpen},
      {"", "", Security::kOpen},
      {"WEP", "", Security::kWep},
      {"WEP", "SKA", Security::kWep},
      {"WPA", "PSK", Security::kWpa},
      {"WPA2 WPA", "PSK", Security::kWpaWpa2},
      {"WPA2", "PSK", Security::kWpa2},
      {"WPA3 WPA2", "SAE", Security::kWpa3},
      {"WPA3 WPA2", "SAE PSK", Security::kWpa2Wpa3},
      {"WPA3 WPA2", "OWE", Security::kOwe},
      {"WPA2", "MGT", Security::kWpa2Eap},
      {"WPA2 WPA", "MGT", Security::kWpaWpa2Eap},
      {"WPA", "MGT", Security::kWpaEap},
      {"WPA3 WPA2", "SAE MGT", Security::kWpa2Wpa3Eap},
      {"WPA3 WPA2", "MGT CMAC", Security::kWpa3Eap},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(securityName(c.security),
              securityName(airodumpSecurity(c.privacy, c.auth)))
        << c.privacy << " / " << c.auth;
  }
}

TEST(AirodumpReaderTest, ReadsEachFile) {
  // A local time of 14:00:00 at UTC+01:00 is rendered as 13:00:00Z. Channel 6 gives 2437, channel
  // 11 gives 2462, and channel 36 gives 5180.
  const std::string homeNet =
      "02:00:00:00:00:01|HomeNet |WPA2|6 2437|-53 42 0011|-|"
      "2025-03-29T13:00:00Z 2025-03-29T13:00:02Z\n";
  static const struct {
    const char* name;
    std::string text;
    AirodumpFile kind;
    std::string networks;
    std::string leftOut;
  } kCases[] = {
      {".csv: networks, then the stations counted",
       kNetworksHead + apRow("02:00:00:00:00:01", "HomeNet") +
           apRow("02:00:00:00:00:02", "Cafe, Free WiFi", "OPN", "   ") +
           apRow("02:00:00:00:00:03", "", "WPA2", "PSK", "-76", "11") +
           kStationsHead +
           "02:00:00:00:00:AA, 2025-03-29 14:00:27, 2025-03-29 14:00:29, "
           "-50,        6, 02:00:00:00:00:01,\r\n"
           "02:00:00:00:00:AB, 2025-03-29 14:00:27, 2025-03-29 14:00:29, "
           "-50,        6, (not associated) ,Probe, One\r\n\r\n",
       AirodumpFile::kNetworks,
       homeNet + "02:00:00:00:00:02|Cafe, Free WiFi |Open|6 2437|-53 42 0001|-|"
                 "2025-03-29T13:00:00Z 2025-03-29T13:00:02Z\n"
                 "02:00:00:00:00:03| |WPA2|11 2462|-76 19 0011|-|"
                 "2025-03-29T13:00:00Z 2025-03-29T13:00:02Z\n",
       "0; clients 2"},
      {".csv: power -1 is unknown, channel -1 none, a key, 5 GHz",
       kNetworksHead +
           apRow("02:00:00:00:00:04", "B\xc3\xbcro", "WPA3 WPA2", "SAE", " -1",
                 "-1") +
           apRow("02:00:00:00:00:05", "x, y", "WEP", "   ", "-40", "36",
                 "2025-03-29 14:00:00", "12:34:56:78:90"),
       AirodumpFile::kNetworks,
       "02:00:00:00:00:04|B\xc3\xbcro |WPA3|0 0|none 0 0011|-|"
       "2025-03-29T13:00:00Z 2025-03-29T13:00:02Z\n"
       "02:00:00:00:00:05|x, y |WEP|36 5180|-40 55 0011|-|"
       "2025-03-29T13:00:00Z 2025-03-29T13:00:02Z\n",
       "0; clients 0"},
      {".csv: bad rows are counted, a cut one too",
       kNetworksHead + apRow("02:00:00:00:00:0", "short MAC") +
           apRow("02:00:00:00:00:01", "bad time", "WPA2", "PSK", "-53", " 6",
                 "2025-03-29 14:00") +
           apRow("02:00:00:00:00:01", "HomeNet") +
           "02:00:00:00:00:06, 2025-03-29 14:00:00, 2025-03-29 14:",
       AirodumpFile::kNetworks, homeNet,
       "3; 3: the BSSID is not six octets; 4: a time seen is not a date and "
       "time; 6: too few fields; clients 0"},
      {".csv: a time that is not real is no time",
       kNetworksHead + apRow("02:00:00:00:00:01", "HomeNet", "WPA2", "PSK",
                             "-53", " 6", "2025-02-30 14:00:00"),
       AirodumpFile::kNetworks,
       "02:00:00:00:00:01|HomeNet |WPA2|6 2437|-53 42 0011|-| "
       "2025-03-29T13:00:02Z\n",
       "0; clients 0"},
      {".log.csv: grouped, the ESSID from a later row, GPS time first",
       kLogHead +
           logRow("2025-03-29 14:00:00", kNoGpsTime, "", "02:00:00:00:00:01",
                  "-60", kNoFix) +
           logRow("2025-03-29 14:00:01", "2025-03-29 13:00:01", "",
                  "02:00:00:00:00:02", "-69", "48.137254,11.576324") +
           logRow("2025-03-29 14:00:02", "2025-03-29 13:00:02", "HomeNet",
                  "02:00:00:00:00:01", "-47", "48.138254,11.578324") +
           logRow("2025-03-29 14:00:03", "2025-03-29 13:00:03", "HomeNet",
                  "02:00:00:00:00:01", "-52", "48.139254,11.579324") +
           logRow("2025-03-29 14:00:04", "2025-03-29 13:00:04", "",
                  "02:00:00:00:00:AA", "-49", kNoFix, "Client") +
           logRow("2025-03-29 14:00:05", "2025-03-29 13:00:05", "",
                  "02:00:00:00:00:AA", "-49", kNoFix, "Client"),
       AirodumpFile::kLog,
       "02:00:00:00:00:01|HomeNet |Encrypted|0 0|-47 48 0011|"
       "N 48.1382540 E 11.5783240|2025-03-29T13:00:00Z "
       "2025-03-29T13:00:03Z\n"
       "02:00:00:00:00:02| |Encrypted|0 0|-69 26 0011|"
       "N 48.1372540 E 11.5763240|2025-03-29T13:00:01Z "
       "2025-03-29T13:00:01Z\n",
       "0; clients 1"},
      {".log.csv: ESSIDs with commas and a line break, cut rows",
       kLogHead +
           logRow("2025-03-29 14:00:00", kNoGpsTime, "a,b,c",
                  "02:00:00:00:00:01", "-60", kNoFix) +
           logRow("2025-03-29 14:00:01", kNoGpsTime, "two\r\nlines",
                  "02:00:00:00:00:02", "-61", kNoFix) +
           "2025-03-29 14:00:02,1900-01-00 00:00:00,cut,02:00:00:00:00:03,"
           "-50\r\n" +
           logRow("2025-03-29 14:00:03", kNoGpsTime, "x", "02:00:00:00:00:04",
                  "-62", kNoFix, "Probe") +
           logRow("2025-03-29 14:0", kNoGpsTime, "x", "02:00:00:00:00:05",
                  "-62", kNoFix) +
           "2025-03-29 14:00:05,1900-01-00 00:00:00,end,02:00:00:00:00:06,",
       AirodumpFile::kLog,
       "02:00:00:00:00:01|a,b,c |Encrypted|0 0|-60 35 0011|-|"
       "2025-03-29T13:00:00Z 2025-03-29T13:00:00Z\n"
       "02:00:00:00:00:02|two\nlines |Encrypted|0 0|-61 34 0011|-|"
       "2025-03-29T13:00:01Z 2025-03-29T13:00:01Z\n",
       "4; 5: too few fields; 6: the type is neither AP nor Client; 7: a "
       "time is not a date and time; clients 0"},
      {".kismet.csv: ';' in the ESSID, a hidden one, the best position",
       kKismetHead +
           kismetRow("1", "semi;colon", "02:00:00:00:00:01", "WPA2,AES-CCM",
                     "-53", "48.137254", "11.576324") +
           kismetRow("2", std::string(8, '\0'), "02:00:00:00:00:03", "OPN,None",
                     "-1", "0.000000", "0.000000") +
           kismetRow("3", "line\nbreak", "02:00:00:00:00:04", "WEP,WEP", "-70",
                     "0.000000", "0.000000") +
           "4;infrastructure;cut;02:00:00:00:00:05;;6;No;",
       AirodumpFile::kKismet,
       "02:00:00:00:00:01|semi;colon |Encrypted|6 2437|-53 42 0011|"
       "N 48.1372540 E 11.5763240|2025-03-29T13:00:00Z "
       "2025-03-29T13:00:09Z\n"
       "02:00:00:00:00:03| |Open|6 2437|none 0 0001|-|2025-03-29T13:00:00Z "
       "2025-03-29T13:00:09Z\n"
       "02:00:00:00:00:04|line\nbreak |WEP|6 2437|-70 25 0011|-|"
       "2025-03-29T13:00:00Z 2025-03-29T13:00:09Z\n",
       "1; 6: too few fields; clients 0"},
      {"no header", "\r\nBSSID; x\r\n", AirodumpFile::kNone, "", ""},
  };
  for (const auto& c : kCases) {
    const Read read = readText(c.text);
    // The kinds are compared as ints so that a mismatch prints as a number.
    EXPECT_EQ(static_cast<int>(c.kind), static_cast<int>(read.kind)) << c.name;
    EXPECT_EQ(c.networks, read.networks) << c.name;
    EXPECT_EQ(c.leftOut, read.leftOut) << c.name;
  }
}

// Renders each sighting as its time, dBm or "none", the latitude cut to seven characters or "-",
// and the accuracy as an int or "-".
class CollectedSightings : public SightingSink {
 public:
  void takeGrouped(const SightingStats&) override {}  // none from airodump
  void take(const Sighting& s) override {
    std::string time;
    appendIsoTime(time, s.time);
    text +=
        time + " " + (s.dBm ? std::to_string(*s.dBm) : "none") + " " +
        (s.position ? std::to_string(s.position->latitude).substr(0, 7) : "-") +
        " " + (s.accuracy ? std::to_string(int(*s.accuracy)) : "-") + "\n";
  }
  std::string text;
};

TEST(AirodumpReaderTest, LogSightingsOneASecondTheStrongest) {
  // At 14:00:00, network 01 has three rows (-60, -55, -58), so one sighting of -55 is expected.
  // The row of 02 between them does not end 01's second. The row with power -1 gives a sighting
  // whose dBm is none but which keeps its position. The accuracy is 5 for both rows with a fix.
  const std::string text =
      kLogHead +
      logRow("2025-03-29 14:00:00", kNoGpsTime, "", "02:00:00:00:00:01", "-60",
             kNoFix) +
      logRow("2025-03-29 14:00:00", kNoGpsTime, "", "02:00:00:00:00:01", "-55",
             kNoFix) +
      logRow("2025-03-29 14:00:00", kNoGpsTime, "", "02:00:00:00:00:02", "-40",
             kNoFix) +
      logRow("2025-03-29 14:00:00", kNoGpsTime, "", "02:00:00:00:00:01", "-58",
             kNoFix) +
      logRow("2025-03-29 14:00:01", "2025-03-29 13:00:01", "",
             "02:00:00:00:00:01", "-70", "48.100000,11.500000") +
      logRow("2025-03-29 14:00:02", "2025-03-29 13:00:02", "",
             "02:00:00:00:00:01", "-1", "48.200000,11.500000");
  for (const bool keep : {true, false}) {
    InputStream stream = InputStream::fromText(text);
    LocalTimeZone zone = LocalTimeZone::fixed(3600);
    std::int64_t line = 1;
    ASSERT_EQ(AirodumpFile::kLog, readAirodumpHeader(stream, &line));
    AirodumpLog log;
    log.keepSightings(keep);
    ASSERT_TRUE(log.read(stream, zone, line).isOk());
    CollectedSightings sink;
    // 0x020000000001 is the BSSID 02:00:00:00:00:01 as an integer.
    log.sightingsOf(0x020000000001, sink);
    EXPECT_EQ(keep ? "2025-03-29T13:00:00Z -55 - -\n"
                     "2025-03-29T13:00:01Z -70 48.1000 5\n"
                     "2025-03-29T13:00:02Z none 48.2000 5\n"
                   : "",
              sink.text)
        << keep;
  }
}

// A file system holding the committed capture's files, as airodump-ng
// wrote them, and a run's view of the names given.
struct CaptureFiles {
  MemoryFileSystem files;
  // The log holds a cut row, which counts as one unreadable row, and the client AA. It also holds
  // network 09, which the .csv lacks. Its HomeNet row with a fix carries a GPS time ten seconds
  // before its local time less one hour. The .kismet.csv holds network 03, which the .csv lacks.
  CaptureFiles() {
    files.addFile("d-01.csv",
                  kNetworksHead + apRow("02:00:00:00:00:01", "HomeNet") +
                      apRow("02:00:00:00:00:02", "Cafe") + kStationsHead +
                      "02:00:00:00:00:AA, 2025-03-29 14:00:27, "
                      "2025-03-29 14:00:29, -50,        6, "
                      "02:00:00:00:00:01,\r\n");
    files.addFile(
        "d-01.log.csv",
        kLogHead +
            logRow("2025-03-29 14:00:00", kNoGpsTime, "", "02:00:00:00:00:01",
                   "-60", kNoFix) +
            logRow("2025-03-29 14:00:05", "2025-03-29 12:59:50", "HomeNet",
                   "02:00:00:00:00:01", "-41", "48.137254,11.576324") +
            logRow("2025-03-29 14:00:06", kNoGpsTime, "HomeNet",
                   "02:00:00:00:00:01", "-1", kNoFix) +
            "2025-03-29 14:00:06,cut\r\n" +
            logRow("2025-03-29 14:00:07", kNoGpsTime, "Lonely",
                   "02:00:00:00:00:09", "-70", kNoFix) +
            logRow("2025-03-29 14:00:08", kNoGpsTime, "", "02:00:00:00:00:AA",
                   "-49", kNoFix, "Client"));
    files.addFile(
        "d-01.kismet.csv",
        kKismetHead + kismetRow("1", "FromKismet", "02:00:00:00:00:03",
                                "OPN,None", "-50", "1.000000", "2.000000"));
  }
};

struct Walked {
  std::vector<std::string> records;  // per source: its networks
  std::vector<std::string> leftOut;  // per source
  std::string sightings;
  std::string status;
};

// Opens, counts and walks each of `named`, as a run on files does (or as a
// run on quorvel.ini's summary, without `onFiles`).
Walked walk(MemoryFileSystem& files, const std::vector<std::string>& named,
            bool onFiles = true) {
  // Every source gets the same RunInputs, which holds every path named. The 60 is passed as it
  // stands.
  RunInputs run(60, named);
  Walked walked;
  std::vector<std::unique_ptr<RecordSource>> sources;
  CollectedSightings sink;
  for (const std::string& path : named) {
    // Each source stays in `sources`, so every file is opened and counted before any is reopened
    // and walked. This mirrors the two passes of a run.
    std::unique_ptr<RecordSource>& source = sources.emplace_back();
    Status opened = openRecordSource(files, path, &source, onFiles, &run);
    if (!opened.isOk()) {
      walked.status = opened.toString();
      return walked;
    }
    // Every source hands its sightings to the one sink. `sightings` therefore gathers the
    // sightings of all named files together.
    source->handSightingsTo(&sink);
    std::int64_t count = 0;
    if (Status counted = source->count(&count); !counted.isOk()) {
      walked.status = counted.toString();
      return walked;
    }
    walked.leftOut.push_back(std::to_string(source->unreadableCount()) +
                             " unreadable, " +
                             std::to_string(source->otherRows().clients) +
                             " clients, " + std::to_string(count) + " counted");
  }
  // The second pass reopens each source and takes records until next returns false. A failing
  // status is then recorded.
  for (auto& source : sources) {
    FileIdentity identity;
    EXPECT_TRUE(source->reopen(&identity).isOk());
    std::string text;
    AccessPointRecord record;
    while (source->next(record)) text += describe(record);
    walked.records.push_back(text);
    if (!source->status().isOk()) walked.status = source->status().toString();
  }
  walked.sightings = sink.text;
  return walked;
}

TEST(AirodumpReaderTest, FilesOfACaptureNamedTogetherAreOneInput) {
  // When the log is named beside the .csv, the log source yields no records and counts none, but
  // still reports its one unreadable row. The .csv reports the client, and HomeNet takes -41, the
  // position and the GPS time 12:59:50Z from the log. Its last time is 13:00:06Z, from the row
  // with power -1. Lonely appears only when the log is named alone, and only then does the log
  // report a client. Named beside the .csv, the .kismet.csv yields nothing and counts none.
  const std::string home =
      "02:00:00:00:00:01|HomeNet |WPA2|6 2437|-53 42 0011|-|"
      "2025-03-29T13:00:00Z 2025-03-29T13:00:02Z\n";
  const std::string cafe =
      "02:00:00:00:00:02|Cafe |WPA2|6 2437|-53 42 0011|-|"
      "2025-03-29T13:00:00Z 2025-03-29T13:00:02Z\n";
  // Completed by the log: its strongest signal and position, GPS time.
  const std::string homeFromLog =
      "02:00:00:00:00:01|HomeNet |WPA2|6 2437|-41 54 0011|"
      "N 48.1372540 E 11.5763240|2025-03-29T12:59:50Z "
      "2025-03-29T13:00:06Z\n";
  const std::string homeLogAlone =
      "02:00:00:00:00:01|HomeNet |Encrypted|0 0|-41 54 0011|"
      "N 48.1372540 E 11.5763240|2025-03-29T12:59:50Z "
      "2025-03-29T13:00:06Z\n"
      "02:00:00:00:00:09|Lonely |Encrypted|0 0|-70 25 0011|-|"
      "2025-03-29T13:00:07Z 2025-03-29T13:00:07Z\n";
  const std::string kismet =
      "02:00:00:00:00:03|FromKismet |Open|6 2437|-50 45 0001|"
      "N 1.0000000 E 2.0000000|2025-03-29T13:00:00Z 2025-03-29T13:00:09Z\n";
  // HomeNet's sightings in log order: -60 without a fix, -41 at the GPS time with a position, and
  // the power -1 row with no dBm.
  const std::string homeSightings =
      "2025-03-29T13:00:00Z -60 - -\n"
      "2025-03-29T12:59:50Z -41 48.1372 5\n"
      "2025-03-29T13:00:06Z none - -\n";
  static const struct {
    const char* name;
    std::vector<std::string> named;
    std::vector<std::string> records;
    std::vector<std::string> leftOut;
    std::string sightings;
  } kCases[] = {
      {"the .csv alone: the log is not read",
       {"d-01.csv"},
       {home + cafe},
       {"0 unreadable, 1 clients, 2 counted"},
       ""},
      {"the .csv and its log, in either order",
       {"d-01.log.csv", "d-01.csv"},
       {"", homeFromLog + cafe},
       {"1 unreadable, 0 clients, 0 counted",
        "0 unreadable, 1 clients, 2 counted"},
       homeSightings},
      {"the .csv first",
       {"d-01.csv", "d-01.log.csv"},
       {homeFromLog + cafe, ""},
       {"0 unreadable, 1 clients, 2 counted",
        "1 unreadable, 0 clients, 0 counted"},
       homeSightings},
      {"the log alone",
       {"d-01.log.csv"},
       {homeLogAlone},
       {"1 unreadable, 1 clients, 2 counted"},
       homeSightings + "2025-03-29T13:00:07Z -70 - -\n"},
      {"the .kismet.csv beside the .csv adds nothing",
       {"d-01.csv", "d-01.kismet.csv"},
       {home + cafe, ""},
       {"0 unreadable, 1 clients, 2 counted",
        "0 unreadable, 0 clients, 0 counted"},
       ""},
      {"the .kismet.csv alone",
       {"d-01.kismet.csv"},
       {kismet},
       {"0 unreadable, 0 clients, 1 counted"},
       ""},
  };
  for (const auto& c : kCases) {
    CaptureFiles capture;
    const Walked walked = walk(capture.files, c.named);
    EXPECT_EQ("", walked.status) << c.name;
    EXPECT_EQ(c.records, walked.records) << c.name;
    EXPECT_EQ(c.leftOut, walked.leftOut) << c.name;
    EXPECT_EQ(c.sightings, walked.sightings) << c.name;
  }
}

TEST(AirodumpReaderTest, RefusedAndChangedFiles) {
  // A file that only begins as airodump-ng's is handed on to the later
  // kinds: refused when none takes it, read as what it is when one does.
  static const struct {
    const char* name;
    std::string content;
    bool onFiles;
    std::string result;  // the failure, or what was counted
  } kCases[] = {
      {"none of the kinds",
       "\x7f"
       "ELF\x02\x01",
       true, "x.bin: " + notASurveyFile()},
      {"an airodump start without its header", "LocalTime, other\r\n", true,
       "x.bin: " + notASurveyFile()},
      {"a summary of quorvel.ini whose second line begins with BSS",
       "\r\nBSS\tis the type\r\n" + testing::summaryHeaderLines() +
           testing::summaryDataLine({}),
       false, "0 unreadable, 0 clients, 2 counted"},
  };
  for (const auto& c : kCases) {
    MemoryFileSystem files;
    files.addFile("x.bin", c.content);
    const Walked walked = walk(files, {"x.bin"}, c.onFiles);
    // Each case is judged by the failure status when there is one, else by the first source's
    // count line.
    EXPECT_EQ(c.result,
              walked.status.empty() ? walked.leftOut.at(0) : walked.status)
        << c.name;
  }
  // The log changed between the passes fails its own source.
  CaptureFiles capture;
  // The log is rewritten to a bare header after both sources were counted. reopen still succeeds,
  // but the first next returns false and the status reports the change.
  RunInputs run(60, {"d-01.csv", "d-01.log.csv"});
  std::unique_ptr<RecordSource> networks, log;
  ASSERT_TRUE(openRecordSource(capture.files, "d-01.csv", &networks, true, &run)
                  .isOk());
  ASSERT_TRUE(
      openRecordSource(capture.files, "d-01.log.csv", &log, true, &run).isOk());
  std::int64_t count = 0;
  ASSERT_TRUE(networks->count(&count).isOk());
  ASSERT_TRUE(log->count(&count).isOk());
  capture.files.rewrite("d-01.log.csv", kLogHead);
  FileIdentity identity;
  ASSERT_TRUE(log->reopen(&identity).isOk());
  AccessPointRecord record;
  EXPECT_FALSE(log->next(record));
  EXPECT_EQ("d-01.log.csv: changed while it was being converted",
            log->status().toString());
}

}  // namespace
}  // namespace quorvel
