/*
 * Builds the overview as one HTML page, written only at finish. Until then each add tallies its
 * row into Counts and appends the row's int64 fields to a temporary rows file, its position to a
 * temporary file for its kind and SNR class, and, for the first rows, an HTML row to a no-script
 * file; addSightings packs chosen sightings into another, and addTrack keeps track pieces in
 * memory. finish writes the page front to back, reading each temporary file back where its content
 * belongs. Every entry point checks state_ first, and settle keeps the first failure for later
 * calls.
 */
#include "overview/overview_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "input/network_table.h"
#include "maps/json_text.h"
#include "maps/map_point.h"
#include "maps/xml_text.h"
#include "overview/overview_assets.h"
#include "overview/overview_links.h"
#include "pages/page_icons.h"
#include "record/security.h"

namespace quorvel {
namespace {

// The maker and SSID breakdowns list this many entries, then sum the rest on one line.
constexpr int kTopEntries = 15;

// kBands sizes the per-band arrays; the first three also index congestion, and kNoBand is for a
// record with neither channel nor frequency.
enum Band { k24GHz, k5GHz, k6GHz, kOtherBand, kNoBand, kBands };
constexpr std::string_view kBandNames[kBands] = {"2.4 GHz", "5 GHz", "6 GHz",
                                                 "other channels", "unknown"};

// The band of a channel number: 1 to 14 are 2.4 GHz, 32 to 177 are 5 GHz.
Band bandOf(int channel) {
  // Any other number is "other channels"; a channel number alone never gives 6 GHz, only a
  // frequency does.
  if (channel >= 1 && channel <= 14) return k24GHz;
  if (channel >= 32 && channel <= 177) return k5GHz;
  return kOtherBand;
}

// The band of a frequency in MHz, which settles what a channel number
// cannot (6 GHz reuses the numbers of 2.4 and 5 GHz).
Band bandOfFrequency(std::int32_t megahertz) {
  if (megahertz >= 2400 && megahertz < 2500) return k24GHz;
  // 5925 MHz itself is 6 GHz: the 5 GHz range stops just below it.
  if (megahertz >= 4900 && megahertz < 5925) return k5GHz;
  if (megahertz >= 5925 && megahertz <= 7125) return k6GHz;
  return kOtherBand;
}

// The SNR classes the map draws as dots of growing size, and the upper end
// of each class but the last.
constexpr int kSizes = 4;
// SNR up to 9 is class 0, 10 to 19 class 1, 20 to 29 class 2, 30 and over class 3; a negative SNR
// is class 0.
constexpr std::int32_t kSizeLimits[kSizes - 1] = {9, 19, 29};
constexpr int kDotWidths[kSizes] = {5, 7, 9, 12};
int sizeOf(std::int32_t snr) {
  int size = 0;
  while (size < kSizes - 1 && snr > kSizeLimits[size]) ++size;
  return size;
}
// One class per kind and size, kind major: with 4 sizes, kind 2 at size 3 is class 11; the
// constructor checks kDotClasses is kinds times sizes.
int dotClass(PointKind kind, int size) {
  return static_cast<int>(kind) * kSizes + size;
}

// The map's drawing area in the SVG's units.
constexpr double kMapWidth = 1000;
// The margin is kept on each side when the map's points are scaled to fit.
constexpr double kMapMargin = 24;
// Metres per degree of latitude on a sphere of the Earth's mean radius.
constexpr double kMetresPerDegree = 111195.08;

// A dot as it waits in the temporary file of its class: its latitude and
// longitude as doubles.
constexpr std::size_t kStoredPointSize = 16;

// The caller gives 24 bytes of room at out; an int64 takes at most 20 characters.
char* writeInteger(char* out, std::int64_t value) {
  return std::to_chars(out, out + 24, value).ptr;
}

void appendInteger(std::string& out, std::int64_t value) {
  char text[24];
  out.append(text, writeInteger(text, value));
}

// At most 10 significant digits, fixed or scientific as the general format chooses; callers round
// map and bar numbers to a tenth first.
void appendNumber(std::string& out, double value) {
  char text[40];
  out.append(text, std::to_chars(text, text + sizeof text, value,
                                 std::chars_format::general, 10)
                       .ptr);
}

void appendHtml(std::string& out, std::string_view text) {
  appendXmlText(out, text);
}

// An empty SSID, or one of spaces only, counts as hidden.
bool isHidden(std::string_view ssid) {
  return ssid.find_first_not_of(' ') == std::string_view::npos;
}

// "2004-06-05 14:03:27" for a valid date and time, else the time's text.
char* writeSeen(char* out, const OutputRow& row, bool script) {
  // The character at position 10, between date and time, becomes a space, and the last one, the Z,
  // is left off by the returned end.
  if (row.record.firstSeenTime) {
    char* end = writeIsoTime(out, *row.record.firstSeenTime);
    out[10] = ' ';
    return end - 1;  // without the "Z"
  }
  // Without a valid time the record's own text is written escaped for JSON or for XML, as the
  // caller asks.
  return script ? writeJsonText(out, row.record.firstSeen)
                : writeXmlText(out, row.record.firstSeen);
}

constexpr char kBase64Digits[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Appends the base64 of `size` bytes at `bytes`, a multiple of 3.
void appendBase64Groups(std::string& out, const unsigned char* bytes,
                        std::size_t size) {
  // Each 3 bytes become 4 digits of 6 bits, most significant first; bytes past the last whole
  // group are left to the caller.
  for (std::size_t i = 0; i + 3 <= size; i += 3) {
    const std::uint32_t v = std::uint32_t{bytes[i]} << 16 |
                            std::uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
    out.push_back(kBase64Digits[v >> 18]);
    out.push_back(kBase64Digits[(v >> 12) & 63]);
    out.push_back(kBase64Digits[(v >> 6) & 63]);
    out.push_back(kBase64Digits[v & 63]);
  }
}

// A field's value in none for a row without it.
constexpr std::int64_t kNone = INT64_MIN;

// A MAC's text as the records' texts write it: "00:06:25:a1:b2:c3".
std::string macTextOf(std::uint64_t mac) {
  std::string text;
  for (int i = 5; i >= 0; --i) {
    // Octets go from bit 40 down to bit 0, two lower-case hex digits each, so only the low 48 bits
    // count.
    const unsigned octet = (mac >> (8 * i)) & 0xFF;
    text.push_back("0123456789abcdef"[octet >> 4]);
    text.push_back("0123456789abcdef"[octet & 15]);
    if (i > 0) text.push_back(':');
  }
  return text;
}

std::string base64(std::string_view bytes) {
  const char* const kDigits = kBase64Digits;
  std::string out;
  std::size_t i = 0;
  const auto byte = [&](std::size_t k) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k]));
  };
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t v = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
    for (int shift = 18; shift >= 0; shift -= 6) {
      out.push_back(kDigits[(v >> shift) & 63]);
    }
  }
  // One byte left gives two digits and "==", two give three digits and "=": "M" gives "TQ==", "Ma"
  // gives "TWE=".
  if (const std::size_t rest = bytes.size() - i; rest > 0) {
    const std::uint32_t v = byte(i) << 16 | (rest == 2 ? byte(i + 1) << 8 : 0);
    out.push_back(kDigits[(v >> 18) & 63]);
    out.push_back(kDigits[(v >> 12) & 63]);
    out.push_back(rest == 2 ? kDigits[(v >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

// The script's hash as the security policy names it: base64 of the digest.
std::string scriptHash() {
  std::string digest;
  // Each pair of hex digits becomes one byte, such as "0a" giving 10, so the 64 digits make the
  // 32-byte digest that is then base64-encoded.
  for (std::size_t i = 0; i + 1 < kOverviewScriptSha256.size(); i += 2) {
    unsigned value = 0;
    std::from_chars(kOverviewScriptSha256.data() + i,
                    kOverviewScriptSha256.data() + i + 2, value, 16);
    digest.push_back(static_cast<char>(value));
  }
  return "sha256-" + base64(digest);
}

// A missing icon gives an empty URI rather than a failure.
std::string iconUri(std::string_view name) {
  const EmbeddedFile* icon = pageIcon(name);
  return icon == nullptr ? std::string()
                         : "data:image/gif;base64," + base64(icon->bytes);
}

// A "nice" length for the scale bar: 1, 2 or 5 times a power of ten metres,
// at most `most` metres.
double scaleLength(double most) {
  // Takes the power of ten at or below most, then the largest of 5, 2 and 1 times it that fits:
  // most 3700 gives 1000, and 2000 since 5000 is too long.
  double length = std::pow(10.0, std::floor(std::log10(most)));
  if (5 * length <= most) return 5 * length;
  if (2 * length <= most) return 2 * length;
  return length;
}

// Hashes texts of any string type alike, so a count is found by a view of
// the record's text without making a string of it for each row.
struct TextHash {
  using is_transparent = void;
  // With is_transparent and equal_to<> a TextMap is searched by a string_view without building a
  // string; only a new entry copies the text.
  std::size_t operator()(std::string_view text) const {
    return std::hash<std::string_view>()(text);
  }
};
template <typename Value>
using TextMap =
    std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;

// The metres between two positions on a sphere of the Earth's mean radius.
double metresBetween(const Position& a, const Position& b) {
  constexpr double kRadians = 3.14159265358979323846 / 180;
  constexpr double kRadius = 6371008.8;
  const double dLat = (b.latitude - a.latitude) * kRadians;
  const double dLon = (b.longitude - a.longitude) * kRadians;
  // The haversine formula; the square root is capped at 1 so rounding cannot push asin out of its
  // range.
  const double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
                   std::cos(a.latitude * kRadians) *
                       std::cos(b.latitude * kRadians) * std::sin(dLon / 2) *
                       std::sin(dLon / 2);
  return 2 * kRadius * std::asin(std::min(1.0, std::sqrt(h)));
}

// "1 h 05 min", "12 min 30 s", "3 d 4 h".
std::string durationText(std::int64_t seconds) {
  std::string text;
  const auto two = [&](std::int64_t value) {
    if (value < 10) text.push_back('0');
    appendInteger(text, value);
  };
  // Days with hours, hours with two-digit minutes, or minutes with two-digit seconds: 90061 s
  // gives "1 d 1 h", 45 s gives "0 min 45 s".
  if (seconds >= 86400) {
    appendInteger(text, seconds / 86400);
    text.append(" d ");
    appendInteger(text, seconds % 86400 / 3600);
    text.append(" h");
  } else if (seconds >= 3600) {
    appendInteger(text, seconds / 3600);
    text.append(" h ");
    two(seconds % 3600 / 60);
    text.append(" min");
  } else {
    appendInteger(text, seconds / 60);
    text.append(" min ");
    two(seconds % 60);
    text.append(" s");
  }
  return text;
}

std::string isoText(std::int64_t seconds) {
  char text[kIsoTimeSize];
  char* end = writeIsoTime(text, UtcTime{seconds});
  text[10] = ' ';
  return std::string(text, static_cast<std::size_t>(end - 1 - text));
}

// The packed form of kept sightings as they wait in their temporary file:
// a header, then `kept` records of kPackedSightingSize bytes.
struct SightingsHeader {
  std::uint32_t network = 0;
  std::uint32_t total = 0;  // the sightings the network had
  std::uint8_t kept = 0;
  std::uint8_t unit = 1;  // seconds per step of the records' times
  std::int64_t base = 0;  // the time the records count from
};
// Packed as 4 bytes of network, 4 of total, one each of kept and unit and 8 of base, all
// little-endian: 18 bytes, whatever the struct's own padded size.
constexpr std::size_t kSightingsHeaderSize = 18;
// kNoFix lies below any latitude or longitude in 1e-7 degree, which stays within ±1.8e9; kNoTime
// is the largest 24-bit value; kNoSignal lies below the ±127 to which signals are clamped.
constexpr std::int32_t kNoFix = INT32_MIN;
constexpr std::uint32_t kNoTime = 0xFFFFFF;
constexpr std::int8_t kNoSignal = -128;

// Lowest byte first: 0x1234 in 2 bytes is 0x34, then 0x12.
void putLittle(char* out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<char>(value >> (8 * i));
}
std::uint64_t getLittle(const char* in, int bytes) {
  std::uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) {
    value |= static_cast<std::uint64_t>(static_cast<unsigned char>(in[i]))
             << (8 * i);
  }
  return value;
}

void packHeader(char* out, const SightingsHeader& h) {
  putLittle(out, h.network, 4);
  putLittle(out + 4, h.total, 4);
  out[8] = static_cast<char>(h.kept);
  out[9] = static_cast<char>(h.unit);
  putLittle(out + 10, static_cast<std::uint64_t>(h.base), 8);
}
SightingsHeader unpackHeader(const char* in) {
  SightingsHeader h;
  h.network = static_cast<std::uint32_t>(getLittle(in, 4));
  h.total = static_cast<std::uint32_t>(getLittle(in + 4, 4));
  h.kept = static_cast<std::uint8_t>(in[8]);
  h.unit = static_cast<std::uint8_t>(in[9]);
  h.base = static_cast<std::int64_t>(getLittle(in + 10, 8));
  return h;
}

// 12 bytes a sighting: latitude and longitude in 1e-7 degree, 4 bytes each, the time in 3 bytes as
// steps of unit from base, and the signal in one byte.
void packSighting(char* out, const Sighting& s, const SightingsHeader& h) {
  const auto units = [](double degrees) {
    return static_cast<std::int32_t>(std::llround(degrees * 1e7));
  };
  const std::int32_t lat = s.position ? units(s.position->latitude) : kNoFix;
  const std::int32_t lon = s.position ? units(s.position->longitude) : kNoFix;
  putLittle(out, static_cast<std::uint32_t>(lat), 4);
  putLittle(out + 4, static_cast<std::uint32_t>(lon), 4);
  // With base 1000 and unit 60, a time of 1300 is step 5 and unpacks to 1000 + 5 * 60 = 1300; a
  // time of 1330 is also step 5 and comes back as 1300.
  const std::uint32_t time =
      s.time ? static_cast<std::uint32_t>((s.time->seconds - h.base) / h.unit)
             : kNoTime;
  putLittle(out + 8, time, 3);
  out[11] = static_cast<char>(
      s.dBm ? static_cast<std::int8_t>(std::clamp(*s.dBm, -127, 127))
            : kNoSignal);
}
Sighting unpackSighting(const char* in, const SightingsHeader& h) {
  Sighting s;
  const auto lat = static_cast<std::int32_t>(getLittle(in, 4));
  const auto lon = static_cast<std::int32_t>(getLittle(in + 4, 4));
  // A position is present when the latitude is not kNoFix; the longitude is taken with it.
  if (lat != kNoFix) s.position = Position{lat / 1e7, lon / 1e7};
  const auto time = static_cast<std::uint32_t>(getLittle(in + 8, 3));
  if (time != kNoTime) {
    s.time = UtcTime{h.base + static_cast<std::int64_t>(time) * h.unit};
  }
  if (const auto dBm = static_cast<std::int8_t>(in[11]); dBm != kNoSignal) {
    s.dBm = dBm;
  }
  return s;
}

// Reads exactly `size` bytes, or none at the end of the file.
Status readWhole(ReadableFile& file, char* buffer, std::size_t size,
                 bool* ended) {
  // Short reads are joined until size bytes are held; a read of nothing before any byte is the
  // end, after some bytes a record cut short.
  std::size_t held = 0;
  *ended = false;
  while (held < size) {
    std::size_t got = 0;
    if (Status status = file.read(buffer + held, size - held, &got);
        !status.isOk()) {
      return status;
    }
    if (got == 0) {
      if (held == 0) {
        *ended = true;
        return Status::ok();
      }
      return Status::error("sightings", "cut short");
    }
    held += got;
  }
  return Status::ok();
}

}  // namespace

// Picks at most most sightings of one network and gives their indices in time order. When there
// are no more than most, all are given, sorted. Otherwise the strongest signal is always kept, and
// most - 1 slices share the span of time, each taking the untaken sighting nearest its middle; so
// the result can hold fewer than most when picks coincide.
std::vector<std::size_t> chooseSightings(std::span<const Sighting> sightings,
                                         std::size_t most) {
  std::vector<std::size_t> chosen;
  // A lone sighting gives nothing, so addSightings writes nothing for its row.
  if (sightings.size() < 2 || most == 0) return chosen;
  const std::size_t n = sightings.size();
  // Order of time, sightings without one after those with, in input order.
  std::vector<std::size_t> byTime(n);
  for (std::size_t i = 0; i < n; ++i) byTime[i] = i;
  std::stable_sort(byTime.begin(), byTime.end(),
                   [&](std::size_t a, std::size_t b) {
                     const auto& ta = sightings[a].time;
                     const auto& tb = sightings[b].time;
                     if (ta.has_value() != tb.has_value())
                       return ta.has_value();
                     // Two sightings with times compare by time; two without compare equal, so the
                     // stable sort keeps them in input order.
                     return ta && *ta < *tb;
                   });
  if (n <= most) return byTime;
  std::vector<bool> taken(n, false);
  std::size_t strongest = 0;
  for (std::size_t i = 1; i < n; ++i) {
    const auto& s = sightings[i].dBm;
    const auto& best = sightings[strongest].dBm;
    // The first of equal strongest signals wins; with no signal anywhere, index 0 is kept.
    if (s && (!best || *s > *best)) strongest = i;
  }
  taken[strongest] = true;
  std::size_t timed = 0;
  while (timed < n && sightings[byTime[timed]].time) ++timed;
  const std::size_t slices = most - 1;
  if (timed >= 2) {
    const double first =
        static_cast<double>(sightings[byTime[0]].time->seconds);
    const double last =
        static_cast<double>(sightings[byTime[timed - 1]].time->seconds);
    // Times 0 to 900 s with most 4 give 3 slices of 300 s, with middles at 150, 450 and 750.
    const double width = (last - first) / static_cast<double>(slices);
    std::size_t at = 0;  // in byTime: the first at or after the middle
    for (std::size_t slice = 0; slice < slices; ++slice) {
      const double middle = first + width * (static_cast<double>(slice) + 0.5);
      const auto time = [&](std::size_t k) {
        return static_cast<double>(sightings[byTime[k]].time->seconds);
      };
      while (at < timed && time(at) < middle) ++at;
      // The nearest not yet taken, looking both ways from the middle.
      std::size_t before = at, after = at;
      while (before > 0 && taken[byTime[before - 1]]) --before;
      while (after < timed && taken[byTime[after]]) ++after;
      // at only grows, as the middles do; before and after walk past taken sightings, so each
      // slice takes one not taken yet.
      const bool hasBefore = before > 0;
      const bool hasAfter = after < timed;
      // Every timed sighting is taken, and the remaining slices have nothing to take.
      if (!hasBefore && !hasAfter) break;
      std::size_t pick;
      // A tie goes to the earlier sighting.
      if (!hasAfter ||
          (hasBefore && middle - time(before - 1) <= time(after) - middle)) {
        pick = before - 1;
      } else {
        pick = after;
      }
      taken[byTime[pick]] = true;
    }
  } else {
    // No span of time: evenly over the input's order.
    for (std::size_t slice = 0; slice < slices; ++slice) {
      // Slice centres in input order by integer division: n 10 with 3 slices marks indices 1, 5
      // and 8.
      taken[(2 * slice + 1) * n / (2 * slices)] = true;
    }
  }
  // The result comes in time order, whichever way the sightings were taken.
  for (std::size_t k : byTime) {
    if (taken[k]) chosen.push_back(k);
  }
  return chosen;
}

// Everything the page's totals, breakdowns and map bounds need, gathered row by row by writeRow
// and addTrack; made at begin.
struct OverviewWriter::Counts {
  std::int64_t networks = 0;
  std::array<std::int64_t, kPointKinds> kinds{};
  std::array<std::int64_t, kSecurityKinds> securities{};
  std::int64_t hidden = 0;
  std::int64_t withPosition = 0;
  std::int64_t makerKnown = 0;
  // Ordered, so the channel breakdown lists channels from low to high.
  std::map<int, std::int64_t> channels;  // by channel number
  std::int64_t noChannel = 0;
  std::array<std::int64_t, kBands> bands{};
  struct Maker {
    std::int64_t count = 0;
    std::int64_t index = 0;  // in the order of first appearance
  };
  TextMap<Maker> makers;
  // These point at the map's own keys, which an unordered_map keeps in place when it rehashes, so
  // a name found by its index stays valid.
  std::vector<const std::string*> makerNames;  // by index
  // Every SSID, hidden ones too, with its count and its index in the
  // order of first appearance; the channel lists alike.
  struct Ssid {
    std::int64_t count = 0;
    std::int64_t index = 0;
  };
  TextMap<Ssid> ssids;
  std::vector<const std::string*> ssidNames;  // by index
  TextMap<std::int64_t> channelLists;
  std::vector<const std::string*> channelListNames;
  // The least and largest value of each field of the script's rows.
  std::array<std::int64_t, kFields> lows{}, highs{};
  // Only fields set in some row get bounds, so writeTable can give each field the fewest bytes its
  // range needs.
  std::array<bool, kFields> valued{};
  // Ordered by the day's text, so the first and last entries give the range shown under the title.
  std::map<std::string, std::int64_t, std::less<>> days;
  std::int64_t noDate = 0;
  double minLatitude = 0, maxLatitude = 0;
  double minLongitude = 0, maxLongitude = 0;
  // The mean latitude of the placed points sets the map's east-west scale.
  double sumLatitude = 0;
  std::int64_t placed = 0;  // the points the bounds hold
  // Per input file.
  struct Input {
    std::optional<std::int64_t> start, end;
    std::int64_t networks = 0;
    std::int64_t fresh = 0;  // new to the run
  };
  std::vector<Input> inputs;
  // Only its keys matter: find reports through its flag whether a MAC is new to the run.
  NetworkTable<char> macs;               // every MAC seen so far
  std::vector<std::int64_t> freshTimes;  // when each new network was first seen
  // By band (2.4, 5, 6 GHz), by channel: the networks on it, and the SNR
  // of the networks whose 20 MHz overlap it.
  struct Load {
    std::int64_t networks = 0;
    std::int64_t overlapping = 0;
    double weighted = 0;
  };
  // Indexed by k24GHz, k5GHz and k6GHz, each map by channel number.
  std::array<std::map<int, Load>, 3> congestion;

  // The first point sets all four bounds, so the bounds never hold the zeros they start with.
  void place(const Position& p) {
    if (placed == 0) {
      minLatitude = maxLatitude = p.latitude;
      minLongitude = maxLongitude = p.longitude;
    }
    ++placed;
    minLatitude = std::min(minLatitude, p.latitude);
    maxLatitude = std::max(maxLatitude, p.latitude);
    minLongitude = std::min(minLongitude, p.longitude);
    maxLongitude = std::max(maxLongitude, p.longitude);
    sumLatitude += p.latitude;
  }
};

OverviewWriter::OverviewWriter(OutputFiles& files, std::string path)
    : files_(files), path_(std::move(path)) {
  static_assert(kDotClasses == kPointKinds * kSizes);
}

OverviewWriter::~OverviewWriter() {
  // The temporary files go as they are closed.  A page that failed keeps
  // what was written, as the pages and maps do: removing it by name could
  // remove a file put there since.
  if (created_ && state_ != State::kFinished) page_.abandon();
}

// state_ turns kBegun before the files are made, so a failure below settles as that of a begun
// writer; the page is made first, then the three temporary parts that finish copies into it.
Status OverviewWriter::begin(OverviewSetup setup) {
  if (state_ == State::kFailed) return failure_;
  if (state_ != State::kNew) {
    return settle(Status::error(path_, "overview begun twice"), State::kFailed);
  }
  setup_ = std::move(setup);
  counts_ = std::make_unique<Counts>();
  state_ = State::kBegun;
  if (Status status = page_.create(files_, path_); !status.isOk()) {
    return settle(status, State::kFailed);
  }
  created_ = true;
  for (BufferedFile* part : {&rows_, &texts_, &noScript_}) {
    if (Status status = part->createTemporary(files_, path_); !status.isOk()) {
      return settle(status, State::kFailed);
    }
  }
  return Status::ok();
}

Status OverviewWriter::begin(const OutputHeading& heading) {
  OverviewSetup setup;
  setup.title = heading.title;
  setup.inputs = heading.inputs;
  setup.program = heading.program;
  // When no relative link can be made, the three link texts stay empty and the rows show page
  // numbers without links.
  if (std::optional<PageLinks> links =
          pageLinksFor(path_, heading.outputBase, heading.outputExtension)) {
    setup.firstPage = std::move(links->firstPage);
    setup.pageBefore = std::move(links->pageBefore);
    setup.pageAfter = std::move(links->pageAfter);
  }
  return begin(std::move(setup));
}

Status OverviewWriter::add(const OutputRow& row) {
  if (state_ == State::kFailed) return failure_;
  if (state_ != State::kBegun) {
    return settle(Status::error(path_, "row added outside begin and finish"),
                  State::kFailed);
  }
  // A failure in writeRow leaves the writer failed for every later call.
  return settle(writeRow({row.record, row.maker, row.date, row.pageNumber,
                          row.pageCreated, row.withMakers, row.input}),
                State::kBegun);
}

Status OverviewWriter::writeRow(const OutputRow& row) {
  Counts& counts = *counts_;
  const AccessPointRecord& record = row.record;
  const PointKind kind = kindOf(record);
  const std::string_view ssid = record.ssidName();
  const std::optional<Position>& position = record.position;
  // The row's index from 0, used for its texts and to stop the no-script rows.
  const std::int64_t number = counts.networks++;

  ++counts.kinds[static_cast<std::size_t>(kind)];
  ++counts.securities[static_cast<std::size_t>(record.security)];
  if (isHidden(ssid)) ++counts.hidden;
  std::int64_t ssidIndex;
  {
    // A new SSID gets the next index, in order of first appearance; the script's row holds only
    // that index, and the name is written once in the ssids list.
    auto at = counts.ssids.find(ssid);
    if (at == counts.ssids.end()) {
      at = counts.ssids.emplace(std::string(ssid), Counts::Ssid{}).first;
      at->second.index = static_cast<std::int64_t>(counts.ssidNames.size());
      counts.ssidNames.push_back(&at->first);
    }
    ++at->second.count;
    ssidIndex = at->second.index;
  }

  std::int64_t makerIndex = -1;
  if (!row.maker.empty()) {
    ++counts.makerKnown;
    auto at = counts.makers.find(row.maker);
    if (at == counts.makers.end()) {
      at = counts.makers.emplace(std::string(row.maker), Counts::Maker{}).first;
      at->second.index = static_cast<std::int64_t>(counts.makerNames.size());
      counts.makerNames.push_back(&at->first);
    }
    ++at->second.count;
    makerIndex = at->second.index;
  }

  char day[kDayTextSize];
  // date views the whole buffer of kDayTextSize bytes that writeDay fills; the map copies the text
  // only for a day not seen before.
  if (record.surveyDay) {
    const std::string_view date(day, kDayTextSize);
    writeDay(day, *record.surveyDay);
    auto at = counts.days.find(date);
    if (at == counts.days.end()) {
      at = counts.days.emplace(std::string(date), 0).first;
    }
    ++at->second;
  } else {
    ++counts.noDate;
  }

  // The record's channel number where it has one (the channel it was last
  // heard on), else each channel of its mask; the band from the frequency
  // where the record has one, else from each channel.
  char channelText[kChannelListSize];
  // channelList may point into channelText, so both must live until writeRow ends, where the list
  // is also the script's channel text.
  std::string_view channelList = channelNumber(record);
  if (channelList.empty()) {
    char* const channelEnd = writeChannelList(channelText, record.channelMask);
    channelList = std::string_view(
        channelText, static_cast<std::size_t>(channelEnd - channelText));
  }
  {
    std::array<bool, kBands> inBand{};
    if (record.frequency > 0) inBand[bandOfFrequency(record.frequency)] = true;
    int channel = -1;
    // A negative SNR weighs nothing in the congestion sums.
    const double snr = std::max<std::int32_t>(record.snr, 0);
    const auto count = [&] {
      ++counts.channels[channel];
      // A record counts once in a band however many of its channels fall there, as inBand gathers
      // its bands before they are counted.
      if (record.frequency <= 0) inBand[bandOf(channel)] = true;
      const Band band = record.frequency > 0 ? bandOfFrequency(record.frequency)
                                             : bandOf(channel);
      // Only channels whose band is 2.4, 5 or 6 GHz get congestion; the others count in the
      // channel breakdown alone.
      if (band <= k6GHz) {
        auto& loads = counts.congestion[band];
        ++loads[channel].networks;
        // In 2.4 GHz channels are 5 MHz apart: 20 MHz covers c-2 to c+2.
        const int reach = band == k24GHz ? 2 : 0;
        // Channel 6 in 2.4 GHz adds its SNR to channels 4 to 8 and channel 1 to 1 to 3, as -1 and
        // 0 are no channels; in 5 and 6 GHz only the channel itself. An overlapped channel gets an
        // entry even with no network on it.
        for (int c = channel - reach; c <= channel + reach; ++c) {
          if (band == k24GHz && (c < 1 || c > 14)) continue;
          Counts::Load& load = loads[c];
          ++load.overlapping;
          load.weighted += snr;
        }
      }
      // Reset so the next digits start a new number.
      channel = -1;
    };
    // Digits build a number and any other byte ends it: "1,6,11" counts 1, 6 and 11, and a number
    // at the very end is counted after the loop.
    for (char c : channelList) {
      if (c >= '0' && c <= '9') {
        channel = (channel < 0 ? 0 : channel * 10) + (c - '0');
      } else if (channel >= 0) {
        count();
      }
    }
    if (channel >= 0) count();
    // A record with no channel text counts in the unknown band only when it has no frequency
    // either.
    if (channelList.empty()) {
      ++counts.noChannel;
      if (record.frequency <= 0) inBand[kNoBand] = true;
    }
    for (int band = 0; band < kBands; ++band) {
      if (inBand[band]) ++counts.bands[band];
    }
  }

  if (position) {
    ++counts.withPosition;
    counts.place(*position);
    // Each kind and SNR class has its own temporary file of dots, made at its first dot, so the
    // map can draw each class as one path.
    const int cls = dotClass(kind, sizeOf(record.snr));
    BufferedFile& dots = dots_[static_cast<std::size_t>(cls)];
    if (!dotsMade_[static_cast<std::size_t>(cls)]) {
      dotsMade_[static_cast<std::size_t>(cls)] = true;
      if (Status status = dots.createTemporary(files_, path_); !status.isOk()) {
        return status;
      }
    }
    // 16 bytes, the two doubles as they are in memory, read back by writePage in this same
    // process.
    dots.appendBounded(kStoredPointSize, [&](char* at) {
      std::memcpy(at, &position->latitude, 8);
      std::memcpy(at + 8, &position->longitude, 8);
      return at + kStoredPointSize;
    });
    if (Status status = dots.flushIfFull(); !status.isOk()) return status;
  }

  // A row without a MAC is always new to the run; one with a MAC only at its first row.
  bool fresh = true;
  if (record.mac) counts.macs.find(*record.mac, &fresh);
  // freshTimes feed the timeline, so a new network without a first-seen time counts as new for its
  // input but not on the timeline.
  if (fresh && record.firstSeenTime) {
    counts.freshTimes.push_back(record.firstSeenTime->seconds);
  }
  if (row.input >= 0) {
    const auto input = static_cast<std::size_t>(row.input);
    // The list grows to the highest input seen; an input with no rows keeps zeros and no times.
    if (counts.inputs.size() <= input) counts.inputs.resize(input + 1);
    Counts::Input& stats = counts.inputs[input];
    ++stats.networks;
    // New is counted across the run, so a network first seen in an earlier input counts toward
    // this input's networks but not its new ones.
    if (fresh) ++stats.fresh;
    const auto widen = [&](const std::optional<UtcTime>& time) {
      if (!time) return;
      if (!stats.start || time->seconds < *stats.start) {
        stats.start = time->seconds;
      }
      if (!stats.end || time->seconds > *stats.end) stats.end = time->seconds;
    };
    widen(record.firstSeenTime);
    widen(record.lastSeenTime);
  }

  // A page not created is kept as its negative number; only positive pages get a link in the
  // no-script rows.
  const std::int64_t page = row.pageCreated ? row.pageNumber : -row.pageNumber;
  // The script's row, each field a number (none: INT64_MIN).
  {
    std::int64_t channelIndex;
    {
      // Channel lists are numbered like SSIDs, by first appearance.
      auto at = counts.channelLists.find(channelList);
      if (at == counts.channelLists.end()) {
        at = counts.channelLists
                 .emplace(
                     std::string(channelList),
                     static_cast<std::int64_t>(counts.channelListNames.size()))
                 .first;
        counts.channelListNames.push_back(&at->first);
      }
      channelIndex = at->second;
    }
    std::array<std::int64_t, kFields> fields;
    fields.fill(kNone);
    fields[kKindField] = static_cast<int>(kind);
    fields[kSsidField] = ssidIndex;
    std::string macText;
    for (std::size_t i = 0; i < record.macOctets.size(); ++i) {
      if (i > 0) macText.push_back(':');
      macText.append(record.macOctets[i]);
    }
    // The MAC goes in as a number only when the octet texts joined by ":" equal macTextOf's
    // lower-case text exactly; any other spelling, such as upper case, goes into the texts list
    // with its row and field.
    if (record.mac && macText == macTextOf(*record.mac)) {
      fields[kMacField] = static_cast<std::int64_t>(*record.mac);
    } else {
      addText(number, kMacField, macText);
    }
    if (makerIndex >= 0) fields[kMakerField] = makerIndex;
    fields[kSnrField] = record.snr;
    if (record.firstSeenTime) {
      fields[kSeenField] = record.firstSeenTime->seconds;
    } else {
      addText(number, kSeenField, record.firstSeen);
    }
    if (position) {
      // Positions go into the row in 1e-7 degree units, rounded.
      fields[kLatitudeField] = std::llround(position->latitude * 1e7);
      fields[kLongitudeField] = std::llround(position->longitude * 1e7);
    }
    fields[kPageField] = page;
    fields[kChannelsField] = channelIndex;
    if (record.lastSeenTime)
      fields[kLastSeenField] = record.lastSeenTime->seconds;
    if (row.input >= 0) fields[kInputField] = row.input;
    if (record.surveyDay) {
      const std::int64_t seconds = record.surveyDay->seconds;
      // The day number, rounded down for negative seconds too: -1 gives (-1 - 86399) / 86400 = -1,
      // not 0.
      fields[kDayField] =
          (seconds - ((seconds % 86400) + 86400) % 86400) / 86400;
    }
    fields[kSecurityField] = static_cast<std::int64_t>(record.security);
    // Fields at kNone are left out of the bounds, so lows and highs describe real values only.
    for (int f = 0; f < kFields; ++f) {
      const std::int64_t value = fields[f];
      if (value == kNone) continue;
      if (!counts.valued[f]) {
        counts.valued[f] = true;
        counts.lows[f] = counts.highs[f] = value;
      }
      counts.lows[f] = std::min(counts.lows[f], value);
      counts.highs[f] = std::max(counts.highs[f], value);
    }
    // Each row is kFields raw int64 values in memory order, read back by writeTable.
    rows_.appendBounded(sizeof fields, [&](char* out) {
      std::memcpy(out, fields.data(), sizeof fields);
      return out + sizeof fields;
    });
    if (Status status = rows_.flushIfFull(); !status.isOk()) return status;
    // addText may have added to texts_, so it is flushed too.
    if (Status status = texts_.flushIfFull(); !status.isOk()) return status;
  }

  // Only the first kNoScriptRows rows are written as HTML for browsers without scripts.
  if (number < kNoScriptRows) {
    std::string text;
    text.reserve(512);
    text.append("<tr><td><i class=\"i-")
        .append(signalStyle(record.snr, kind == PointKind::kEncrypted))
        .append("\"></i>")
        .append(kindName(kind))
        .append("</td><td>");
    if (isHidden(ssid)) {
      text.append("<em>hidden</em>");
    } else {
      appendHtml(text, ssid);
    }
    text.append("</td><td>");
    for (std::size_t i = 0; i < record.macOctets.size(); ++i) {
      if (i > 0) text.push_back(':');
      appendHtml(text, record.macOctets[i]);
    }
    text.append("</td><td>");
    appendHtml(text, row.maker);
    text.append("</td><td class=\"n\">");
    appendInteger(text, record.snr);
    text.append("</td><td>").append(channelList).append("</td><td>");
    {
      const std::size_t size = text.size();
      // Room for the escaped text at its largest plus 32 bytes for a time; the string is then cut
      // back to what was written.
      text.resize(size + kXmlTextGrowth * record.firstSeen.size() + 32);
      char* end = writeSeen(text.data() + size, row, false);
      text.resize(static_cast<std::size_t>(end - text.data()));
    }
    text.append("</td><td class=\"n\">");
    if (position) appendDegrees(text, position->latitude);
    text.append("</td><td class=\"n\">");
    if (position) appendDegrees(text, position->longitude);
    text.append("</td><td class=\"n\">");
    // A link needs a positive page and a known link to page 1; page 1 has its own link, any other
    // is pageBefore, the number and pageAfter.
    const bool link = page > 0 && !setup_.firstPage.empty();
    if (link) {
      text.append("<a href=\"");
      if (page == 1) {
        appendHtml(text, setup_.firstPage);
      } else {
        appendHtml(text, setup_.pageBefore);
        appendInteger(text, page);
        appendHtml(text, setup_.pageAfter);
      }
      text.append("\">");
    }
    // The number shown is row.pageNumber, not the signed page above.
    appendInteger(text, row.pageNumber);
    if (link) text.append("</a>");
    text.append("</td><td>")
        .append(securityName(record.security))
        .append("</td></tr>\n");
    noScript_.append(text);
    if (Status status = noScript_.flushIfFull(); !status.isOk()) {
      return status;
    }
  }
  return Status::ok();
}

// The page is written whole only here, from the counts and the temporary parts; the result settles
// the writer as finished or failed.
Status OverviewWriter::finish() {
  if (state_ == State::kFailed) return failure_;
  if (state_ != State::kBegun) {
    return settle(Status::error(path_, state_ == State::kNew
                                           ? "overview finished without begin"
                                           : "overview finished twice"),
                  State::kFailed);
  }
  Status status = writePage();
  if (status.isOk()) status = page_.close();
  return settle(status, State::kFinished);
}

Status OverviewWriter::addTrack(const TrackPiece& piece) {
  if (state_ == State::kFailed) return failure_;
  if (state_ != State::kBegun) {
    return settle(Status::error(path_, "track added outside begin and finish"),
                  State::kFailed);
  }
  // Track points widen the map's bounds as networks do, so the whole drive fits the map; the
  // pieces stay in memory until finish.
  for (const TrackPoint& p : piece.points) counts_->place(p.position);
  track_.push_back(piece);
  return Status::ok();
}

// Packs the chosen sightings of one row as a header and 12-byte records into their temporary file,
// made at the first row with any, and notes the kept count for the later cap.
Status OverviewWriter::addSightings(std::int64_t network,
                                    std::span<const Sighting> sightings) {
  if (state_ == State::kFailed) return failure_;
  // network is packed into 4 bytes, so it must lie in 0 to UINT32_MAX.
  if (state_ != State::kBegun || network < 0 || network > UINT32_MAX) {
    return settle(Status::error(path_, "sightings of no network"),
                  State::kFailed);
  }
  const std::vector<std::size_t> chosen =
      chooseSightings(sightings, kSightingsPerNetwork);
  // A row with fewer than two sightings adds nothing to the file or to kept_.
  if (chosen.empty()) return Status::ok();
  if (!sightingsMade_) {
    if (Status status = sightings_.createTemporary(files_, path_);
        !status.isOk()) {
      return settle(status, State::kFailed);
    }
    sightingsMade_ = true;
  }
  SightingsHeader header;
  header.network = static_cast<std::uint32_t>(network);
  // The full count, capped to fit 4 bytes, goes into the index written later beside the kept ones.
  header.total = static_cast<std::uint32_t>(
      std::min<std::size_t>(sightings.size(), UINT32_MAX));
  // The count is stored in a byte, so kSightingsPerNetwork must stay at most 255.
  header.kept = static_cast<std::uint8_t>(chosen.size());
  std::optional<std::int64_t> first, last;
  for (std::size_t k : chosen) {
    if (const auto& t = sightings[k].time) {
      if (!first || t->seconds < *first) first = t->seconds;
      if (!last || t->seconds > *last) last = t->seconds;
    }
  }
  // Times are steps from the earliest kept time; with no kept time base is 0 and every record
  // holds kNoTime.
  header.base = first.value_or(0);
  // Steps of a second for up to 194 days, of a minute for 31 years.
  const std::int64_t span = first ? *last - *first : 0;
  // The unit grows so the span's last step stays below kNoTime: a span of 20000000 s is too long
  // for steps of 1 s and takes steps of 60 s.
  header.unit = span < kNoTime ? 1 : span / 60 < kNoTime ? 60 : 255;
  sightings_.appendBounded(
      kSightingsHeaderSize + chosen.size() * kPackedSightingSize,
      [&](char* out) {
        packHeader(out, header);
        out += kSightingsHeaderSize;
        for (std::size_t k : chosen) {
          packSighting(out, sightings[k], header);
          out += kPackedSightingSize;
        }
        return out;
      });
  // kept_ holds each row's kept count in row order; sightingsCap and writeSightings use it to fit
  // the page's total.
  kept_.push_back({header.network, header.kept});
  return settle(sightings_.flushIfFull(), State::kBegun);
}

Status OverviewWriter::writeTrack(std::string& text, double cosine, double left,
                                  double top, double scale) {
  // The track under the networks, one subpath a piece.
  text.append("<path class=\"track\" data-kind=\"track\" d=\"");
  // Each piece starts a subpath with M and draws L to each next point, at the map's projection
  // rounded to a tenth of a unit.
  for (const TrackPiece& piece : track_) {
    char command = 'M';
    for (const TrackPoint& point : piece.points) {
      const Position& p = point.position;
      text.push_back(command);
      command = 'L';
      appendNumber(text,
                   std::round((p.longitude * cosine - left) * scale * 10) / 10);
      text.push_back(' ');
      appendNumber(text, std::round((top - p.latitude) * scale * 10) / 10);
      // A long track is passed to the page in pieces once the text passes the flush size, so
      // memory holds only a bounded part of it.
      if (text.size() > BufferedFile::kFlushSize) {
        page_.append(text);
        text.clear();
        if (Status status = page_.flushIfFull(); !status.isOk()) return status;
      }
    }
  }
  text.append("\"/>\n");
  return Status::ok();
}

Status OverviewWriter::writeSightings(std::string& text) {
  // "sightings":{"cap":the most a network keeps,"fewer":networks that keep
  // fewer than they had kept,"packed":base64 of the records,"index":[
  // network, first record, records, sightings in all, base time, seconds a
  // step, ...]}.  The index follows the records, made as they are copied.
  const std::size_t cap = sightingsCap();
  text.append("\"sightings\":{\"cap\":");
  appendInteger(text, static_cast<std::int64_t>(cap));
  text.append(",\"fewer\":");
  std::int64_t fewer = 0;
  // Networks whose kept count passes the cap; each is cut down to the cap below.
  for (const KeptSightings& k : kept_) fewer += k.kept > cap ? 1 : 0;
  appendInteger(text, fewer);
  text.append(",\"packed\":\"");
  std::string index;
  // When no row had sightings chosen the file was never made, and packed and index stay empty.
  if (sightingsMade_) {
    std::unique_ptr<ReadableFile> file;
    if (Status status = sightings_.readBack(&file); !status.isOk()) {
      return status;
    }
    // first counts the records written so far, so each index entry tells where its network's
    // records begin in the packed text.
    std::int64_t first = 0;
    std::vector<Sighting> held;
    char head[kSightingsHeaderSize];
    char records[kSightingsPerNetwork * kPackedSightingSize];
    for (;;) {
      bool ended = false;
      if (Status status = readWhole(*file, head, kSightingsHeaderSize, &ended);
          !status.isOk()) {
        return status;
      }
      if (ended) break;
      const SightingsHeader header = unpackHeader(head);
      // header.kept is at most kSightingsPerNetwork, so the records buffer holds every record of
      // one network.
      const std::size_t size = header.kept * kPackedSightingSize;
      if (Status status = readWhole(*file, records, size, &ended);
          !status.isOk() || ended) {
        return status.isOk() ? Status::error(path_, "sightings cut short")
                             : status;
      }
      std::size_t count = header.kept;
      // A network over the cap is chosen again from its unpacked sightings and packed back under
      // the same header, whose base and unit still fit the smaller set.
      if (count > cap) {
        held.clear();
        for (std::size_t k = 0; k < header.kept; ++k) {
          held.push_back(
              unpackSighting(records + k * kPackedSightingSize, header));
        }
        const std::vector<std::size_t> chosen = chooseSightings(held, cap);
        count = chosen.size();
        for (std::size_t k = 0; k < count; ++k) {
          packSighting(records + k * kPackedSightingSize, held[chosen[k]],
                       header);
        }
      }
      // A cap of 0 leaves a network nothing, and it gets no index entry.
      if (count == 0) continue;
      for (std::int64_t value :
           {static_cast<std::int64_t>(header.network), first,
            static_cast<std::int64_t>(count),
            static_cast<std::int64_t>(header.total), header.base,
            static_cast<std::int64_t>(header.unit)}) {
        appendInteger(index, value);
        index.push_back(',');
      }
      first += static_cast<std::int64_t>(count);
      // Whole records of 12 bytes each make whole base64 groups.
      text.append(
          base64(std::string_view(records, count * kPackedSightingSize)));
      if (text.size() > BufferedFile::kFlushSize) {
        page_.append(text);
        text.clear();
        if (Status status = page_.flushIfFull(); !status.isOk()) return status;
      }
    }
  }
  // Each entry ends with a comma, so the last one is dropped before the list closes.
  if (!index.empty()) index.pop_back();
  text.append("\",\"index\":[").append(index).append("]},");
  return Status::ok();
}

// Gives kSightingsPerNetwork when all kept sightings fit sightingsInAll_; else the largest cap c
// up to that for which the sum of each network's min(kept, c) fits, or 0 when even 1 each is too
// many. Kept counts 2, 5, 9 with 10 in all give 4: 2 + 4 + 4 = 10, while 5 gives 12.
std::size_t OverviewWriter::sightingsCap() const {
  std::vector<std::uint8_t> kept;
  kept.reserve(kept_.size());
  std::int64_t total = 0;
  for (const KeptSightings& k : kept_) {
    kept.push_back(k.kept);
    total += k.kept;
  }
  if (total <= sightingsInAll_) return kSightingsPerNetwork;
  // The largest cap under which the networks still fit.
  std::sort(kept.begin(), kept.end());
  std::int64_t below = 0;  // the sightings of networks under the cap
  std::size_t i = 0, best = 0;
  for (std::size_t c = 1; c <= kSightingsPerNetwork; ++c) {
    while (i < kept.size() && kept[i] < c) below += kept[i++];
    // As c rises, networks kept under c add their own counts to below, and the rest add c each.
    const std::int64_t sum =
        below + static_cast<std::int64_t>(c) *
                    static_cast<std::int64_t>(kept.size() - i);
    if (sum > sightingsInAll_) break;
    best = c;
  }
  return best;
}

// texts_ becomes a flat JSON list of row, field and quoted text, with a comma before every entry
// but the first, ready to sit between the brackets writeTable writes.
void OverviewWriter::addText(std::int64_t row, Field field,
                             std::string_view text) {
  std::string entry;
  if (anyText_) entry.push_back(',');
  anyText_ = true;
  appendInteger(entry, row);
  entry.push_back(',');
  appendInteger(entry, field);
  entry.append(",\"");
  appendJsonText(entry, text);
  entry.push_back('"');
  texts_.append(entry);
}

Status OverviewWriter::writeTable(std::string& text) {
  // "table":{"count":rows,"widths":[bytes of each field],"lows":[the
  // least value of each],"ssids":[...],"channels":[...],"securities":[the
  // name of each Security value],"texts":[row, field, text, ...],"packed":
  // base64 of the rows}.  A row is its fields
  // in order, each little-endian in its width: 0 for none, else the value
  // less the field's least, plus 1.
  const Counts& counts = *counts_;
  // A field's width is the bytes its range plus one needs, as 0 means none: values 5 to 300 need
  // 296, two bytes, and a field never set takes no bytes at all.
  std::array<int, kFields> widths{};
  std::size_t stride = 0;
  for (int f = 0; f < kFields; ++f) {
    std::uint64_t most =
        counts.valued[f] ? static_cast<std::uint64_t>(counts.highs[f]) -
                               static_cast<std::uint64_t>(counts.lows[f]) + 1
                         : 0;
    while (most > 0) {
      ++widths[f];
      most >>= 8;
    }
    stride += static_cast<std::size_t>(widths[f]);
  }
  text.append("\"table\":{\"count\":");
  appendInteger(text, counts.networks);
  text.append(",\"widths\":[");
  for (int f = 0; f < kFields; ++f) {
    if (f > 0) text.push_back(',');
    appendInteger(text, widths[f]);
  }
  text.append("],\"lows\":[");
  for (int f = 0; f < kFields; ++f) {
    if (f > 0) text.push_back(',');
    appendInteger(text, counts.valued[f] ? counts.lows[f] : 0);
  }
  // Writes a list of quoted JSON names, handing the text to the page whenever it passes the flush
  // size.
  const auto names =
      [&](const std::vector<const std::string*>& list) -> Status {
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (i > 0) text.push_back(',');
      text.push_back('"');
      appendJsonText(text, *list[i]);
      text.push_back('"');
      if (text.size() > BufferedFile::kFlushSize) {
        page_.append(text);
        text.clear();
        if (Status status = page_.flushIfFull(); !status.isOk()) return status;
      }
    }
    return Status::ok();
  };
  text.append("],\"ssids\":[");
  if (Status status = names(counts.ssidNames); !status.isOk()) return status;
  text.append("],\"channels\":[");
  if (Status status = names(counts.channelListNames); !status.isOk()) {
    return status;
  }
  text.append("],\"securities\":[");
  for (std::size_t i = 0; i < kSecurityKinds; ++i) {
    if (i > 0) text.push_back(',');
    text.push_back('"');
    appendJsonText(text, securityName(static_cast<Security>(i)));
    text.push_back('"');
  }
  text.append("],\"texts\":[");
  // The texts go straight from their temporary file into the page, so the text built so far goes
  // first to keep the order.
  page_.append(text);
  text.clear();
  if (Status status = copyIn(texts_); !status.isOk()) return status;
  text.append("],\"packed\":\"");

  std::unique_ptr<ReadableFile> file;
  if (Status status = rows_.readBack(&file); !status.isOk()) return status;
  constexpr std::size_t kStored = kFields * sizeof(std::int64_t);
  // 3072 rows pack into 3072 * stride bytes, a multiple of 3, so a full block leaves no bytes over
  // for the next.
  constexpr std::size_t kBlock = 3 * 1024;  // rows read at a time
  std::vector<char> stored(kBlock * kStored);
  std::vector<unsigned char> packed;
  packed.reserve(kBlock * stride + 3);
  for (;;) {
    std::size_t got = 0;
    if (Status status = file->read(stored.data(), stored.size(), &got);
        !status.isOk()) {
      return status;
    }
    // A short read is not the end: only a read of nothing is.
    std::size_t held = got;
    // A read ending inside a row reads on until the row is whole; a file ending inside a row is an
    // error.
    while (got != 0 && held % kStored != 0) {
      if (Status status =
              file->read(stored.data() + held, kStored - held % kStored, &got);
          !status.isOk()) {
        return status;
      }
      if (got == 0) return Status::error(path_, "rows cut short");
      held += got;
    }
    for (std::size_t r = 0; r < held / kStored; ++r) {
      std::int64_t fields[kFields];
      std::memcpy(fields, stored.data() + r * kStored, kStored);
      for (int f = 0; f < kFields; ++f) {
        // Each value becomes its offset from the field's least plus 1, little-endian in the
        // field's width, and kNone becomes 0: with least 5, 300 is written as 296, bytes 0x28 then
        // 0x01.
        const std::uint64_t value =
            fields[f] == kNone
                ? 0
                : static_cast<std::uint64_t>(fields[f]) -
                      static_cast<std::uint64_t>(counts.lows[f]) + 1;
        for (int b = 0; b < widths[f]; ++b) {
          packed.push_back(static_cast<unsigned char>(value >> (8 * b)));
        }
      }
    }
    // held is 0 only after a read of nothing, the end of the rows.
    const bool last = held == 0;
    std::size_t whole = packed.size() - packed.size() % 3;
    // Only the very end may be padded; until then bytes short of a group of 3 wait for the next
    // block, so the base64 text stays one unbroken encoding.
    if (last && whole < packed.size()) {
      // The last bytes, padded as base64 pads them.
      text.append(base64(std::string_view(
          reinterpret_cast<const char*>(packed.data()), packed.size())));
      packed.clear();
      whole = 0;
    } else {
      appendBase64Groups(text, packed.data(), whole);
      packed.erase(packed.begin(),
                   packed.begin() + static_cast<std::ptrdiff_t>(whole));
    }
    page_.append(text);
    text.clear();
    if (Status status = page_.flushIfFull(); !status.isOk()) return status;
    if (last) break;
  }
  text.append("\"},");
  return Status::ok();
}

Status OverviewWriter::copyIn(BufferedFile& part) {
  std::unique_ptr<ReadableFile> file;
  if (Status status = part.readBack(&file); !status.isOk()) return status;
  // The part's whole content goes into the page at its current end.
  return page_.appendAllOf(*file);
}

// Writes the page front to back in one pass, handing text to page_ as each section is done; the
// totals and breakdowns need only the counts, the map reads the dot files back, and the no-script
// table, texts and rows come from their own temporary parts.
Status OverviewWriter::writePage() {
  const Counts& counts = *counts_;
  std::string text;
  text.append(
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, "
      "initial-scale=1\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src "
      "'none'; img-src data:; style-src 'unsafe-inline'; script-src '");
  // The policy lets only the script with this hash run, so the script appended at the end must be
  // exactly kOverviewScript.
  text.append(scriptHash());
  text.append(
      "'; base-uri 'none'; form-action 'none'\">\n"
      "<meta name=\"generator\" content=\"");
  appendHtml(text, setup_.program);
  text.append("\">\n<title>");
  appendHtml(text, setup_.title);
  text.append("</title>\n<style>\n");
  text.append(kOverviewStyle);
  // Icons are inlined as data: URIs, which img-src data: allows; each signal style gets a class
  // named after it.
  for (std::string_view style : kSignalStyles) {
    text.append(".i-").append(style).append("{background-image:url(");
    text.append(iconUri(std::string(style) + ".gif")).append(")}\n");
  }
  text.append(".t-ap{background-image:url(")
      .append(iconUri("ap.gif"))
      .append(")}\n.t-p2p{background-image:url(")
      .append(iconUri("p2p.gif"))
      .append(")}\n</style>\n</head>\n<body>\n<header>\n<h1>");
  appendHtml(text, setup_.title);
  text.append("</h1>\n<p class=\"about\">");
  // The least and greatest day texts in the map's order; a single day shows alone.
  if (counts.days.empty()) {
    text.append("No survey date");
  } else {
    text.append("Surveyed <time>");
    text.append(counts.days.begin()->first).append("</time>");
    if (counts.days.size() > 1) {
      text.append(" to <time>")
          .append(counts.days.rbegin()->first)
          .append("</time>");
    }
  }
  text.append(" · from ");
  for (std::size_t i = 0; i < setup_.inputs.size(); ++i) {
    if (i > 0) text.append(", ");
    text.append("<code>");
    appendHtml(text, setup_.inputs[i]);
    text.append("</code>");
  }
  text.append(" · written by ");
  appendHtml(text, setup_.program);
  text.append("</p>\n</header>\n<main>\n");

  // Totals.
  const std::pair<const char*, std::int64_t> totals[] = {
      {"networks", counts.networks},
      {"encrypted", counts.kinds[0]},
      {"open", counts.kinds[1]},
      {"ad-hoc", counts.kinds[2]},
      {"hidden SSIDs", counts.hidden},
      {"with a position", counts.withPosition},
      {"maker known", counts.makerKnown}};
  text.append("<section id=\"totals\" aria-label=\"Totals\"><ul>\n");
  for (const auto& [name, value] : totals) {
    text.append("<li><b data-total=\"").append(name).append("\">");
    appendInteger(text, value);
    text.append("</b> ").append(name).append("</li>\n");
  }
  text.append("</ul></section>\n");
  if (Status status = page_.flush(); !status.isOk()) return status;
  page_.append(text);
  text.clear();

  // Breakdowns: each a list of entries, each a label as HTML, a count and
  // the value a click on it filters by (none: not a filter).  Bars are
  // scaled to the largest entry with a bar.
  struct Entry {
    std::string label;
    std::int64_t count = 0;
    std::optional<std::string> value;
    bool bar = true;
  };
  using Entries = std::vector<Entry>;
  auto breakdown = [&](std::string_view id, std::string_view heading,
                       const Entries& entries) {
    // most starts at 1 so an empty or all-zero breakdown never divides by zero.
    std::int64_t most = 1;
    for (const Entry& entry : entries) {
      if (entry.bar) most = std::max(most, entry.count);
    }
    text.append("<section class=\"breakdown\" id=\"by-")
        .append(id)
        .append("\" data-breakdown=\"")
        .append(id)
        .append("\"><h2>")
        .append(heading)
        .append("</h2>\n<table>\n");
    for (const Entry& entry : entries) {
      text.append("<tr");
      if (entry.value) {
        text.append(" data-value=\"");
        appendHtml(text, *entry.value);
        text.append("\"");
      }
      if (!entry.bar) text.append(" class=\"total\"");
      text.append("><th>").append(entry.label).append("</th><td class=\"n\">");
      appendInteger(text, entry.count);
      text.append("</td><td class=\"bar\">");
      if (entry.bar) {
        text.append("<span style=\"width:");
        // Bar width in percent with one decimal: 37 of 120 gives round(308.3) / 10 = 30.8.
        appendNumber(text,
                     std::round(1000.0 * static_cast<double>(entry.count) /
                                static_cast<double>(most)) /
                         10);
        text.append("%\"></span>");
      }
      text.append("</td></tr>\n");
    }
    if (entries.empty()) text.append("<tr><td>none</td></tr>\n");
    text.append("</table></section>\n");
  };
  // The names of a table by count, most first, then by name.
  struct Ranked {
    std::string_view name;
    std::int64_t count;
    std::int64_t index;  // a maker's; -1 for others
  };
  auto ranked = [](std::vector<Ranked> top) {
    std::sort(top.begin(), top.end(), [](const Ranked& a, const Ranked& b) {
      // Most first; equal counts by name in byte order.
      return a.count != b.count ? a.count > b.count : a.name < b.name;
    });
    return top;
  };
  // The first kTopEntries, then the rest as one total line without a bar.
  auto entriesOf = [&](const std::vector<Ranked>& top, const char* restName,
                       const auto& labelOf, const auto& valueOf) {
    Entries entries;
    std::int64_t rest = 0;
    for (std::size_t i = 0; i < top.size(); ++i) {
      // Past kTopEntries the counts only add into the rest line, which has no value and so is no
      // filter.
      if (i < kTopEntries) {
        entries.push_back({labelOf(top[i]), top[i].count, valueOf(top[i])});
      } else {
        rest += top[i].count;
      }
    }
    if (rest > 0) entries.push_back({restName, rest, std::nullopt, false});
    return entries;
  };

  text.append("<div class=\"breakdowns\">\n");
  {
    Entries kinds;
    for (int kind = 0; kind < kPointKinds; ++kind) {
      kinds.push_back({"<i class=\"k k" + std::to_string(kind) + "\"></i>" +
                           std::string(kindName(static_cast<PointKind>(kind))),
                       counts.kinds[static_cast<std::size_t>(kind)],
                       std::to_string(kind)});
    }
    breakdown("kind", "By kind", kinds);
  }
  {
    Entries securities;
    for (std::size_t i = 0; i < kSecurityKinds; ++i) {
      // Securities with no network are left out, while every kind is listed above, even at 0.
      if (counts.securities[i] > 0) {
        std::string label;
        appendHtml(label, securityName(static_cast<Security>(i)));
        securities.push_back(
            {std::move(label), counts.securities[i], std::to_string(i)});
      }
    }
    breakdown("security", "By security", securities);
  }
  {
    Entries channels;
    for (const auto& [channel, count] : counts.channels) {
      channels.push_back(
          {std::to_string(channel), count, std::to_string(channel)});
    }
    if (counts.noChannel > 0) {
      channels.push_back({"none", counts.noChannel, "none"});
    }
    breakdown("channel", "By channel", channels);
  }
  {
    Entries bands;
    for (int band = 0; band < kBands; ++band) {
      if (counts.bands[band] > 0) {
        bands.push_back({std::string(kBandNames[band]), counts.bands[band],
                         std::nullopt, true});
      }
    }
    breakdown("band", "By band", bands);
  }
  {
    std::vector<Ranked> makers;
    for (const auto& [name, maker] : counts.makers) {
      makers.push_back({name, maker.count, maker.index});
    }
    Entries entries = entriesOf(
        ranked(std::move(makers)), "other makers",
        [](const Ranked& r) {
          std::string label;
          appendHtml(label, r.name);
          return label;
        },
        [](const Ranked& r) { return std::to_string(r.index); });
    // Networks without a maker name appear as "unknown", filtered by -1, an index no maker has.
    if (counts.networks > counts.makerKnown) {
      entries.push_back({"unknown", counts.networks - counts.makerKnown, "-1"});
    }
    breakdown("maker", "By maker", entries);
  }
  {
    Entries days;
    for (const auto& [day, count] : counts.days) {
      days.push_back({"<time>" + day + "</time>", count, day, true});
    }
    if (counts.noDate > 0) days.push_back({"no date", counts.noDate, "", true});
    breakdown("day", "By day", days);
  }
  {
    // Hidden is one SSID among the others, at its place by count.
    std::vector<Ranked> ssids;
    // Every hidden SSID text, empty or of spaces, is folded into one entry with an empty name and
    // the hidden count.
    for (const auto& [name, ssid] : counts.ssids) {
      if (!isHidden(name)) ssids.push_back({name, ssid.count, -1});
    }
    if (counts.hidden > 0) ssids.push_back({"", counts.hidden, -1});
    breakdown("ssid", "Most common SSIDs",
              entriesOf(
                  ranked(std::move(ssids)), "other SSIDs",
                  [](const Ranked& r) {
                    if (r.name.empty()) return std::string("<em>hidden</em>");
                    std::string label;
                    appendHtml(label, r.name);
                    return label;
                  },
                  [](const Ranked& r) { return std::string(r.name); }));
  }
  text.append("</div>\n");

  // Channel congestion, band by band: the networks on each channel beside
  // the SNR of every network whose 20 MHz reach it.
  text.append(
      "<section id=\"congestion\"><h2>Channel congestion</h2>\n<p "
      "class=\"note\">Per channel: the networks on it, and the sum of the "
      "SNR of the networks whose 20 MHz overlap it (in 2.4 GHz a network on "
      "channel c covers c-2 to c+2).</p>\n");
  {
    bool any = false;
    static constexpr const char* kBandIds[] = {"2g", "5g", "6g"};
    // The loop stops at k6GHz, matching the three congestion maps and band ids.
    for (int band = 0; band <= k6GHz; ++band) {
      const auto& loads = counts.congestion[band];
      if (loads.empty()) continue;
      any = true;
      double most = 1;
      for (const auto& [channel, load] : loads) {
        // Bars are scaled to the band's largest SNR-weighted sum; starting at 1 keeps a band of
        // zero sums at zero-width bars.
        most = std::max(most, load.weighted);
      }
      text.append("<table class=\"load\" data-band=\"")
          .append(kBandIds[band])
          .append("\"><caption>")
          .append(kBandNames[band])
          .append(
              "</caption>\n<thead><tr><th scope=\"col\">Channel</th><th "
              "scope=\"col\">Networks</th><th scope=\"col\">Overlapping</th>"
              "<th scope=\"col\">SNR-weighted</th><th></th></tr></thead>\n"
              "<tbody>\n");
      for (const auto& [channel, load] : loads) {
        text.append("<tr data-channel=\"");
        appendInteger(text, channel);
        text.append("\"><th>");
        appendInteger(text, channel);
        text.append("</th><td class=\"n\">");
        appendInteger(text, load.networks);
        text.append("</td><td class=\"n\">");
        appendInteger(text, load.overlapping);
        text.append("</td><td class=\"n\">");
        appendInteger(text, std::llround(load.weighted));
        text.append("</td><td class=\"bar\"><span style=\"width:");
        appendNumber(text, std::round(1000.0 * load.weighted / most) / 10);
        text.append("%\"></span></td></tr>\n");
      }
      text.append("</tbody></table>\n");
    }
    if (!any) text.append("<p>No network has a known channel.</p>\n");
  }
  text.append("</section>\n");
  page_.append(text);
  text.clear();

  // Per input file: its span of time, its networks, those new to the run,
  // and the distance its track covers.
  text.append(
      "<section id=\"inputs\"><h2>By input file</h2>\n<div "
      "class=\"wide\"><table class=\"inputs\">\n<thead><tr><th "
      "scope=\"col\">File</th><th scope=\"col\">Start</th><th "
      "scope=\"col\">End</th><th scope=\"col\">Duration</th><th "
      "scope=\"col\">Networks</th><th scope=\"col\">New</th><th "
      "scope=\"col\">Distance</th><th scope=\"col\">New per km</th></tr>"
      "</thead>\n<tbody>\n");
  {
    // Distances are summed per input between consecutive points of each piece; the gap from one
    // piece to the next is not counted.
    std::vector<double> metres(setup_.inputs.size(), 0);
    for (const TrackPiece& piece : track_) {
      if (piece.input < 0 ||
          static_cast<std::size_t>(piece.input) >= metres.size()) {
        continue;
      }
      for (std::size_t i = 1; i < piece.points.size(); ++i) {
        metres[static_cast<std::size_t>(piece.input)] += metresBetween(
            piece.points[i - 1].position, piece.points[i].position);
      }
    }
    for (std::size_t i = 0; i < setup_.inputs.size(); ++i) {
      const Counts::Input stats =
          i < counts.inputs.size() ? counts.inputs[i] : Counts::Input{};
      text.append("<tr><th><code>");
      appendHtml(text, setup_.inputs[i]);
      text.append("</code></th><td>");
      if (stats.start) text.append(isoText(*stats.start));
      text.append("</td><td>");
      if (stats.end) text.append(isoText(*stats.end));
      text.append("</td><td>");
      // widen sets end whenever it sets start, so end is there when start is.
      if (stats.start) text.append(durationText(*stats.end - *stats.start));
      text.append("</td><td class=\"n\">");
      appendInteger(text, stats.networks);
      text.append("</td><td class=\"n\">");
      appendInteger(text, stats.fresh);
      text.append("</td><td class=\"n\">");
      if (metres[i] > 0) {
        // Kilometres with one decimal: 12345 m gives round(123.45) / 10 = 12.3 km.
        appendNumber(text, std::round(metres[i] / 100) / 10);
        text.append(" km");
      }
      text.append("</td><td class=\"n\">");
      // New per km is left blank under 100 m; 50 new networks over 2500 m give 50 / 2.5 = 20.
      if (metres[i] >= 100) {
        appendNumber(text, std::round(static_cast<double>(stats.fresh) /
                                      (metres[i] / 1000) * 10) /
                               10);
      }
      text.append("</td></tr>\n");
    }
  }
  text.append("</tbody></table></div>\n");
  page_.append(text);
  text.clear();

  // The timeline of networks new to the run, in bins of a minute, an hour
  // or a day as the span asks.
  if (!counts.freshTimes.empty()) {
    const auto [low, high] =
        std::minmax_element(counts.freshTimes.begin(), counts.freshTimes.end());
    const std::int64_t span = *high - *low;
    // Minute bins for a span up to 3 hours, hour bins up to a week, day bins beyond.
    const std::int64_t bin = span <= 3 * 3600    ? 60
                             : span <= 7 * 86400 ? 3600
                                                 : 86400;
    const char* binName = bin == 60 ? "minute" : bin == 3600 ? "hour" : "day";
    // Bins start at a multiple of the bin: times 1000 to 5000 s take minute bins from 960, and
    // (5000 - 960) / 60 + 1 = 68 bins.
    const std::int64_t start = *low - *low % bin;
    const auto bins = static_cast<std::size_t>((*high - start) / bin + 1);
    std::vector<std::int64_t> binned(bins, 0);
    for (std::int64_t t : counts.freshTimes) {
      ++binned[static_cast<std::size_t>((t - start) / bin)];
    }
    const std::int64_t most = *std::max_element(binned.begin(), binned.end());
    constexpr double kWidth = 1000, kTop = 20, kBottom = 118;
    text.append("<figure class=\"timeline\" data-bin=\"")
        .append(binName)
        .append("\"><figcaption>New networks per ")
        .append(binName)
        .append(
            "</figcaption>\n<svg id=\"timeline\" viewBox=\"0 0 1000 140\" "
            "role=\"img\" aria-label=\"New networks per ")
        .append(binName)
        .append("\">\n<path class=\"bars\" d=\"");
    // Bars share the 1000-unit width; each is 90% of its bin wide but at least 0.5, and as tall as
    // its share of the fullest bin.
    const double width = kWidth / static_cast<double>(bins);
    for (std::size_t i = 0; i < bins; ++i) {
      if (binned[i] == 0) continue;
      const double h = (kBottom - kTop) * static_cast<double>(binned[i]) /
                       static_cast<double>(most);
      text.push_back('M');
      appendNumber(text, std::round(static_cast<double>(i) * width * 10) / 10);
      text.push_back(' ');
      appendNumber(text, std::round((kBottom - h) * 10) / 10);
      text.push_back('h');
      appendNumber(text, std::max(0.5, std::round(width * 0.9 * 10) / 10));
      text.push_back('V');
      appendNumber(text, kBottom);
      text.append("H");
      appendNumber(text, std::round(static_cast<double>(i) * width * 10) / 10);
      text.push_back('z');
      if (text.size() > BufferedFile::kFlushSize) {
        page_.append(text);
        text.clear();
        if (Status status = page_.flushIfFull(); !status.isOk()) return status;
      }
    }
    text.append(
        "\"/>\n<path class=\"axis\" d=\"M0 118H1000\"/>\n<text x=\"0\" "
        "y=\"136\">");
    text.append(isoText(start));
    text.append("</text><text x=\"1000\" y=\"136\" class=\"end\">");
    // The end label is the end of the last bin, not the last time.
    text.append(isoText(start + static_cast<std::int64_t>(bins) * bin));
    text.append("</text><text x=\"0\" y=\"14\">");
    appendInteger(text, most);
    text.append(" a ").append(binName).append(
        " at most</text>\n</svg></figure>\n");
  }
  text.append("</section>\n");
  page_.append(text);
  text.clear();

  // The map: one path per kind and dot size, each dot a line of no length
  // with round caps, so that the browser draws a few elements whatever the
  // number of points.
  text.append("<section id=\"map\"><h2>Map</h2>\n");
  // With no placed point these stay 0 and 1, and the JSON gives the map as null.
  double scale = 0, cosine = 1, left = 0, top = 0, height = 0;
  if (counts.placed > 0) {
    // Longitudes are scaled by the cosine of the mean latitude, so that a unit east and a unit
    // north cover about the same ground near that latitude.
    const double meanLatitude =
        counts.sumLatitude / static_cast<double>(counts.placed);
    cosine = std::cos(meanLatitude * 3.14159265358979323846 / 180);
    const double minX = counts.minLongitude * cosine;
    // Spans are at least 1e-4 degree, so a single point, or points in a line, still give a finite
    // scale.
    const double spanX = std::max(counts.maxLongitude * cosine - minX, 1e-4);
    const double spanY =
        std::max(counts.maxLatitude - counts.minLatitude, 1e-4);
    const double inner = kMapWidth - 2 * kMapMargin;
    // The height follows the data's shape but stays 300 to 640 units inside its margins; the scale
    // is the smaller of the two fits, and left and top centre the data the other way. Equal spans
    // give height 688, with the scale set by the 640 units of height.
    height = std::clamp(inner * spanY / spanX, 300.0, 640.0) + 2 * kMapMargin;
    scale = std::min(inner / spanX, (height - 2 * kMapMargin) / spanY);
    // Centred in the drawing area.
    left = minX - (kMapWidth / scale - spanX) / 2;
    top = counts.maxLatitude + (height / scale - spanY) / 2;
    height = std::round(height);
    text.append(
        "<div class=\"mapcontrols\" id=\"mapcontrols\" hidden>"
        "<button type=\"button\" id=\"zoom-in\" aria-label=\"Zoom in\">+"
        "</button><button type=\"button\" id=\"zoom-out\" aria-label=\"Zoom "
        "out\">&minus;</button><button type=\"button\" id=\"zoom-reset\">"
        "Show all</button><output id=\"inview\"></output></div>\n");
    text.append("<div class=\"mapbox\"><svg id=\"chart\" viewBox=\"0 0 1000 ");
    appendInteger(text, static_cast<std::int64_t>(height));
    text.append(
        "\" role=\"img\" aria-label=\"Map of the networks with a position, "
        "north up\">\n<rect class=\"sea\" width=\"1000\" height=\"");
    appendInteger(text, static_cast<std::int64_t>(height));
    text.append("\"/>\n");
    if (Status status = writeTrack(text, cosine, left, top, scale);
        !status.isOk()) {
      return status;
    }
    text.append("<g id=\"dots\">\n");
    page_.append(text);
    text.clear();
    // Open first, then encrypted, then ad-hoc on top; small dots under
    // large ones.  A dot where its path has one already is left out: it
    // would draw nothing more.
    const auto columns = static_cast<std::int64_t>(kMapWidth) + 3;
    const auto lines = static_cast<std::int64_t>(height) + 3;
    std::vector<bool> drawn;
    static constexpr PointKind kOrder[] = {
        PointKind::kOpen, PointKind::kEncrypted, PointKind::kAdHoc};
    for (PointKind kind : kOrder) {
      for (int size = kSizes - 1; size >= 0; --size) {
        const auto cls = static_cast<std::size_t>(dotClass(kind, size));
        if (!dotsMade_[cls]) continue;
        std::unique_ptr<ReadableFile> file;
        if (Status status = dots_[cls].readBack(&file); !status.isOk()) {
          return status;
        }
        // A path opens with its kind's class and the stroke width of its size; 64 bytes bound what
        // this writes.
        page_.appendBounded(64, [&](char* out) {
          out = std::copy_n("<path class=\"k", 14, out);
          *out++ = static_cast<char>('0' + static_cast<int>(kind));
          out = std::copy_n("\" stroke-width=\"", 16, out);
          out = writeInteger(out, kDotWidths[size]);
          return std::copy_n("\" d=\"", 5, out);
        });
        // The grid is cleared for each path, so a dot hides only dots of its own path, never those
        // of another class.
        drawn.assign(static_cast<std::size_t>(columns * lines), false);
        char buffer[kStoredPointSize * 4096];
        std::size_t held = 0;
        for (;;) {
          std::size_t got = 0;
          if (Status status =
                  file->read(buffer + held, sizeof buffer - held, &got);
              !status.isOk()) {
            return status;
          }
          held += got;
          // Only whole 16-byte points are used; a part of one stays and is moved to the front of
          // the buffer below for the next read.
          const std::size_t whole = held / kStoredPointSize;
          {
            BufferedFile::Cursor cursor(page_);
            for (std::size_t i = 0; i < whole; ++i) {
              double latitude, longitude;
              std::memcpy(&latitude, buffer + i * kStoredPointSize, 8);
              std::memcpy(&longitude, buffer + i * kStoredPointSize + 8, 8);
              const std::int64_t x =
                  std::llround((longitude * cosine - left) * scale);
              const std::int64_t y = std::llround((top - latitude) * scale);
              if (x >= -1 && x < columns - 1 && y >= -1 && y < lines - 1) {
                const auto at =
                    static_cast<std::size_t>((y + 1) * columns + x + 1);
                if (drawn[at]) continue;
                drawn[at] = true;
              }
              // Each dot is "M", x, a space, y and "h0" in whole units; points rounding to the
              // same unit share a cell, and only the first is written.
              cursor.appendBounded(64, [&](char* out) {
                *out++ = 'M';
                out = writeInteger(out, x);
                *out++ = ' ';
                out = writeInteger(out, y);
                return std::copy_n("h0", 2, out);
              });
            }
          }
          std::memmove(buffer, buffer + whole * kStoredPointSize,
                       held - whole * kStoredPointSize);
          held -= whole * kStoredPointSize;
          if (Status status = page_.flushIfFull(); !status.isOk()) {
            return status;
          }
          // Stops after the read that gave nothing, once every point held was used.
          if (got == 0) break;
        }
        page_.append("\"/>\n");
      }
    }
    page_.append("</g>\n");
    // The scale bar, bottom left, at most a fifth of the width.
    const double metres = scaleLength(kMapWidth / 5 / scale * kMetresPerDegree);
    const double length = metres / kMetresPerDegree * scale;
    text.append("<g class=\"scale\"><path d=\"M24 ");
    appendInteger(text, static_cast<std::int64_t>(height) - 24);
    text.append("h");
    appendNumber(text, std::round(length * 10) / 10);
    text.append("\"/><text x=\"24\" y=\"");
    appendInteger(text, static_cast<std::int64_t>(height) - 34);
    text.append("\">");
    // Lengths of 1000 m and more are shown in km: 20000 gives "20 km".
    if (metres >= 1000) {
      appendNumber(text, metres / 1000);
      text.append(" km");
    } else {
      appendNumber(text, metres);
      text.append(" m");
    }
    text.append(
        "</text></g>\n<g class=\"north\"><path d=\"M970 14l-10 26h20z\"/>"
        "<text x=\"970\" y=\"62\">N</text></g>\n</svg></div>\n");
  } else {
    text.append("<p>No network has a position.</p>\n");
  }
  const std::int64_t noPosition = counts.networks - counts.withPosition;
  text.append("<p class=\"note\" id=\"no-position\">");
  if (noPosition == 0) {
    text.append("Every network has a position.");
  } else {
    appendInteger(text, noPosition);
    text.append(noPosition == 1 ? " network has no position and is"
                                : " networks have no position and are");
    text.append(" not on the map.");
  }
  text.append("</p>\n");
  // The note appears only when some networks had their sightings cut to fit sightingsInAll_.
  if (const std::size_t cap = sightingsCap(); cap < kSightingsPerNetwork) {
    std::int64_t fewer = 0;
    for (const KeptSightings& k : kept_) fewer += k.kept > cap ? 1 : 0;
    text.append("<p class=\"note\" id=\"fewer-sightings\">");
    appendInteger(text, fewer);
    text.append(" networks with most sightings keep at most ");
    appendInteger(text, static_cast<std::int64_t>(cap));
    text.append(" of them here, so that the page holds at most ");
    appendInteger(text, sightingsInAll_);
    text.append(" sightings.</p>\n");
  }
  text.append(
      "<p class=\"notice\" id=\"notice\" role=\"status\" hidden></p>\n"
      "<div class=\"density-legend\" id=\"density-legend\" hidden>Many "
      "networks in view: each cell has the colour of the kind most of its "
      "networks have (<i class=\"k k0\"></i>encrypted <i class=\"k "
      "k1\"></i>open <i class=\"k k2\"></i>ad-hoc), and is the more opaque "
      "the more networks it holds: <span class=\"ramp\"></span> 1 to <span "
      "id=\"density-most\">many</span>.</div>\n"
      "</section>\n"
      "<section id=\"details\" hidden><h2>Selected network</h2>\n"
      "<dl id=\"details-list\"></dl>\n<div id=\"signal-box\"></div>\n"
      "</section>\n");

  // The legend.
  text.append(
      "<section id=\"legend\"><h2>Legend</h2>\n<ul>\n"
      "<li><i class=\"k k0\"></i>encrypted (the privacy bit of the flags: "
      "WEP or WPA)</li>\n<li><i class=\"k k1\"></i>open</li>\n"
      "<li><i class=\"k k2\"></i>ad-hoc (station to station)</li>\n"
      "<li>dot size on the map: SNR up to 9, 10 to 19, 20 to 29, 30 and "
      "more</li>\n"
      "<li><i class=\"i-wgreen\"></i>a padlock on the signal icon: "
      "encrypted</li>\n"
      "<li><i class=\"i-green\"></i>SNR 20 and more "
      "<i class=\"i-ltgreen\"></i>15 to 19 <i class=\"i-yellow\"></i>10 to "
      "14 <i class=\"i-orange\"></i>5 to 9 (6 to 9 encrypted) "
      "<i class=\"i-red\"></i>up to 4 (up to 5 encrypted)</li>\n"
      "<li><i class=\"t-ap\"></i>access point <i class=\"t-p2p\"></i>"
      "ad-hoc network</li>\n</ul>\n</section>\n");

  // The table: the script's view, and the first rows without scripts.
  text.append(
      "<section id=\"networks\"><h2>Networks</h2>\n"
      "<div class=\"controls\" id=\"controls\" hidden>\n"
      "<input type=\"search\" id=\"filter\" placeholder=\"Filter: SSID, MAC "
      "or maker\" aria-label=\"Filter by SSID, MAC or maker\">\n"
      "<span class=\"kinds\" role=\"group\" aria-label=\"Kind\">"
      "<button type=\"button\" data-kind=\"-1\" aria-pressed=\"true\">All"
      "</button><button type=\"button\" data-kind=\"0\" aria-pressed=\"false\">"
      "Encrypted</button><button type=\"button\" data-kind=\"1\" "
      "aria-pressed=\"false\">Open</button><button type=\"button\" "
      "data-kind=\"2\" aria-pressed=\"false\">Ad-hoc</button></span>\n"
      "<output id=\"shown\"></output>\n</div>\n"
      "<div class=\"tablebox\" id=\"tablebox\">\n<table id=\"table\" hidden>\n"
      "<colgroup><col class=\"c-kind\"><col class=\"c-ssid\"><col "
      "class=\"c-mac\"><col class=\"c-maker\"><col class=\"c-snr\"><col "
      "class=\"c-ch\"><col class=\"c-seen\"><col class=\"c-deg\"><col "
      "class=\"c-deg\"><col class=\"c-page\"><col class=\"c-sec\">"
      "</colgroup>\n<thead><tr>");
  static constexpr const char* kColumns[] = {
      "Kind",       "SSID",     "MAC",       "Maker", "SNR",     "Channels",
      "First seen", "Latitude", "Longitude", "Page",  "Security"};
  for (std::size_t i = 0; i < std::size(kColumns); ++i) {
    text.append("<th scope=\"col\" data-column=\"");
    appendInteger(text, static_cast<std::int64_t>(i));
    text.append("\">").append(kColumns[i]).append("</th>");
  }
  text.append(
      "</tr></thead>\n<tbody id=\"rows\"></tbody>\n</table>\n<noscript>");
  text.append("<table>\n<thead><tr>");
  for (const char* column : kColumns) {
    text.append("<th scope=\"col\">").append(column).append("</th>");
  }
  text.append("</tr></thead>\n<tbody>\n");
  page_.append(text);
  text.clear();
  if (Status status = copyIn(noScript_); !status.isOk()) return status;
  text.append("</tbody>\n</table>\n");
  // The note tells that the no-script table stops short of all networks.
  if (counts.networks > kNoScriptRows) {
    text.append("<p class=\"note\">The first ");
    appendInteger(text, kNoScriptRows);
    text.append(" of ");
    appendInteger(text, counts.networks);
    text.append(" networks; the pages list them all.</p>\n");
  }
  text.append("</noscript>\n</div>\n</section>\n</main>\n");

  // The data, then the script that shows it.
  text.append("<script type=\"application/json\" id=\"data\">{\"program\":\"");
  appendJsonText(text, setup_.program);
  text.append("\",\"firstPage\":\"");
  appendJsonText(text, setup_.firstPage);
  text.append("\",\"pageBefore\":\"");
  appendJsonText(text, setup_.pageBefore);
  text.append("\",\"pageAfter\":\"");
  appendJsonText(text, setup_.pageAfter);
  text.append("\",\"map\":");
  // The numbers that placed the dots and the track: x = (longitude * cos - left) * scale, y = (top
  // - latitude) * scale.
  if (counts.placed > 0) {
    text.append("{\"height\":");
    appendInteger(text, static_cast<std::int64_t>(height));
    text.append(",\"cos\":");
    appendNumber(text, cosine);
    text.append(",\"left\":");
    appendNumber(text, left);
    text.append(",\"top\":");
    appendNumber(text, top);
    text.append(",\"scale\":");
    appendNumber(text, scale);
    text.append("}");
  } else {
    text.append("null");
  }
  text.append(",\"makers\":[");
  for (std::size_t i = 0; i < counts.makerNames.size(); ++i) {
    if (i > 0) text.push_back(',');
    text.push_back('"');
    appendJsonText(text, *counts.makerNames[i]);
    text.push_back('"');
    if (text.size() > BufferedFile::kFlushSize) {
      page_.append(text);
      text.clear();
      if (Status status = page_.flushIfFull(); !status.isOk()) return status;
    }
  }
  text.append("],");
  if (Status status = writeSightings(text); !status.isOk()) return status;
  if (Status status = writeTable(text); !status.isOk()) return status;
  // writeTable's text ends with "},", so dropping the comma lets the object close.
  text.pop_back();  // the comma
  page_.append(text);
  page_.append("}</script>\n<script>");
  // The script goes in unchanged, since its hash in the policy must match it.
  page_.append(kOverviewScript);
  page_.append("</script>\n</body>\n</html>\n");
  return Status::ok();
}

}  // namespace quorvel
