// The WiGLE Android app's database (wiglewifi.sqlite, and its backups
// backup-<ms>.sqlite, byte copies of it), user_version 0 to 4: a `network`
// row per network it ever heard (Wi-Fi, Bluetooth, cells: `type`, from
// version 1) and a `location` row per observation (signal in dBm, position,
// its accuracy, time in ms).  One record per Wi-Fi network in the order the
// app first recorded them; its strongest observation gives the signal and,
// of those with a fix, the position; the earliest the first seen.  A
// network without observations has no first seen, the best position the
// app kept (bestlat/bestlon, from version 2), else its last one.  The
// observations are walked once in stored order; the other radios are left
// out and counted.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "input/heard_sightings.h"
#include "input/network_table.h"
#include "input/record_source.h"
#include "platform/status.h"
#include "record/access_point_record.h"

namespace quorvel {

// The WiGLE app's row of the input table: a database with `network` and
// `location` tables.  It is the last of the databases: any other is
// refused, naming what the known ones hold.
Status openWigleApp(OpenedInput& input, std::unique_ptr<RecordSource>* source);

// The encryption and type the app's capabilities text (WiGLE's AuthMode,
// "[WPA2-PSK-CCMP][ESS]") tells.
Security securityOfCapabilities(std::string_view capabilities, bool* adHoc);

// The rows of a database made into networks, without the database: the
// source feeds it, and so does the fuzz target.
class WigleAppNetworks {
 public:
  static constexpr std::size_t kKeptUnreadable = 3;

  struct Network {
    std::int64_t row = 0;
    std::string_view bssid;
    std::string_view ssid;
    std::optional<std::int64_t> frequency;  // MHz
    std::string_view capabilities;
    std::optional<std::int64_t> lastTime;  // ms since 1970
    std::optional<double> lastLatitude;
    std::optional<double> lastLongitude;
    std::string_view type;                  // "W" Wi-Fi; empty before version 1
    std::optional<std::int64_t> bestLevel;  // dBm, 0 for none
    std::optional<double> bestLatitude;
    std::optional<double> bestLongitude;
  };
  void addNetwork(const Network& row);

  struct Location {
    std::string_view bssid;
    std::optional<std::int64_t> level;  // dBm
    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<double> accuracy;    // metres
    std::optional<std::int64_t> time;  // ms since 1970
  };
  // The counting pass: what a network's record takes of it.
  void addLocation(const Location& location);
  // The page pass, with a sink: keeps it to hand on.
  void keepLocation(const Location& location);

  std::size_t networkCount() const { return networks_.size(); }
  void fillRecord(std::size_t index, AccessPointRecord& record) const;
  void handSightings(std::size_t index, SightingSink& sink);
  // Lets every kept sighting go, for a walk that starts over.
  void dropSightings() {
    for (auto& network : networks_) network.kept = HeardSightings();
  }

  std::int64_t unreadableCount() const { return unreadableCount_; }
  const std::vector<UnreadableRow>& unreadable() const { return unreadable_; }
  const OtherRows& otherRows() const { return otherRows_; }

 private:
  struct Entry {
    std::string ssid;
    std::uint64_t mac = 0;
    Position position;  // of the strongest observation with a fix
    Position fallback;  // best, else last, for a network without any
    std::int64_t firstSeen = 0;
    std::int64_t lastSeen = 0;
    std::int32_t frequency = 0;
    std::int32_t rssi = 0;
    std::int32_t positionStrength = 0;
    Security security = Security::kOpen;
    bool adHoc = false;
    bool hasFirst = false;
    bool hasLast = false;
    bool hasRssi = false;
    bool hasPosition = false;
    bool hasFallback = false;
    HeardSightings kept;
  };

  Entry* entryOf(std::string_view bssid);

  std::vector<Entry> networks_;
  NetworkTable<std::uint32_t> index_;
  std::int64_t unreadableCount_ = 0;
  std::vector<UnreadableRow> unreadable_;
  OtherRows otherRows_;
};

}  // namespace quorvel
