// Kismet's log database (Kismet-YYYYMMDD-HH-MM-SS-1.kismet), db_version 4
// to 10 and later ones by their column names.  Its networks are the rows
// of `devices` of the 802.11 phy whose type is an access point ("Wi-Fi AP",
// "Wi-Fi WDS AP": a BSS) or an ad-hoc network ("Wi-Fi Ad-Hoc"), in the
// order of their first sight; the SSID, encryption and channel come from
// the device's JSON, and its sightings are the `packets` (and `data`) rows
// it sent, walked once in stored order: Kismet writes no index, so a query
// per device would scan the whole table each time.  Other devices are left
// out and counted: the 802.11 clients and bridges as clients, the other
// phys (Bluetooth, ...) as other radios by their phy's name.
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

// Kismet's row of the input table: a database with a KISMET table.  Any
// other database is left to the next row.
Status openKismet(OpenedInput& input, std::unique_ptr<RecordSource>* source);

// The db_versions read by the layout this reader knows; later ones are
// read where the columns it needs are there.
inline constexpr std::int64_t kFirstKismetVersion = 4;
inline constexpr std::int64_t kLastKnownKismetVersion = 10;

// What the reader takes of a device's JSON.
struct KismetDeviceFacts {
  std::string ssid;   // empty when hidden
  int channel = 0;    // 0 when none is known
  int frequency = 0;  // MHz; 0 when unknown
  Security security = Security::kOpen;
};

// Reads the JSON of an 802.11 device; false when it is not a JSON object.
bool readKismetDevice(std::string_view json, KismetDeviceFacts* facts);

// The encryption of Kismet's bit field (dot11.advertisedssid.crypt_bitfield)
// and of its legacy set (crypt_set), each in its own layout.
Security securityOfCryptBitfield(std::uint64_t bits);
Security securityOfLegacyCryptSet(std::uint64_t bits);

// The rows of a log made into networks, without the database: the
// source feeds it, and so does the fuzz target.
class KismetNetworks {
 public:
  static constexpr std::size_t kKeptUnreadable = 3;

  // A log of `dbVersion`, whose degrees below version 5 are integers
  // scaled by 100,000.
  explicit KismetNetworks(std::int64_t dbVersion)
      : scale_(dbVersion < 5 ? 1e-5 : 1.0) {}

  struct Device {
    std::int64_t row = 0;  // its rowid
    std::string_view phyname;
    std::string_view mac;
    std::string_view type;
    std::string_view json;
    std::optional<std::int64_t> firstTime;  // seconds since 1970
    std::optional<std::int64_t> lastTime;
    std::optional<std::int64_t> strongestSignal;  // dBm, 0 for none
    std::optional<double> averageLatitude;        // as stored
    std::optional<double> averageLongitude;
  };
  // Adds a device, in the order of first sight.
  void addDevice(const Device& device);

  // A packet or data row the device with the MAC sent: coordinates as
  // stored (0 and 0 without a fix), the signal in dBm (0 for none).
  struct Heard {
    std::string_view phyname;
    std::string_view mac;
    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<std::int64_t> signal;
    std::optional<std::int64_t> seconds;
  };
  // The counting pass: what a network's record takes of its sightings.
  void addHeard(const Heard& heard);
  // The page pass, with a sink: keeps the sighting to hand on, at most
  // one a second, the strongest.
  void keepHeard(const Heard& heard);
  // The position of a packet's or a device's degrees, as the log's
  // version stores them; none without a usable fix.
  std::optional<Position> positionOf(
      const std::optional<double>& latitude,
      const std::optional<double>& longitude) const;
  // The same as a fix of the drive (fixPosition).
  std::optional<Position> fixOf(const std::optional<double>& latitude,
                                const std::optional<double>& longitude) const {
    if (!latitude || !longitude) return std::nullopt;
    return fixPosition(*latitude * scale_, *longitude * scale_);
  }

  std::size_t networkCount() const { return networks_.size(); }
  void fillRecord(std::size_t index, AccessPointRecord& record) const;
  // Hands the network's kept sightings to `sink` in time order and lets
  // them go.
  void handSightings(std::size_t index, SightingSink& sink);
  // Lets every kept sighting go, for a walk that starts over.
  void dropSightings() {
    for (auto& network : networks_) network.kept = HeardSightings();
  }

  std::int64_t unreadableCount() const { return unreadableCount_; }
  const std::vector<UnreadableRow>& unreadable() const { return unreadable_; }
  const OtherRows& otherRows() const { return otherRows_; }

 private:
  struct Network {
    std::string ssid;
    std::uint64_t mac = 0;
    Position position;
    std::int64_t firstSeen = 0;
    std::int64_t lastSeen = 0;
    std::int32_t channel = 0;
    std::int32_t frequency = 0;
    std::int32_t rssi = 0;
    std::int32_t positionStrength = 0;
    Security security = Security::kOpen;
    bool adHoc = false;
    bool hasFirst = false;
    bool hasLast = false;
    bool hasRssi = false;
    bool hasPosition = false;
    bool positionHeard = false;  // from a sighting, not the device's mean
    HeardSightings kept;
  };

  void leaveOut(std::int64_t row, std::string reason);
  Network* networkOf(std::string_view mac, std::string_view phyname);
  double scale_;
  std::vector<Network> networks_;
  NetworkTable<std::uint32_t> index_;  // MAC to place in networks_
  std::int64_t unreadableCount_ = 0;
  std::vector<UnreadableRow> unreadable_;
  OtherRows otherRows_;
};

}  // namespace quorvel
