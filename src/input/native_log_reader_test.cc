// The native log as a record source: the texts of each field in every
// version, the bad logs found by the counting pass, and the strongest
// check: a log and the text summary of the same access points convert to
// the same pages and maps.
#include "input/native_log_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "input/record_source.h"
#include "memory_file_system.h"
#include "native_log_text.h"
#include "recording_console.h"
#include "run/conversion_run.h"
#include "summary_text.h"
#include "survey_fixture.h"

namespace quorvel::testing {
namespace {

struct Walked {
  Status status;  // of the first step that failed, or OK
  std::int64_t count = -1;
  std::vector<AccessPointRecord> records;
  std::vector<std::string> dates;
};

// Both passes over `bytes` as the input "in.ns1".
Walked walk(const std::string& bytes,
            const std::function<void(MemoryFileSystem&)>& fault = {}) {
  // Opens, counts, reopens and walks in the order the native source needs, since next() reads
  // through the walk that reopen() builds. The first failing step ends it, so `count` stays -1 and
  // `records` stays empty when opening or counting fails.
  MemoryFileSystem files;
  files.addFile("in.ns1", bytes);
  // The fault hook changes the in-memory file system after the file is added and before anything
  // is opened or read.
  if (fault) fault(files);
  Walked walked;
  std::unique_ptr<RecordSource> source;
  walked.status = openRecordSource(files, "in.ns1", &source);
  if (!walked.status.isOk()) return walked;
  walked.status = source->count(&walked.count);
  if (!walked.status.isOk()) return walked;
  FileIdentity identity;
  walked.status = source->reopen(&identity);
  if (!walked.status.isOk()) return walked;
  AccessPointRecord record;
  // next() returns false both at the end and on failure, so status() is read after the loop to
  // tell the two apart.
  while (source->next(record)) {
    walked.records.push_back(record);
    walked.dates.push_back(record.date);
  }
  walked.status = source->status();
  return walked;
}

// What each field becomes, in the versions where its layout differs.
TEST(NativeLogReaderTest, FieldsOfEachVersion) {
  // Used only by the NaN case, whose lambda captures it by copy.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Each case changes a default LogAccessPoint for one version, then checks the record read back
  // from it.
  const struct {
    const char* name;
    std::uint32_t version;
    std::function<void(LogAccessPoint&)> change;
    std::function<void(const AccessPointRecord&, const std::string& date)>
        check;
  } kCases[] = {
      {"version 12, every field", 12,
       [](LogAccessPoint& ap) {
         // The reader keeps only the low 16 bits of the flags word, so 0x12431 becomes 0x2431
         // ("2431"). Its 0x0002 bit is clear, so the type is BSS and adHoc is false.
         ap.flags = 0x12431;
         ap.maxSnr = -5;
         ap.bestLatitude = -33.5;
         ap.bestLongitude = 151.25;
         ap.informationElements = std::string(300, '\xdd');
         ap.name = "named";
         // The second sample is positioned, so its 60-byte GPS block must be stepped over for the
         // Name and tail that follow to line up.
         ap.samples = {LogSample{}, LogSample{.positioned = true}};
       },
       [](const AccessPointRecord& r, const std::string& date) {
         EXPECT_EQ("S", r.latHemisphere);
         EXPECT_EQ("33.5000000", r.latitude);
         EXPECT_EQ("E 151.2500000", r.longitude);
         // The reader appends a space to every SSID, whatever its form.
         EXPECT_EQ("linksys ", r.ssid);
         EXPECT_EQ("BSS", r.networkType);
         EXPECT_EQ("00:06:25:a1:b2:c3",
                   r.macOctets[0] + ":" + r.macOctets[1] + ":" +
                       r.macOctets[2] + ":" + r.macOctets[3] + ":" +
                       r.macOctets[4] + ":" + r.macOctets[5]);
         // 1086444207 = 12574 days of 86400 s plus 50607 s, and 50607 s is 14:03:27. The survey
         // day is 1086393600.
         EXPECT_EQ("14:03:27 (GMT)", r.firstSeen);
         EXPECT_EQ("2004-06-05", date);
         EXPECT_EQ("-5", r.snrText);
         EXPECT_EQ(-5, r.snr);
         EXPECT_EQ("2431", r.flagsText);
         EXPECT_EQ(0x2431, r.flags);
         // The mask 1 << 6 is 0x40, and it fits in 32 bits, so it is shown as eight hex digits.
         EXPECT_EQ("00000040", r.channelBits);
         EXPECT_EQ("6", r.lastChannel);
         // The values the texts were made from.
         EXPECT_EQ(0x000625a1b2c3u, r.mac.value_or(0));
         ASSERT_TRUE(r.position.has_value());
         EXPECT_EQ(-33.5, r.position->latitude);
         EXPECT_EQ(151.25, r.position->longitude);
         EXPECT_EQ(1086444207, r.firstSeenTime.value_or(UtcTime{}).seconds);
         EXPECT_EQ(std::uint64_t{1} << 6, r.channelMask);
         EXPECT_EQ(6, r.channel);
         EXPECT_FALSE(r.adHoc);
       }},
      {"ad-hoc by the IBSS bit", 8,
       [](LogAccessPoint& ap) { ap.flags = 0x0002; },
       [](const AccessPointRecord& r, const std::string&) {
         EXPECT_EQ("ad-hoc", r.networkType);
         EXPECT_EQ("0002", r.flagsText);
         EXPECT_TRUE(r.adHoc);
       }},
      {"a channel above 31 gives sixteen digits", 7,
       [](LogAccessPoint& ap) {
         // The mask 0x1000000002 needs more than 32 bits, so all sixteen digits appear.
         ap.channels = (std::uint64_t{1} << 36) | (1u << 1);
         ap.lastChannel = 36;
       },
       [](const AccessPointRecord& r, const std::string&) {
         EXPECT_EQ("0000001000000002", r.channelBits);
         EXPECT_EQ("36", r.lastChannel);
       }},
      {"version 6: the 32-bit mask", 6,
       [](LogAccessPoint& ap) { ap.channel = 0x842; },
       [](const AccessPointRecord& r, const std::string&) {
         EXPECT_EQ("00000842", r.channelBits);
         EXPECT_EQ("", r.lastChannel);
       }},
      {"version 5: the channel number", 5,
       [](LogAccessPoint& ap) {
         // Up to version 5 the mask is 1 << channel: 1 << 11 = 0x800.
         ap.channel = 11;
         ap.samples = {LogSample{.positioned = true}, LogSample{}};
       },
       [](const AccessPointRecord& r, const std::string&) {
         EXPECT_EQ("00000800", r.channelBits);
         EXPECT_EQ("11", r.lastChannel);
         EXPECT_EQ("14:03:27 (GMT)", r.firstSeen);
       }},
      {"version 3: 32-bit times in samples", 3,
       [](LogAccessPoint& ap) {
         // 1 << 40 = 0x10000000000 gives sixteen digits. Up to version 4, times are 4-byte time_t,
         // in the samples as in the fixed fields.
         ap.channel = 40;
         ap.samples = {LogSample{.positioned = true}, LogSample{}};
       },
       [](const AccessPointRecord& r, const std::string& date) {
         EXPECT_EQ("0000010000000000", r.channelBits);
         EXPECT_EQ("2004-06-05", date);
       }},
      {"version 1: no position", 1,
       [](LogAccessPoint& ap) { ap.channel = 200; },
       [](const AccessPointRecord& r, const std::string& date) {
         EXPECT_EQ("N", r.latHemisphere);
         EXPECT_EQ("0.0000000", r.latitude);
         EXPECT_EQ("E 0.0000000", r.longitude);
         EXPECT_EQ("00000000", r.channelBits);
         EXPECT_EQ("2004-06-05", date);
       }},
      {"a position that is not a number", 11,
       [=](LogAccessPoint& ap) { ap.bestLongitude = nan; },
       [](const AccessPointRecord& r, const std::string&) {
         EXPECT_EQ("N", r.latHemisphere);
         EXPECT_EQ("0.0000000", r.latitude);
         EXPECT_EQ("E 0.0000000", r.longitude);
       }},
      {"an infinite position", 2,
       [](LogAccessPoint& ap) {
         ap.bestLatitude = -std::numeric_limits<double>::infinity();
       },
       [](const AccessPointRecord& r, const std::string&) {
         EXPECT_EQ("N", r.latHemisphere);
         EXPECT_EQ("E 0.0000000", r.longitude);
       }},
      {"a FILETIME of 0", 12,
       [](LogAccessPoint& ap) { ap.firstSeen = -11644473600; },
       [](const AccessPointRecord& r, const std::string& date) {
         EXPECT_EQ("", r.firstSeen);
         EXPECT_EQ("", date);
       }},
      {"a time_t before 1970", 4, [](LogAccessPoint& ap) { ap.firstSeen = -5; },
       [](const AccessPointRecord& r, const std::string& date) {
         EXPECT_EQ("", r.firstSeen);
         EXPECT_EQ("", date);
       }},
      {"the 16-bit length form", 9,
       [](LogAccessPoint& ap) {
         // 302 bytes do not fit a length byte, so the length is written as 0xFF plus 16 bits. The
         // tab and newline are kept as stored.
         ap.ssid = std::string(300, 'L') + "\t\n";
         ap.ssidForm = LogString::kLong;
       },
       [](const AccessPointRecord& r, const std::string&) {
         EXPECT_EQ(std::string(300, 'L') + "\t\n ", r.ssid);
       }},
      {"the wide form, as UTF-8", 10,
       [](LogAccessPoint& ap) {
         // The four-byte UTF-8 character goes into the log as a surrogate pair, and appendUtf16()
         // joins it back together.
         ap.ssid = "Caf\xC3\xA9 \xF0\x9F\x93\xB6";
         ap.ssidForm = LogString::kWide;
       },
       [](const AccessPointRecord& r, const std::string&) {
         EXPECT_EQ("Caf\xC3\xA9 \xF0\x9F\x93\xB6 ", r.ssid);
       }},
      {"8-bit bytes as stored", 12,
       [](LogAccessPoint& ap) { ap.ssid = std::string("a\0\xff\xe9", 4); },
       [](const AccessPointRecord& r, const std::string&) {
         EXPECT_EQ(std::string("a\0\xff\xe9 ", 5), r.ssid);
       }},
  };
  // A default access point comes first and the changed one second, and junk follows the last one.
  // This shows that trailing bytes are ignored, that the count is 2, and that the first record
  // does not disturb the second.
  for (const auto& c : kCases) {
    LogAccessPoint ap;
    c.change(ap);
    Walked walked = walk(nativeLog(c.version, {LogAccessPoint(), ap}) +
                         "bytes after the last access point");
    ASSERT_TRUE(walked.status.isOk())
        << c.name << ": " << walked.status.toString();
    EXPECT_EQ(2, walked.count) << c.name;
    ASSERT_EQ(2u, walked.records.size()) << c.name;
    SCOPED_TRACE(c.name);
    c.check(walked.records[1], walked.dates[1]);
  }
}

// "30 14 01 00" as bytes.
std::string bytesOf(std::string_view hex) {
  // Reads two hex digits every three characters. `| 0x20` lowers letters; the digits are not
  // validated.
  std::string bytes;
  const auto digit = [](char c) {
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
  };
  for (std::size_t i = 0; i + 1 < hex.size(); i += 3) {
    bytes.push_back(static_cast<char>(digit(hex[i]) << 4 | digit(hex[i + 1])));
  }
  return bytes;
}

// Version 12 tells the security by the information elements; before it, and
// for an access point logged without elements, only the privacy bit.
TEST(NativeLogReaderTest, SecurityOfEachVersion) {
  // RSN with PSK; WPA with PSK.
  const std::string rsn = bytesOf(
      "30 14 01 00 00 0F AC 04 01 00 00 0F AC 04 01 00 00 0F AC 02 0C 00");
  const std::string wpa = bytesOf(
      "DD 16 00 50 F2 01 01 00 00 50 F2 02 01 00 00 50 F2 02 01 00 00 50 F2 "
      "02");
  // An SSID element alone, so that these cases still have elements but neither RSN nor WPA.
  const std::string ssid = bytesOf("00 04 68 6F 6D 65");
  static const struct {
    const char* name;
    std::uint32_t version;
    std::uint32_t flags;
    std::string elements;
    const char* security;
  } kCases[] = {
      {"RSN", 12, 0x0411, ssid + rsn, "WPA2"},
      {"WPA and RSN", 12, 0x0011, ssid + wpa + rsn, "WPA/WPA2"},
      {"privacy, neither element", 12, 0x0011, ssid, "WEP"},
      {"no privacy, neither element", 12, 0x0001, ssid, "Open"},
      {"no elements", 12, 0x0011, "", "Encrypted"},
      {"no elements, no privacy", 12, 0x0001, "", "Open"},
      {"elements that run past their end", 12, 0x0011, std::string(300, '\xdd'),
       "WEP"},
      {"beyond the bytes read of the elements", 12, 0x0011,
       rsn + std::string(70000, '\0') + wpa, "WPA2"},
      {"version 11", 11, 0x0011, "", "Encrypted"},
      {"version 11, open", 11, 0x0001, "", "Open"},
  };
  for (const auto& c : kCases) {
    LogAccessPoint ap;
    ap.flags = c.flags;
    ap.informationElements = c.elements;
    // A second access point with WPA elements checks that the reader stays in step past the first
    // one's elements. Before version 12 no elements are read, so it shows only "Encrypted".
    LogAccessPoint after;
    after.ssid = "after";
    after.informationElements = wpa;
    Walked walked = walk(nativeLog(c.version, {ap, after}));
    ASSERT_TRUE(walked.status.isOk())
        << c.name << ": " << walked.status.toString();
    ASSERT_EQ(2u, walked.records.size()) << c.name;
    EXPECT_EQ(c.security, securityName(walked.records[0].security)) << c.name;
    EXPECT_EQ("after ", walked.records[1].ssid) << c.name;
    EXPECT_EQ(c.version >= 12 ? "WPA" : "Encrypted",
              securityName(walked.records[1].security))
        << c.name;
  }
}

// The counting pass walks every access point and sample, so a bad log is
// refused before any page; each reason names the access point and the
// byte where reading stopped.
TEST(NativeLogReaderTest, BadLogs) {
  LogAccessPoint ap;
  ap.ssid = "a";
  // Header at 0–11; SSID at 12–13; the fixed part (62 bytes) from 14, with the sample count at 72;
  // Name length at 76; the 44-byte tail at 77–120, its last 4 bytes (117) the element length; the
  // file ends at 121.
  const std::string one = nativeLog(12, {ap});  // 12 + 109 bytes
  LogAccessPoint sampled = ap;
  sampled.samples = {LogSample{.positioned = true}};
  const std::string withSample = nativeLog(8, {ap, sampled});
  // Writes `value` little-endian over the four bytes at `at`.
  const auto patched = [](std::string bytes, std::size_t at,
                          std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
      bytes[at + i] = static_cast<char>(value >> 8 * i);
    return bytes;
  };
  LogAccessPoint wide = ap;
  wide.ssid = "wide name";
  wide.ssidForm = LogString::kWide;
  const std::string wideLog = nativeLog(12, {wide});
  const struct {
    const char* name;
    std::string bytes;
    std::string reason;
    std::function<void(MemoryFileSystem&)> fault = {};
  } kCases[] = {
      {"only the mark", "NetS", "ends inside the header at byte 4"},
      {"a version cut short", std::string("NetS\x0c\0", 6),
       "ends inside the header at byte 6"},
      {"no count", std::string("NetS\x0c\0\0\0\x01", 9),
       "ends inside the header at byte 9"},
      {"version 0", patched(one, 4, 0),
       "NetStumbler log version 0 is not supported"},
      {"version 13", patched(one, 4, 13),
       "NetStumbler log version 13 is not supported"},
      {"version 2^32 - 1", patched(one, 4, 0xFFFFFFFF),
       "NetStumbler log version 4294967295 is not supported"},
      {"fewer access points than the header says", patched(one, 8, 2),
       "ends inside access point 2 at byte 121"},
      {"four billion access points", patched(one, 8, 0xFFFFFFFF),
       "ends inside access point 2 at byte 121"},
      {"ends inside an access point", one.substr(0, 60),
       "ends inside access point 1 at byte 60"},
      {"ends inside the second", withSample.substr(0, withSample.size() - 30),
       "ends inside access point 2 at byte " +
           std::to_string(withSample.size() - 30)},
      {"ends inside a GPS block", withSample.substr(0, withSample.size() - 50),
       "ends inside access point 2 at byte " +
           std::to_string(withSample.size() - 50)},
      {"an SSID past the end",
       std::string("NetS\x0c\0\0\0\x01\0\0\0\x20"
                   "abc",
                   16),
       "ends inside access point 1 at byte 16"},
      {"a 16-bit SSID length past the end",
       std::string("NetS\x0c\0\0\0\x01\0\0\0\xff\xfd\xff", 15) +
           std::string(1000, 'x'),
       "ends inside access point 1 at byte 1015"},
      {"a wide SSID past the end", wideLog.substr(0, 20),
       "ends inside access point 1 at byte 20"},
      {"four billion samples", patched(one, 72, 0xFFFFFFFF),
       "ends inside access point 1 at byte 121"},
      {"information elements past the end", patched(one, 117, 0xFFFFFFF0),
       "ends inside access point 1 at byte 121"},
      {"a read that fails", one, "Input/output error",
       [](MemoryFileSystem& f) { f.failReadsAfter("in.ns1", 50); }},
  };
  for (const auto& c : kCases) {
    Walked walked = walk(c.bytes, c.fault);
    EXPECT_EQ("in.ns1: " + c.reason, walked.status.toString()) << c.name;
    // The counting pass fails first in every case, so next() hands out nothing.
    EXPECT_TRUE(walked.records.empty()) << c.name;
  }
}

// The summary the survey tool's text export writes for these access
// points, by the rules of the export (its own texts, not the reader's):
// `times` gives each one's first seen date and time of day, or empty ones.
std::string textExport(
    std::uint32_t version, const std::vector<LogAccessPoint>& aps,
    const std::vector<std::pair<std::string, std::string>>& times) {
  // The sign is read from the rounded text. -1e-9 prints "-0.0000000", and strtod gives -0.0,
  // which is not < 0, so it is "N 0.0000000". -0.00000006 prints "-0.0000001", so it is "W
  // 0.0000001".
  const auto degrees = [](double value, const char* positive,
                          const char* negative) {
    char text[400];
    std::snprintf(text, sizeof text, "%.7f", value);
    if (text[0] != '-') return std::string(positive) + " " + text;
    return std::string(std::strtod(text, nullptr) < 0 ? negative : positive) +
           " " + (text + 1);
  };
  // Eight digits when the value fits 32 bits, else sixteen, as in the reader's channel texts.
  const auto hex = [](std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, value >> 32 ? "%016llx" : "%08llx",
                  static_cast<unsigned long long>(value));
    return std::string(text);
  };
  std::string text = summaryHeaderLines("\r\n");
  // The first access point always differs from this, so a date line opens the summary. After that,
  // a date line comes only where the date changes.
  std::string date = "(none yet)";
  for (std::size_t i = 0; i < aps.size(); ++i) {
    const LogAccessPoint& ap = aps[i];
    if (times[i].first != date) {
      date = times[i].first;
      text += summaryDateLine(date) + "\r\n";
    }
    SummaryLine l;
    // As in the reader, a position exists only from version 2 on, and only when both degrees are
    // finite.
    const bool positioned = version >= 2 && std::isfinite(ap.bestLatitude) &&
                            std::isfinite(ap.bestLongitude);
    l.latitude =
        positioned ? degrees(ap.bestLatitude, "N", "S") : "N 0.0000000";
    l.longitude =
        positioned ? degrees(ap.bestLongitude, "E", "W") : "E 0.0000000";
    l.ssid = ap.ssid;
    l.type = ap.flags & 2 ? "ad-hoc" : "BSS";
    char mac[20];
    std::snprintf(mac, sizeof mac, "%02x:%02x:%02x:%02x:%02x:%02x", ap.bssid[0],
                  ap.bssid[1], ap.bssid[2], ap.bssid[3], ap.bssid[4],
                  ap.bssid[5]);
    l.mac = mac;
    l.time = times[i].second.empty() ? "@" : times[i].second;
    l.snr = ap.maxSnr;
    // The export's signal and noise fields are the stored dBm values plus 149.
    l.signal = ap.maxSignal + 149;
    l.noise = ap.minNoise + 149;
    char flags[8];
    std::snprintf(flags, sizeof flags, "%04x", ap.flags & 0xFFFF);
    l.flags = flags;
    l.channelBits = version <= 5   ? hex(std::uint64_t{1} << ap.channel)
                    : version == 6 ? hex(ap.channel)
                                   : hex(ap.channels);
    l.beaconInterval = ap.beaconInterval;
    l.dataRate = ap.dataRate;
    l.lastChannel = static_cast<int>(ap.lastChannel);
    std::string line = summaryDataLine(l);
    // An access point without a time is written with "@", and then "\t@ (GMT)\t", 9 characters,
    // becomes two tabs: an empty time field.
    const std::size_t noTime = line.find("\t@ (GMT)\t");
    if (noTime != std::string::npos) line.replace(noTime, 9, "\t\t");
    text += line + "\r\n";
  }
  return text;
}

// Every file a run with both maps leaves, by name.
std::map<std::string, std::string> convertWithMaps(const std::string& input) {
  // Both inputs are stored as "in.dat" under the same settings, so their outputs can be compared
  // file by file. The result holds every file but the input, plus the console transcript.
  MemoryFileSystem files;
  files.addFile("in.dat", input);
  files.addFile("macs.dat", manufacturerTable());
  files.addFile("quorvel.ini", "in.dat\nout\nhtm\n4\nSurvey <log>\n");
  RecordingConsole console;
  RunOptions options;
  options.waitForKey = false;
  options.outputs["kml"] = "";
  options.outputs["gpx"] = "";
  EXPECT_EQ(ExitStatus::kComplete, runConversion(files, console, options))
      << console.transcript() << console.errors();
  std::map<std::string, std::string> out;
  for (const std::string& name : files.names()) {
    if (name != "in.dat") out[name] = files.content(name);
  }
  out["console"] = console.transcript();
  return out;
}

// The strongest check: a log and the text export of the same access
// points give the same pages, maps and console, byte for byte, in every
// version, but for the pages' footer naming the log as their source.
TEST(NativeLogReaderTest, ConvertsAsItsTextExport) {
  std::vector<LogAccessPoint> aps;
  std::vector<std::pair<std::string, std::string>> times;
  const auto add = [&](LogAccessPoint ap, const char* date, const char* time) {
    aps.push_back(std::move(ap));
    times.emplace_back(date, time);
  };
  const struct {
    const char* ssid;
    LogString form;
  } kSsids[] = {
      {"linksys", LogString::kShort},
      {"", LogString::kShort},
      {"ACME Corp (Lab)", LogString::kShort},
      {"(x) y (z", LogString::kLong},
      {"<b>Smith & Sons</b> \"q\" 'a'", LogString::kShort},
      {"Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\xB6", LogString::kWide},
      {"Caf\xE9 libre", LogString::kLong},
      {"home  network ", LogString::kWide},
  };
  // The last octet steps by 0x31, wrapping at 256, and also varies the latitude, SNR and sample
  // count. The first access point gets 49: latitude +0.049, SNR 49, one positioned sample.
  std::uint8_t octet = 0;
  for (const auto& s : kSsids) {
    LogAccessPoint ap;
    ap.ssid = s.ssid;
    ap.ssidForm = s.form;
    ap.bssid = {0x00, 0x0f, 0x66, 0x07, 0x77, octet};
    octet += 0x31;
    ap.bestLatitude += octet * 0.001;
    ap.maxSnr = octet % 50;
    ap.samples.resize(octet % 3, LogSample{.positioned = octet % 2 == 1});
    add(ap, "2004-06-05", "14:03:27");
  }
  LogAccessPoint south;
  south.bestLatitude = -33.8688197;
  south.bestLongitude = 151.2092955;
  south.flags = 0x0002;
  // 1086393600 + 86400: midnight after the first survey day.
  south.firstSeen = 1086480000;  // the next day, at midnight
  add(south, "2004-06-06", "00:00:00");
  LogAccessPoint tiny;
  tiny.bestLatitude = -1e-9;
  tiny.bestLongitude = -0.00000006;
  tiny.flags = 0x10401;
  tiny.channel = 40;
  tiny.channels = std::uint64_t{1} << 40;
  add(tiny, "2004-06-06", "14:03:27");
  tiny.firstSeen = 1086444207;
  LogAccessPoint unfixed;
  unfixed.bestLatitude = std::numeric_limits<double>::quiet_NaN();
  unfixed.firstSeen = -11644473600;  // FILETIME 0, or time_t -11644473600
  add(unfixed, "", "");
  LogAccessPoint zero;
  zero.bestLatitude = 0;
  zero.bestLongitude = 0;
  add(zero, "2004-06-05", "14:03:27");
  // 14:03:27 on the first day again: the date header comes back.
  aps.back().firstSeen = 1086444207;
  // aps[size - 3] is `tiny`, moved to 14:03:27 on the next day to match its time pair.
  aps[aps.size() - 3].firstSeen = 1086444207 + 86400;

  for (std::uint32_t version = 1; version <= 12; ++version) {
    SCOPED_TRACE("version " + std::to_string(version));
    std::vector<LogAccessPoint> forVersion = aps;
    if (version <= 4) {
      // A 32-bit time holds no FILETIME of 0: before 1970 instead.
      forVersion[forVersion.size() - 2].firstSeen = -1;
    }
    const auto fromLog = convertWithMaps(nativeLog(version, forVersion));
    const auto fromText =
        convertWithMaps(textExport(version, forVersion, times));
    // Both runs must leave the same set of files before their contents are compared.
    ASSERT_EQ(fromText.size(), fromLog.size());
    for (const auto& [name, content] : fromText) {
      EXPECT_TRUE(content == fromLog.at(name)) << name << ":\n"
                                               << content << "\n---\n"
                                               << fromLog.at(name);
    }
    ASSERT_TRUE(fromLog.count("out_3.htm"));
    EXPECT_NE(std::string::npos,
              fromLog.at("out_2.htm").find("&lt;b&gt;Smith &amp; Sons"));
    // Version 1 holds no positions, so its maps hold no points.
    EXPECT_EQ(version >= 2, fromLog.at("out.kml").find("ACME Corp (Lab)") !=
                                std::string::npos);
  }
}

}  // namespace
}  // namespace quorvel::testing
