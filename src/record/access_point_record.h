// One access point as every reader hands it on and every output takes it:
// real values (the address as 48 bits, degrees, times in UTC, the channel
// mask as bits) beside the texts a page prints.  A text summary's texts
// are the file's own, kept as read, since its pages reproduce them byte
// for byte; every other reader fills the values and has its texts made
// from them by the one rule of record_texts.h.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

// Signed decimal degrees: north and east positive.
struct Position {
  double latitude = 0;
  double longitude = 0;
};

// A moment in UTC, in seconds since 1970-01-01 00:00:00.
struct UtcTime {
  std::int64_t seconds = 0;
  friend bool operator==(UtcTime, UtcTime) = default;
  friend auto operator<=>(UtcTime, UtcTime) = default;
};

// One time a network was heard: each part only where the input has it.
struct Sighting {
  std::optional<UtcTime> time;
  std::optional<std::int32_t> dBm;    // the signal
  std::optional<std::int32_t> noise;  // dBm
  std::optional<Position> position;   // where the input had a fix
  std::optional<double> accuracy;     // of the position, in metres
};

class SightingStats;

// Where a record source hands on the sightings of the record it gives,
// before next() returns.
class SightingSink {
 public:
  virtual ~SightingSink() = default;
  virtual void take(const Sighting& sighting) = 0;
  // What many sightings of the record come to, from a source that groups
  // its rows into networks as it reads them (a WiGLE file) and so keeps
  // no list of them; each counted as take() would count it.
  virtual void takeGrouped(const SightingStats& stats) = 0;
  // Whether the sink notes `sighting` for its network (one within a place
  // of the exclusions): a grouping source asks as it reads each and keeps
  // the answer with the network's stats.
  virtual bool marks(const Sighting&) const { return false; }
};

// What protects a network, as far as its input tells it: kEncrypted where
// the input has only the privacy bit (a summary, a log before version 12)
// or cannot tell the kinds apart.
enum class Security : std::uint8_t {
  kOpen,
  kWep,
  kWpa,
  kWpaWpa2,  // WPA and WPA2 both offered
  kWpa2,
  kWpa2Wpa3,  // the transition mode: PSK and SAE
  kWpa3,
  kOwe,
  kWpaEap,
  kWpaWpa2Eap,
  kWpa2Eap,
  kWpa2Wpa3Eap,
  kWpa3Eap,
  kEncrypted,
};

// "Open", "WEP", "WPA", "WPA/WPA2", "WPA2", "WPA2/WPA3", "WPA3", "OWE",
// each WPA kind with "-EAP" for enterprise, or "Encrypted".
constexpr std::string_view securityName(Security security) {
  constexpr std::string_view kNames[] = {
      "Open",      "WEP",           "WPA",      "WPA/WPA2", "WPA2",
      "WPA2/WPA3", "WPA3",          "OWE",      "WPA-EAP",  "WPA/WPA2-EAP",
      "WPA2-EAP",  "WPA2/WPA3-EAP", "WPA3-EAP", "Encrypted"};
  return kNames[static_cast<std::size_t>(security)];
}

// What the privacy bit alone tells: kEncrypted or kOpen.
constexpr Security securityOfFlags(std::int32_t flags) {
  return (flags & 0x0010) != 0 ? Security::kEncrypted : Security::kOpen;
}

struct AccessPointRecord {
  // The values.  Outputs that do not print a summary's own text use these.
  std::optional<std::uint64_t> mac;      // none for octets that are not six
  std::optional<Position> position;      // a usable fix only
  std::uint64_t channelMask = 0;         // bit n for channel n
  std::int32_t channel = 0;              // last heard on; 0 when none
  std::int32_t frequency = 0;            // MHz; 0 when unknown
  std::optional<std::int32_t> rssi;      // dBm, where the input has a signal
  std::optional<std::int32_t> noise;     // dBm, where it has a noise level
  std::int32_t snr = 0;                  // dB
  std::int32_t flags = 0;                // capability bits
  bool adHoc = false;                    // an ad-hoc network, not a BSS
  std::optional<UtcTime> firstSeenTime;  // a real date and time only
  std::optional<UtcTime> lastSeenTime;   // where the input tells it
  std::optional<UtcTime> surveyDay;      // midnight of the survey date
  // Open or kEncrypted by the privacy bit unless the input tells more.
  Security security = Security::kOpen;
  // How many times the network was heard, as far as the input tells; 0
  // when it holds no sighting of it.
  std::int64_t sightingCount = 0;
  // Whether `position` is the estimate from every sighting with a fix
  // rather than the fix of the strongest sighting.
  bool positionEstimated = false;

  // The texts, as a text summary holds them.  The SSID is kept as the
  // summary reads it, with its trailing space; ssid() is the name itself.
  std::string latHemisphere;             // "N"
  std::string latitude;                  // "40.1234567"
  std::string longitude;                 // "W 75.1234567", letter included
  std::string ssid;                      // "linksys "
  std::string networkType;               // "BSS", "ad-hoc", ...
  std::array<std::string, 6> macOctets;  // the address cut at each ":"
  std::string firstSeen;                 // "17:05:01 (GMT)"
  std::string date;                      // the survey date: "2004-06-13"
  std::string snrText;                   // "42"
  std::string flagsText;                 // "0011"
  std::string channelBits;               // "00000040"
  std::string lastChannel;               // "6", or "06" as a file has it

  // The SSID without the one trailing space the text keeps.
  std::string_view ssidName() const {
    std::string_view name = ssid;
    if (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    return name;
  }
};

}  // namespace quorvel
