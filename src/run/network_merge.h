// One row per network across all the inputs of a run (--merge): rows with
// the same MAC become one, in the order of each network's first row.  The
// strongest row (by SNR, the first of equals) gives the SSID, type, flags,
// channels and SNR; the strongest row with a position gives the position;
// the earliest readable date and time give first seen.  A row whose MAC is
// not six octets is never merged.  Only the texts each network needs are
// held, so memory grows with the networks, not the rows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "input/network_table.h"
#include "input/summary_reader.h"

namespace quorvel {

class NetworkMerge {
 public:
  // Adds one row seen under `date` (empty when none); `excluded` marks its
  // network to be left out, whichever of its rows it was.
  void add(const AccessPointRecord& record, std::string_view date,
           bool excluded);

  // The rows there are, left-out ones included.
  std::size_t size() const { return networks_.size(); }
  bool excluded(std::size_t i) const { return networks_[i].excluded; }
  std::size_t excludedCount() const { return excludedCount_; }

  // The merged row at `i`, as a reader would have handed it on.
  void fill(std::size_t i, AccessPointRecord& record, std::string& date) const;

  // Bytes a network takes besides its texts (each at most one line) and
  // the heap room of those beyond a string's inline room.
  static constexpr std::size_t bytesPerNetwork() {
    return NetworkTable<Network>::kBytesPerEntry;
  }

 private:
  struct Network {
    // Each a run of texts, each after its length (see the .cc).
    std::string strongest;      // SSID, type, MAC octets, SNR, flags, channels
    std::string position;       // hemisphere, latitude, longitude
    std::string seen;           // first-seen time, date
    std::uint64_t seenKey = 0;  // the date and time as a number; larger later
    std::int32_t snr = 0;
    std::int32_t positionSnr = 0;
    std::int32_t flags = 0;
    std::int32_t frequency = 0;
    std::optional<std::int32_t> rssi;
    bool hasPosition = false;
    bool excluded = false;
  };

  void take(Network& net, const AccessPointRecord& record, bool isNew,
            std::string_view date);

  NetworkTable<Network> networks_;
  std::size_t excludedCount_ = 0;
};

}  // namespace quorvel
