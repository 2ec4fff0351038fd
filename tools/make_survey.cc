// Writes a made-up survey summary in the survey tool's text format to
// standard output: CR LF line ends, a date header for each survey day, and
// access points with the mix of names, types, flags and signal levels that
// real drives show.  Used for the bundled example and the benchmark.
// With --log it writes the same access points as a NetStumbler log of
// VERSION (12 unless given), each with 10 samples, which converts to the
// same pages.  With --table it writes a manufacturer table of PAIRS pairs
// instead, which knows the makers of every address prefix the surveys use.
// With --first, the access points are the networks FIRST, FIRST + 1, ... by
// their MACs, so that surveys can share networks.  With --wigle it writes a
// WiGLE CSV file of OBSERVATIONS rows of NETWORKS networks, each heard as
// often as the others, the rows of about a hundred networks at a time
// interleaved, as a drive hears them (with --wigle-drive the positions are
// those of a car on a street grid, a fix a second, rather than a random
// walk of tens of metres a row); with --airodump-log, airodump-ng's
// log.csv of the same drive.  With --vistumbler it writes a Vistumbler .vs1
// of NETWORKS networks with ENTRIES history entries in all: a GPS row for
// every tenth entry (one scan a second), each network heard in about ten
// consecutive scans.  With --kismet it writes the SQL text of a Kismet
// log (db_version 9) of NETWORKS access points and PACKETS packets, heard
// the same way, for the sqlite3 shell:
// `make-survey --kismet 10000 1000000 | sqlite3 drive.kismet`.
//
//   make-survey COUNT [DAYS]
//   make-survey --log COUNT [DAYS [VERSION]]
//   make-survey --first FIRST COUNT
//   make-survey --table PAIRS
//   make-survey --wigle NETWORKS OBSERVATIONS
//   make-survey --wigle-drive NETWORKS OBSERVATIONS
//   make-survey --airodump-log NETWORKS OBSERVATIONS
//   make-survey --vistumbler NETWORKS ENTRIES
//   make-survey --kismet NETWORKS PACKETS
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kismet_log_text.h"
#include "native_log_text.h"
#include "summary_text.h"

namespace {

// A small deterministic generator, so that the same count always gives the
// same file.
class Random {
 public:
  std::uint32_t next() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::uint32_t>(state_ >> 33);
  }
  int below(int n) {
    return static_cast<int>(next() % static_cast<unsigned>(n));
  }

 private:
  std::uint64_t state_ = 0x5eed;
};

const char* const kNames[] = {
    "linksys",      "default",   "NETGEAR",       "",
    "home network", "WLAN",      "tsunami",       "Apple Network 4a2f1c",
    "Smith & Sons", "belkin54g", "dlink",         "SpeedTouch",
    "HP Printer",   "free wifi", "airport",       "<guest>",
    "O'Brien's",    "2WIRE217",  "caf\xe9 libre", "ACME Corp (Lab)",
};
const char* const kPrefixes[] = {
    "00:06:25", "00:09:5b", "00:0f:66", "00:40:96", "00:a0:f8", "00:30:65",
    "00:02:2d", "00:60:1d", "00:0c:41", "00:11:95", "00:13:10", "00:14:bf",
    "00:90:4b", "00:0d:88", "00:12:17", "00:04:e2",
};
// Capability flags as the survey tool writes them; those with the privacy
// bit 0x0010 select the marked icon set.
const char* const kFlags[] = {"0011", "0001", "0011", "0411", "0431",
                              "0001", "0011", "0021", "0010", "0012"};

using quorvel::testing::summaryDataLine;
using quorvel::testing::SummaryLine;

void writeLine(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fwrite("\r\n", 1, 2, stdout);
}

int writeTable(long pairs) {
  std::printf("// Made-up manufacturer table of %ld pairs\n", pairs);
  Random random;
  const long known = sizeof kPrefixes / sizeof kPrefixes[0];
  for (long i = 0; i < pairs; ++i) {
    if (i % 500 == 0) std::printf("// block %ld\n\n", i / 500);
    // The survey's prefixes are spread over the table, the rest is drawn.
    if (i % (pairs / known + 1) == 0 && i / (pairs / known + 1) < known) {
      const char* p = kPrefixes[i / (pairs / known + 1)];
      std::printf("%c%c%c%c%c%c\n", p[0], p[1], p[3], p[4], p[6], p[7]);
    } else {
      std::printf("%06x\n", random.next() & 0xffffff);
    }
    std::printf("Maker %ld Communications & Networks, Inc.\n", i);
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}

// The MAC of network `index`: one of the known prefixes, then the index.
void networkMac(long index, char* text, std::size_t size) {
  std::snprintf(text, size, "%s:%02lx:%02lx:%02lx", kPrefixes[index % 16],
                (index / 16) >> 16 & 0xff, (index / 16) >> 8 & 0xff,
                (index / 16) & 0xff);
}

const char* const kAuthModes[] = {
    "[WPA2-PSK-CCMP][ESS]",      "[ESS]",
    "[WPA2-PSK-CCMP][WPS][ESS]", "[WEP][ESS]",
    "[WPA-PSK-TKIP][ESS]",       "[IBSS]",
    "[WPA3-SAE-CCMP][ESS]",      "[WPA2-EAP-CCMP][ESS]"};

// A car on a street grid of 200 m blocks at 12 m/s, a GPS fix a second
// with up to 2 m of noise, turning at a corner one time in three.
class GridDrive {
 public:
  // The fix of second `second` (asked in order).
  void at(long second, Random& random, double* latitude, double* longitude) {
    while (second_ < second) {
      ++second_;
      along_ += 12;
      if (along_ >= 200) {
        along_ -= 200;
        if (random.below(3) == 0)
          heading_ = (heading_ + 1 + random.below(2) * 2) % 4;
      }
      static constexpr int kEast[] = {0, 1, 0, -1};
      static constexpr int kNorth[] = {1, 0, -1, 0};
      east_ += 12 * kEast[heading_];
      north_ += 12 * kNorth[heading_];
      noiseEast_ = (random.below(400) - 200) * 0.01;
      noiseNorth_ = (random.below(400) - 200) * 0.01;
    }
    *latitude = 47.1234567 + (north_ + noiseNorth_) / 111195.0;
    *longitude = -122.1234567 + (east_ + noiseEast_) / 75760.0;
  }

 private:
  long second_ = 0;
  double along_ = 0, east_ = 0, north_ = 0, noiseEast_ = 0, noiseNorth_ = 0;
  int heading_ = 0;
};

int writeWigle(long networks, long observations, bool drive = false) {
  std::fputs(
      "WigleWifi-1.6,appRelease=make-survey,model=bench,release=1,device=x,"
      "display=x,board=x,brand=x,star=Sol,body=3,subBody=0\r\n"
      "MAC,SSID,AuthMode,FirstSeen,Channel,Frequency,RSSI,CurrentLatitude,"
      "CurrentLongitude,AltitudeMeters,AccuracyMeters,RCOIs,MfgrId,Type\r\n",
      stdout);
  if (networks < 1) return std::fflush(stdout) == 0 ? 0 : 1;
  Random random;
  const long each = std::max(1L, observations / networks);
  const long window = 100;
  double latitude = 47.1234567, longitude = -122.1234567;
  GridDrive car;
  char mac[32];
  for (long row = 0; row < observations; ++row) {
    // A window of networks is heard `each` times, their rows mixed.
    const long block = row / (window * each);
    const long network = std::min(networks - 1, block * window + row % window);
    const long seconds = 20 * 3600 + row / 10;
    if (drive) {
      car.at(seconds, random, &latitude, &longitude);
    } else {
      latitude += (random.below(200) - 100) * 0.0000037;
      longitude += (random.below(200) - 100) * 0.0000031;
    }
    networkMac(network, mac, sizeof mac);
    const int channel = 1 + static_cast<int>(network % 11);
    const int rssi = -30 - random.below(65);
    const bool fix = random.below(20) != 0;
    std::printf(
        "%s,%s,%s,2025-03-%02ld %02ld:%02ld:%02ld,%d,%d,%d,%.7f,%.7f,12,5,,,"
        "WIFI\r\n",
        mac, kNames[network % 20], kAuthModes[network % 8],
        21 + seconds / 86400, seconds / 3600 % 24, seconds / 60 % 60,
        seconds % 60, channel, 2407 + 5 * channel, rssi, fix ? latitude : 0.0,
        fix ? longitude : 0.0);
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}

// Kismet's bit fields of the encryption kinds the drive mixes: open, WPA2
// PSK with CCMP, WEP, WPA3 SAE, WPA2 enterprise.
const std::uint64_t kCryptBitfields[] = {
    0, (1ull << 1) | (1ull << 3) | (1ull << 10) | (1ull << 26) | (1ull << 38),
    1ull << 0, (1ull << 1) | (1ull << 4) | (1ull << 26) | (1ull << 44),
    (1ull << 1) | (1ull << 3) | (1ull << 26) | (1ull << 37)};
const char* const kCryptStrings[] = {"Open", "WPA2-PSK", "WEP", "WPA3-SAE",
                                     "WPA2-EAP"};

int writeKismet(long networks, long packets) {
  const int version = 9;
  std::fputs(quorvel::testing::kismetSchemaSql(version).c_str(), stdout);
  std::fputs("BEGIN;\n", stdout);
  const long each = std::max(1L, packets / std::max(1L, networks));
  const long window = 100;
  const std::int64_t start = 1750000000;
  char mac[32];
  for (long network = 0; network < networks; ++network) {
    networkMac(network, mac, sizeof mac);
    quorvel::testing::KismetDevice device;
    device.mac = mac;
    for (char& c : device.mac) c = static_cast<char>(std::toupper(c));
    device.ssid = kNames[network % 20];
    device.cloaked = device.ssid.empty();
    device.type = network % 25 == 24 ? "Wi-Fi Ad-Hoc" : "Wi-Fi AP";
    device.cryptBitfield = kCryptBitfields[network % 5];
    device.cryptSet.reset();
    device.cryptString = kCryptStrings[network % 5];
    const int channel = 1 + static_cast<int>(network % 11);
    device.channel = std::to_string(channel);
    device.ssidChannel = network % 3 == 0 ? "" : device.channel;
    device.frequencyKhz = (2407 + 5 * channel) * 1000.0;
    device.firstTime = start + (network / window) * each * window / 10;
    device.lastTime = device.firstTime + each * window / 10;
    device.ssidHash = 1000003u * static_cast<std::uint64_t>(network);
    std::fputs(quorvel::testing::kismetDeviceSql(device, version).c_str(),
               stdout);
  }
  Random random;
  double latitude = 47.1234567, longitude = -122.1234567;
  for (long row = 0; row < packets && networks > 0; ++row) {
    const long block = row / (window * each);
    const long network = std::min(networks - 1, block * window + row % window);
    latitude += (random.below(200) - 100) * 0.0000037;
    longitude += (random.below(200) - 100) * 0.0000031;
    networkMac(network, mac, sizeof mac);
    for (char* c = mac; *c != '\0'; ++c) {
      *c = static_cast<char>(std::toupper(*c));
    }
    const bool fix = random.below(20) != 0;
    const int signal = -30 - random.below(65);
    std::printf(
        "INSERT INTO packets VALUES (%lld, 0, 'IEEE802.11', '%s', "
        "'FF:FF:FF:FF:FF:FF', '%s', 2437000, '0', %.7f, %.7f, 12.0, 30.0, 0, "
        "200, %d, 'uuid', 127, NULL, 0, '', 1.0, 0, %ld, 200);\n",
        static_cast<long long>(start + row / 10), mac, mac,
        fix ? latitude : 0.0, fix ? longitude : 0.0, signal, row);
  }
  std::fputs("COMMIT;\n", stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

// A Vistumbler .vs1 of the same kind of drive.
const char* const kVistumblerSecurity[] = {
    "WPA2-Personal|CCMP", "Open|None",           "WPA2-Personal|CCMP",
    "Open|WEP",           "WPA-Personal|TKIP",   "Open|None",
    "WPA3-Personal|CCMP", "WPA2-Enterprise|CCMP"};

int writeVistumbler(long networks, long entries) {
  std::fputs(
      "\xEF\xBB\xBF# Vistumbler VS1 - Detailed Export Version 4.0\r\n"
      "# Created By: make-survey\r\n"
      "# GpsID|Latitude|Longitude|NumOfSatalites|"
      "HorizontalDilutionOfPrecision|Altitude(m)|"
      "HeightOfGeoidAboveWGS84Ellipsoid(m)|Speed(km/h)|Speed(MPH)|"
      "TrackAngle(Deg)|Date(UTC y-m-d)|Time(UTC h:m:s.ms)\r\n",
      stdout);
  if (networks < 1) return std::fflush(stdout) == 0 ? 0 : 1;
  Random random;
  const long scans = std::max(1L, entries / 10);
  double minutes = 4707.4074;  // N 47 07.4074'
  for (long g = 1; g <= scans; ++g) {
    minutes += (random.below(200) - 100) * 0.0002;
    const long seconds = 20 * 3600 + g;
    std::printf(
        "%ld|N %.4f|W 12207.4074|08|0.9|61.2|-17.3|40.1|24.9|90.0|"
        "2025-03-%02ld|%02ld:%02ld:%02ld.%03ld\r\n",
        g, random.below(20) != 0 ? minutes : 0.0, 21 + seconds / 86400,
        seconds / 3600 % 24, seconds / 60 % 60, seconds % 60, g * 37 % 1000);
  }
  std::fputs(
      "# SSID|BSSID|MANUFACTURER|Authentication|Encryption|Security Type|"
      "Radio Type|Channel|Basic Transfer Rates|Other Transfer Rates|High "
      "Signal|High RSSI|Network Type|Label|GID,SIGNAL,RSSI\r\n",
      stdout);
  const long each = std::max(1L, entries / networks);
  char mac[32];
  for (long n = 0; n < networks; ++n) {
    networkMac(n, mac, sizeof mac);
    const int channel = 1 + static_cast<int>(n % 11);
    std::printf(
        "%s|%s|Maker|%s|3|802.11n|%d|1 2 5.5 11|6 9 12 18 24|80|-45|"
        "%s|unknown|",
        kNames[n % 20], mac, kVistumblerSecurity[n % 8], channel,
        n % 8 == 5 ? "Adhoc" : "Infrastructure");
    const long firstScan = n * scans / networks;
    for (long k = 0; k < each; ++k) {
      const int rssi = -30 - random.below(65);
      std::printf("%s%ld,%d,%d", k == 0 ? "" : "\\",
                  (firstScan + k) % scans + 1, (rssi + 100) * 100 / 70, rssi);
    }
    std::fputs("\r\n", stdout);
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}

// airodump-ng's log.csv of the same drive as writeWigle: one row a frame,
// GPS time and position on the rows with a fix.
int writeAirodumpLog(long networks, long observations) {
  std::fputs(
      "LocalTime, GPSTime, ESSID, BSSID, Power, Security, Latitude, "
      "Longitude, Latitude Error, Longitude Error, Type\r\n",
      stdout);
  if (networks < 1) return std::fflush(stdout) == 0 ? 0 : 1;
  static const char* const kSecurity[] = {" WPA2 ", " OPN", " WEP ",
                                          " WPA2  WPA "};
  Random random;
  const long each = std::max(1L, observations / networks);
  const long window = 100;
  double latitude = 47.1234567, longitude = -122.1234567;
  char mac[32];
  for (long row = 0; row < observations; ++row) {
    const long block = row / (window * each);
    const long network = std::min(networks - 1, block * window + row % window);
    latitude += (random.below(200) - 100) * 0.0000037;
    longitude += (random.below(200) - 100) * 0.0000031;
    networkMac(network, mac, sizeof mac);
    const long seconds = 20 * 3600 + row / 10;
    const long local = seconds + 3600;
    const int power = -30 - random.below(65);
    const bool fix = random.below(20) != 0;
    char gps[32] = "1900-01-00 00:00:00";
    if (fix) {
      std::snprintf(gps, sizeof gps, "2025-03-%02ld %02ld:%02ld:%02ld",
                    21 + seconds / 86400, seconds / 3600 % 24,
                    seconds / 60 % 60, seconds % 60);
    }
    std::printf(
        "2025-03-%02ld %02ld:%02ld:%02ld,%s,%s,%s,%d,%s,%.6f,%.6f,%.3f,%.3f,"
        "AP\r\n",
        21 + local / 86400, local / 3600 % 24, local / 60 % 60, local % 60, gps,
        kNames[network % 20], mac, power, kSecurity[network % 4],
        fix ? latitude : 0.0, fix ? longitude : 0.0, fix ? 4.0 : 0.0,
        fix ? 5.0 : 0.0);
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

// One access point as the log holds it, from the columns of its line.
void writeLogAccessPoint(quorvel::testing::LogWriter& log, long index,
                         const SummaryLine& line, double latitude,
                         double longitude, long day, long seconds,
                         int channel) {
  quorvel::testing::LogAccessPoint ap;
  ap.ssid = line.ssid;
  // Every string form, holding the same text: ASCII names also as UTF-16.
  bool ascii = true;
  for (char c : line.ssid) ascii = ascii && static_cast<unsigned char>(c) < 128;
  if (index % 5 == 1 && ascii) {
    ap.ssidForm = quorvel::testing::LogString::kWide;
  } else if (index % 7 == 2) {
    ap.ssidForm = quorvel::testing::LogString::kLong;
  }
  for (int i = 0; i < 6; ++i) {
    ap.bssid[i] = static_cast<std::uint8_t>(
        std::strtoul(line.mac.c_str() + 3 * i, nullptr, 16));
  }
  ap.maxSignal = line.signal;
  ap.minNoise = line.noise;
  ap.maxSnr = line.snr;
  ap.channel = static_cast<std::uint32_t>(channel);
  ap.channels = std::uint64_t{1} << channel;
  ap.lastChannel = static_cast<std::uint32_t>(channel);
  ap.flags =
      static_cast<std::uint32_t>(std::strtoul(line.flags.c_str(), nullptr, 16));
  ap.dataRate = static_cast<std::uint32_t>(line.dataRate);
  // 2004-06-05 00:00:00 UTC, the first survey day.
  ap.firstSeen = 1086393600 + day * 86400 + seconds;
  ap.lastSeen = ap.firstSeen + 60;
  ap.bestLatitude = latitude;
  ap.bestLongitude = -longitude;
  for (int i = 0; i < 10; ++i) {
    ap.samples.push_back({.time = ap.firstSeen + i,
                          .signal = line.signal,
                          .noise = line.noise,
                          .positioned = i % 2 == 0,
                          .latitude = latitude,
                          .longitude = -longitude});
  }
  log.accessPoint(ap);
  std::fwrite(log.bytes().data(), 1, log.bytes().size(), stdout);
  log.clear();
}

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--table") {
    return writeTable(std::strtol(argv[2], nullptr, 10));
  }
  static char outputBuffer[1 << 16];
  std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);
  if (argc == 4 && std::string(argv[1]) == "--wigle") {
    return writeWigle(std::strtol(argv[2], nullptr, 10),
                      std::strtol(argv[3], nullptr, 10));
  }
  if (argc == 4 && std::string(argv[1]) == "--wigle-drive") {
    return writeWigle(std::strtol(argv[2], nullptr, 10),
                      std::strtol(argv[3], nullptr, 10), true);
  }
  if (argc == 4 && std::string(argv[1]) == "--kismet") {
    return writeKismet(std::strtol(argv[2], nullptr, 10),
                       std::strtol(argv[3], nullptr, 10));
  }
  if (argc == 4 && std::string(argv[1]) == "--vistumbler") {
    return writeVistumbler(std::strtol(argv[2], nullptr, 10),
                           std::strtol(argv[3], nullptr, 10));
  }
  if (argc == 4 && std::string(argv[1]) == "--airodump-log") {
    return writeAirodumpLog(std::strtol(argv[2], nullptr, 10),
                            std::strtol(argv[3], nullptr, 10));
  }
  long first = -1;
  if (argc == 4 && std::string(argv[1]) == "--first") {
    first = std::strtol(argv[2], nullptr, 10);
    argv += 2;
    argc -= 2;
  }
  const bool asLog = argc >= 2 && std::string(argv[1]) == "--log";
  if (asLog) {
    --argc;
    ++argv;
  }
  if (argc < 2 || argc > (asLog ? 4 : 3)) {
    std::fprintf(stderr,
                 "usage: make-survey COUNT [DAYS]\n"
                 "       make-survey --log COUNT [DAYS [VERSION]]\n"
                 "       make-survey --first FIRST COUNT\n"
                 "       make-survey --table PAIRS\n"
                 "       make-survey --wigle NETWORKS OBSERVATIONS\n"
                 "       make-survey --wigle-drive NETWORKS OBSERVATIONS\n"
                 "       make-survey --airodump-log NETWORKS OBSERVATIONS\n"
                 "       make-survey --vistumbler NETWORKS ENTRIES\n"
                 "       make-survey --kismet NETWORKS PACKETS\n");
    return 1;
  }
  const long count = std::strtol(argv[1], nullptr, 10);
  const long days = argc >= 3 ? std::strtol(argv[2], nullptr, 10) : 1;
  const long version = argc == 4 ? std::strtol(argv[3], nullptr, 10) : 12;
  if (count < 0 || days < 1 || version < 1 || version > 12) {
    std::fprintf(stderr,
                 "make-survey: COUNT must be 0 or more, DAYS 1 or more, "
                 "VERSION 1 to 12\n");
    return 1;
  }
  quorvel::testing::LogWriter log(static_cast<std::uint32_t>(version));
  if (asLog) {
    log.header(static_cast<std::uint32_t>(count));
    std::fwrite(log.bytes().data(), 1, log.bytes().size(), stdout);
    log.clear();
  } else {
    const std::string header = quorvel::testing::summaryHeaderLines("\r\n");
    std::fwrite(header.data(), 1, header.size(), stdout);
  }

  Random random;
  double latitude = 40.1234567, longitude = 75.1234567;
  const long perDay = (count + days - 1) / days;
  char text[64];
  for (long i = 0; i < count || (i == 0 && count == 0); ++i) {
    if (perDay == 0 || i % perDay == 0) {
      std::snprintf(text, sizeof text, "2004-06-%02ld",
                    5 + (perDay ? i / perDay : 0));
      if (!asLog) writeLine(quorvel::testing::summaryDateLine(text));
    }
    if (count == 0) break;
    latitude += (random.below(200) - 100) * 0.0000137;
    longitude += (random.below(200) - 100) * 0.0000121;
    const bool adHoc = random.below(12) == 0;
    const int noise = -95 + random.below(6);
    const int snr = random.below(100) < 4 ? 0 : 1 + random.below(45);
    const long seconds = 14 * 3600 + (i * 7) % (10 * 3600);
    const int channel = 1 + random.below(11);
    // Each draw in its own statement: argument order is unspecified.
    const char* name = kNames[random.below(20)];
    const char* prefix = kPrefixes[random.below(16)];
    const int octet4 = random.below(256);
    const int octet5 = random.below(256);
    const int octet6 = random.below(256);
    const char* flags = adHoc ? "0002" : kFlags[random.below(10)];
    const int rate = random.below(2) ? 110 : 540;
    SummaryLine line;
    std::snprintf(text, sizeof text, "N %.7f", latitude);
    line.latitude = text;
    std::snprintf(text, sizeof text, "W %.7f", longitude);
    line.longitude = text;
    line.ssid = name;
    // The type follows the IBSS bit, as the survey tool's export has it.
    line.type = std::strtoul(flags, nullptr, 16) & 0x0002 ? "ad-hoc" : "BSS";
    std::snprintf(text, sizeof text, "%s:%02x:%02x:%02x", prefix, octet4,
                  octet5, octet6);
    line.mac = text;
    if (first >= 0) {
      networkMac(first + i, text, sizeof text);
      line.mac = text;
    }
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", seconds / 3600,
                  seconds / 60 % 60, seconds % 60);
    line.time = text;
    line.snr = snr;
    line.signal = noise + snr;
    line.noise = noise;
    line.flags = flags;
    std::snprintf(text, sizeof text, "%08x", 1u << channel);
    line.channelBits = text;
    line.dataRate = rate;
    line.lastChannel = channel;
    if (asLog) {
      writeLogAccessPoint(log, i, line, latitude, longitude,
                          perDay ? i / perDay : 0, seconds, channel);
    } else {
      writeLine(summaryDataLine(line));
    }
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
