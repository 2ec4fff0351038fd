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
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "input/network_table.h"
#include "record/access_point_record.h"
#include "record/sighting_stats.h"

namespace quorvel {

class NetworkGroups {
 public:
  // Adds one record; `excluded` marks its network to be left out, whichever
  // of its records it was.  With `keepTexts` the record's texts are handed
  // on as they were (a summary's own): those the values make by the rule of
  // record_texts.h, as a summary's mostly are, are made again by fill(),
  // and only the others are held.  Without, fill() makes them all from the
  // values (the survey date that of the first seen), and only the SSID
  // text of the record is taken.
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

  // The bytes of texts held because the values do not make them.
  std::size_t heldTextBytes() const;

  // Bytes a network takes besides the heap room of its SSID beyond a
  // string's inline room and, where texts are kept, of the texts the values
  // do not make, and, where sightings are given, of their stats
  // (sightingBytes()).
  static constexpr std::size_t bytesPerNetwork() {
    return NetworkTable<Network>::kBytesPerEntry;
  }
  static constexpr std::size_t sightingBytes() { return sizeof(SightingStats); }

 private:
  // The texts of a network whose texts are kept, where its values do not
  // make them: each part a run of texts, each after its length; an empty
  // part is made from the values.
  struct KeptTexts {
    std::string strongest;  // type, MAC octets, SNR, flags, channels
    std::string position;   // hemisphere, latitude, longitude
    std::string seen;       // first-seen time, date
  };
  struct Network {
    std::string ssid;
    std::unique_ptr<KeptTexts> texts;  // none while the values make them
    std::uint32_t sightings = 0;       // 1 + the index of its stats; 0: none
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
    Security security = Security::kOpen;
    bool hasMac : 1 = false;
    bool hasPosition : 1 = false;
    bool hasTime : 1 = false;
    bool hasDay : 1 = false;
    bool hasRssi : 1 = false;
    bool hasNoise : 1 = false;
    bool adHoc : 1 = false;
    bool excluded : 1 = false;
    bool keepsTexts : 1 = false;  // added with keepTexts
  };

  // Holds `texts` as part `part` of the network's kept texts, or drops
  // that part when the values make the same texts.
  static void keep(Network& net, std::string KeptTexts::*part, bool made,
                   std::initializer_list<std::string_view> texts);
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
  // The texts the values of the record being added make, to compare.
  AccessPointRecord made_;
};

}  // namespace quorvel
