// NetStumbler's native log (.ns1), written for the tests, the fuzz seeds
// and make-survey: a header and access points in the layout of a version
// from 1 to 12, little-endian, each field where that version holds it.
// Values are given as the log stores them; only the times are given in
// seconds since 1970 and stored as the version stores a time.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace quorvel::testing {

struct LogSample {
  std::int64_t time = 1086444207;
  std::int32_t signal = -60;
  std::int32_t noise = -95;
  bool positioned = false;  // a GPS block follows
  double latitude = 40.1, longitude = -75.1;
};

// How an SSID or a name is stored.
enum class LogString {
  kShort,  // a length byte, then the bytes
  kLong,   // 0xFF, a 16-bit length, then the bytes
  kWide,   // 0xFF, 0xFFFE, a length in UTF-16 units, then UTF-16LE
};

struct LogAccessPoint {
  std::string ssid = "linksys";  // bytes; UTF-8 for kWide
  LogString ssidForm = LogString::kShort;
  std::array<std::uint8_t, 6> bssid = {0x00, 0x06, 0x25, 0xa1, 0xb2, 0xc3};
  std::int32_t maxSignal = -70;
  std::int32_t minNoise = -99;
  std::int32_t maxSnr = 29;
  std::uint32_t channel = 6;  // versions 1 to 6: number, or mask in 6
  std::uint32_t flags = 0x0011;
  std::int32_t beaconInterval = 100;
  std::int64_t firstSeen = 1086444207;  // 2004-06-05 14:03:27 UTC
  std::int64_t lastSeen = 1086444300;
  double bestLatitude = 40.1234567;
  double bestLongitude = -75.1234567;
  std::vector<LogSample> samples;
  std::string name;
  std::uint64_t channels = 1u << 6;  // from version 7
  std::uint32_t lastChannel = 6;
  std::uint32_t ipAddress = 0;
  std::int32_t minSignal = -90;  // from version 11
  std::int32_t maxNoise = -95;
  std::uint32_t dataRate = 110;
  std::uint32_t ipSubnet = 0, ipMask = 0;
  std::uint32_t apFlags = 0;  // version 12
  std::string informationElements;
};

class LogWriter {
 public:
  explicit LogWriter(std::uint32_t version) : version_(version) {}

  const std::string& bytes() const { return out_; }

  LogWriter& header(std::uint32_t count) {
    out_ += "NetS";
    u32(version_);
    return u32(count);
  }
  LogWriter& accessPoint(const LogAccessPoint& ap) {
    string(ap.ssid, ap.ssidForm);
    out_.append(reinterpret_cast<const char*>(ap.bssid.data()), 6);
    u32(static_cast<std::uint32_t>(ap.maxSignal));
    u32(static_cast<std::uint32_t>(ap.minNoise));
    u32(static_cast<std::uint32_t>(ap.maxSnr));
    if (version_ <= 6) u32(ap.channel);
    u32(ap.flags);
    u32(static_cast<std::uint32_t>(ap.beaconInterval));
    time(ap.firstSeen);
    time(ap.lastSeen);
    if (version_ >= 2) {
      f64(ap.bestLatitude);
      f64(ap.bestLongitude);
    }
    if (version_ >= 3) {
      u32(static_cast<std::uint32_t>(ap.samples.size()));
      for (const LogSample& s : ap.samples) {
        if (version_ >= 5) {
          time(s.time);
        } else {
          u32(static_cast<std::uint32_t>(s.time));
        }
        u32(static_cast<std::uint32_t>(s.signal));
        u32(static_cast<std::uint32_t>(s.noise));
        u32(s.positioned ? 1 : 0);
        if (s.positioned) {
          f64(s.latitude);
          f64(s.longitude);
          f64(12.5);                                 // altitude
          u32(7);                                    // satellites
          for (int i = 0; i < 4; ++i) f64(0.5 * i);  // speed ... HDOP
        }
      }
    }
    if (version_ >= 4) string(ap.name, LogString::kShort);
    if (version_ >= 7) {
      u64(ap.channels);
      u32(ap.lastChannel);
    }
    if (version_ >= 8) u32(ap.ipAddress);
    if (version_ >= 11) {
      u32(static_cast<std::uint32_t>(ap.minSignal));
      u32(static_cast<std::uint32_t>(ap.maxNoise));
      u32(ap.dataRate);
      u32(ap.ipSubnet);
      u32(ap.ipMask);
    }
    if (version_ >= 12) {
      u32(ap.apFlags);
      u32(static_cast<std::uint32_t>(ap.informationElements.size()));
      out_ += ap.informationElements;
    }
    return *this;
  }
  LogWriter& raw(const std::string& bytes) {
    out_ += bytes;
    return *this;
  }

  LogWriter& u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<char>(v >> 8 * i));
    return *this;
  }
  LogWriter& u64(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out_.push_back(static_cast<char>(v >> 8 * i));
    return *this;
  }
  LogWriter& f64(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return u64(bits);
  }

 private:
  // Seconds since 1970 as a 32-bit time_t (up to version 4) or FILETIME.
  void time(std::int64_t seconds) {
    if (version_ <= 4) {
      u32(static_cast<std::uint32_t>(seconds));
    } else {
      u64(static_cast<std::uint64_t>((seconds + 11644473600) * 10000000));
    }
  }
  void string(const std::string& text, LogString form) {
    if (form == LogString::kShort) {
      out_.push_back(static_cast<char>(text.size()));
      out_ += text;
    } else if (form == LogString::kLong) {
      out_.push_back('\xff');
      out_.push_back(static_cast<char>(text.size()));
      out_.push_back(static_cast<char>(text.size() >> 8));
      out_ += text;
    } else {
      const std::u16string units = utf16(text);
      out_ += "\xff\xfe\xff";
      out_.push_back(static_cast<char>(units.size()));
      for (char16_t u : units) {
        out_.push_back(static_cast<char>(u));
        out_.push_back(static_cast<char>(u >> 8));
      }
    }
  }
  // Well-formed UTF-8 as UTF-16 units.
  static std::u16string utf16(const std::string& utf8) {
    std::u16string units;
    for (std::size_t i = 0; i < utf8.size();) {
      const auto b = static_cast<unsigned char>(utf8[i]);
      const int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      char32_t c = length == 1 ? b : b & (0x3F >> (length - 1));
      for (int k = 1; k < length; ++k) {
        c = c << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
      }
      i += static_cast<std::size_t>(length);
      if (c >= 0x10000) {
        units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
        units.push_back(
            static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
      } else {
        units.push_back(static_cast<char16_t>(c));
      }
    }
    return units;
  }

  std::uint32_t version_;
  std::string out_;
};

// A whole log of these access points, with their count in the header.
inline std::string nativeLog(std::uint32_t version,
                             const std::vector<LogAccessPoint>& aps) {
  LogWriter writer(version);
  writer.header(static_cast<std::uint32_t>(aps.size()));
  for (const LogAccessPoint& ap : aps) writer.accessPoint(ap);
  return writer.bytes();
}

}  // namespace quorvel::testing
