// Many sightings of a network, one record: the one rule by which the WiGLE
// reader groups its rows and --merge makes one row per network across the
// files of a run.  Records with the same MAC become one, in the order of
// each network's first record; a record without a MAC is never grouped.
//  - The strongest record (the first of equals) gives the SSID, type,
//    flags, channels and signal.  What "strongest" compares is the
//    caller's: the WiGLE reader compares RSSI, the merge SNR.
//  - The strongest record with a position gives the position; a network
//    never seen with one shows its strongest record's position texts.
//  - The earliest first seen wins; a record without a time never does.
//  - The security is the most specific one told (an encrypted kind over
//    kEncrypted), else the strongest record's (mergedSecurity()).
//  - The sightings given with its records are one set (sightingsOf()).
// Only what a network needs is held, so memory grows with the networks,
// not the records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "input/network_table.h"
#include "record/access_point_record.h"
#include "record/sighting_stats.h"

namespace quorvel {

class NetworkGroups {
 public:
  // Adds one record; `excluded` marks its network to be left out, whichever
  // of its records it was.  With `keepTexts` the record's texts are kept to
  // be handed on as they were (a summary's own); without, fill() makes them
  // from the values (the survey date that of the first seen), and only the
  // SSID text of the record is taken.
  // `sightings`, when given, are the record's, added to its network's.
  void add(const AccessPointRecord& record, std::int32_t strength,
           bool keepTexts, bool excluded = false,
           const SightingStats* sightings = nullptr);
  // Adds a record that is itself one sighting of its network, as a row of
  // a WiGLE file is: add(), and `sighting` to its network's sightings.
  void addSighting(const AccessPointRecord& record, std::int32_t strength,
                   const Sighting& sighting, bool marked);

  // The networks there are, left-out ones included.
  std::size_t size() const { return networks_.size(); }
  bool excluded(std::size_t i) const { return networks_[i].excluded; }
  std::size_t excludedCount() const { return excludedCount_; }
  // Marks the network at `i` to be left out.
  void exclude(std::size_t i);
  // The sightings given with the network's records; none when none were.
  const SightingStats* sightingsOf(std::size_t i) const {
    const std::uint32_t held = networks_[i].sightings;
    return held == 0 ? nullptr : &statsAt(held - 1);
  }

  // The network at `i` as a record, as a reader would have handed it on.
  void fill(std::size_t i, AccessPointRecord& record) const;

  // Bytes a network takes besides the heap room of its SSID beyond a
  // string's inline room and, where texts are kept, of the texts, and,
  // where sightings are given, of their stats (sightingBytes()).
  static constexpr std::size_t bytesPerNetwork() {
    return NetworkTable<Network>::kBytesPerEntry;
  }
  static constexpr std::size_t sightingBytes() { return sizeof(SightingStats); }

 private:
  // The texts of a network whose texts are kept, each a run of texts, each
  // after its length.
  struct KeptTexts {
    std::string strongest;  // type, MAC octets, SNR, flags, channels
    std::string position;   // hemisphere, latitude, longitude
    std::string seen;       // first-seen time, date
  };
  struct Network {
    std::string ssid;
    std::unique_ptr<KeptTexts> texts;
    std::uint32_t sightings = 0;  // 1 + the index of its stats; 0: none
    Position position;
    std::uint64_t channelMask = 0;
    std::int64_t firstSeen = 0;  // seconds, when hasTime
    std::int64_t surveyDay = 0;  // seconds, when hasDay
    std::int32_t strength = 0;
    std::int32_t positionStrength = 0;
    std::int32_t snr = 0;
    std::int32_t flags = 0;
    std::int32_t frequency = 0;
    std::int32_t channel = 0;
    std::int32_t rssi = 0;
    std::int32_t noise = 0;
    bool hasMac = false;
    bool hasPosition = false;
    bool hasTime = false;
    bool hasDay = false;
    bool hasRssi = false;
    bool hasNoise = false;
    Security security = Security::kOpen;
    bool adHoc = false;
    bool excluded = false;
  };

  Network& addRecord(const AccessPointRecord& record, std::int32_t strength,
                     bool keepTexts, bool excluded);
  void markExcluded(Network& net);
  // The stats of `net`, made the first time.
  SightingStats& sightingsFor(Network& net);
  const SightingStats& statsAt(std::size_t i) const {
    return statBlocks_[i >> kStatBlockShift][i & (kStatBlockSize - 1)];
  }

  NetworkTable<Network> networks_;
  // The networks' stats, in blocks that never move, so that a run of many
  // networks spends no allocation on each.
  static constexpr std::size_t kStatBlockShift = 12;
  static constexpr std::size_t kStatBlockSize = std::size_t{1}
                                                << kStatBlockShift;
  std::vector<std::unique_ptr<SightingStats[]>> statBlocks_;
  std::size_t statCount_ = 0;
  std::size_t excludedCount_ = 0;
};

}  // namespace quorvel
