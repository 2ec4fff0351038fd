/*
 * Groups access-point records into one entry per network in a NetworkTable, keeping from each
 * record only what can still win: the strongest record's radio fields, the strongest positioned
 * record's position, the earliest first-seen time and a merged security. With kept texts, made_
 * holds the texts a record's values would make, and only the parts that differ are packed into the
 * network's KeptTexts. fill() makes the texts from the values again and unpacks the held parts
 * over them. Sighting stats live in fixed blocks, reached through a 1-based index stored in each
 * network.
 */
#include "record/network_groups.h"

#include <cstring>
#include <initializer_list>
#include <string_view>

#include "record/record_texts.h"
#include "record/security.h"

namespace quorvel {
namespace {

// Texts one after another, each after its length in four bytes.
void pack(std::string& out, std::initializer_list<std::string_view> texts) {
  out.clear();
  for (std::string_view text : texts) {
    // The length's four bytes are copied in host byte order, as Unpacker reads them back; "ab"
    // packs as four bytes holding 2, then 'a' and 'b'.
    const auto size = static_cast<std::uint32_t>(text.size());
    char length[sizeof size];
    std::memcpy(length, &size, sizeof size);
    out.append(length, sizeof size).append(text);
  }
}

class Unpacker {
 public:
  explicit Unpacker(std::string_view packed) : rest_(packed) {}
  // Reads one length and its text, then moves past both, so calls must follow the order in which
  // pack() was given the texts.
  void next(std::string& out) {
    std::uint32_t size = 0;
    std::memcpy(&size, rest_.data(), sizeof size);
    out.assign(rest_.substr(sizeof size, size));
    rest_.remove_prefix(sizeof size + size);
  }

 private:
  std::string_view rest_;
};

}  // namespace

void NetworkGroups::keep(Network& net, std::string KeptTexts::*part, bool made,
                         std::initializer_list<std::string_view> texts) {
  // When the values make the same texts, the part is emptied so that fill() makes it from the
  // values; the KeptTexts stays allocated with that part at zero bytes.
  if (made) {
    if (net.texts != nullptr) (net.texts.get()->*part).clear();
    return;
  }
  // Allocated only once some part differs from what the values make.
  if (net.texts == nullptr) net.texts = std::make_unique<KeptTexts>();
  pack(net.texts.get()->*part, texts);
}

void NetworkGroups::add(const AccessPointRecord& record, std::int32_t strength,
                        bool keepTexts, bool excluded,
                        const SightingStats* sightings) {
  Network& net = addRecord(record, strength, keepTexts, excluded);
  // Without given sightings no stats slot is taken, so sightingsOf() stays null for the network.
  if (sightings == nullptr) return;
  sightingsFor(net).merge(*sightings);
}

void NetworkGroups::addSighting(const AccessPointRecord& record,
                                std::int32_t strength, const Sighting& sighting,
                                bool marked) {
  Network& net = addRecord(record, strength, /*keepTexts=*/false,
                           /*excluded=*/false);
  sightingsFor(net).add(sighting, marked);
}

SightingStats& NetworkGroups::sightingsFor(Network& net) {
  if (net.sightings == 0) {
    // A new block is pushed once every slot is used: with 4096 per block, statCount_ 4096 means
    // block 0 is full and a second block is added.
    if ((statCount_ >> kStatBlockShift) == statBlocks_.size()) {
      statBlocks_.push_back(std::make_unique<SightingStats[]>(kStatBlockSize));
    }
    // Stored 1-based so that 0 can mean no stats.
    net.sightings = static_cast<std::uint32_t>(++statCount_);
  }
  // Index 4096 maps to block 1, slot 0, since the low 12 bits pick the slot.
  const std::size_t i = net.sightings - 1;
  return statBlocks_[i >> kStatBlockShift][i & (kStatBlockSize - 1)];
}

NetworkGroups::Network& NetworkGroups::addRecord(
    const AccessPointRecord& record, std::int32_t strength, bool keepTexts,
    bool excluded) {
  bool isNew = true;
  // A record without a MAC always gets a new entry from append(), so `isNew` stays true and it is
  // never grouped.
  Network& net =
      record.mac ? networks_.find(*record.mac, &isNew) : networks_.append();
  net.hasMac = record.mac.has_value();
  // Whether texts are kept is settled by the network's first record alone.
  if (isNew) net.keepsTexts = keepTexts;
  if (keepTexts) {
    // What the values would make, as fill() will make it again.
    made_.mac = record.mac;
    made_.position = record.position;
    made_.adHoc = record.adHoc;
    made_.snr = record.snr;
    made_.flags = record.flags;
    made_.channelMask = record.channelMask;
    made_.channel = record.channel;
    made_.firstSeenTime = record.firstSeenTime;
    makeTexts(made_);
  }

  // Only a strictly greater strength replaces, so of equal records the earlier one stays.
  const bool stronger = isNew || strength > net.strength;
  if (stronger) {
    net.ssid.assign(record.ssid);
    net.strength = strength;
    net.snr = record.snr;
    net.flags = record.flags;
    net.adHoc = record.adHoc;
    net.channelMask = record.channelMask;
    net.channel = record.channel;
    net.frequency = record.frequency;
    net.hasRssi = record.rssi.has_value();
    net.rssi = record.rssi.value_or(0);
    net.hasNoise = record.noise.has_value();
    net.noise = record.noise.value_or(0);
    if (keepTexts) {
      const auto& m = record.macOctets;
      // `made` is true when this record's texts are exactly what makeTexts() produced from its
      // values into made_, so nothing needs holding for this part.
      keep(net, &KeptTexts::strongest,
           record.networkType == made_.networkType && m == made_.macOctets &&
               record.snrText == made_.snrText &&
               record.flagsText == made_.flagsText &&
               record.channelBits == made_.channelBits &&
               record.lastChannel == made_.lastChannel,
           {record.networkType, m[0], m[1], m[2], m[3], m[4], m[5],
            record.snrText, record.flagsText, record.channelBits,
            record.lastChannel});
    }
  }
  // A first record's security is taken as is; later ones are merged, and `stronger` tells
  // mergedSecurity() which one to fall back on.
  net.security = isNew
                     ? record.security
                     : mergedSecurity(net.security, record.security, stronger);
  // A positioned record wins when the network has no position yet or it beats the strength of the
  // last position's record; an unpositioned record takes over only while the network has never had
  // a position and the record is the strongest, so its empty position texts are kept.
  if ((record.position &&
       (!net.hasPosition || strength > net.positionStrength)) ||
      (!record.position && !net.hasPosition && stronger)) {
    net.hasPosition = record.position.has_value();
    if (record.position) net.position = *record.position;
    net.positionStrength = strength;
    if (keepTexts) {
      keep(net, &KeptTexts::position,
           record.latHemisphere == made_.latHemisphere &&
               record.latitude == made_.latitude &&
               record.longitude == made_.longitude,
           {record.latHemisphere, record.latitude, record.longitude});
    }
  }
  // The first record always sets the time, even an empty one; a later record replaces it only with
  // a time that is earlier, or when no time was held, so a record without a time never wins.
  if (isNew ||
      (record.firstSeenTime &&
       (!net.hasTime || record.firstSeenTime->seconds < net.firstSeen))) {
    net.hasTime = record.firstSeenTime.has_value();
    net.firstSeen = record.firstSeenTime.value_or(UtcTime{}).seconds;
    net.hasDay = record.surveyDay.has_value();
    net.surveyDay = record.surveyDay.value_or(UtcTime{}).seconds;
    if (keepTexts) {
      keep(net, &KeptTexts::seen,
           record.firstSeen == made_.firstSeen && record.date == made_.date,
           {record.firstSeen, record.date});
    }
  }
  // A network stays excluded once marked; markExcluded() counts each network once.
  if (excluded) markExcluded(net);
  return net;
}

void NetworkGroups::exclude(std::size_t i) { markExcluded(networks_[i]); }

void NetworkGroups::markExcluded(Network& net) {
  if (net.excluded) return;
  net.excluded = true;
  ++excludedCount_;
}

std::size_t NetworkGroups::heldTextBytes() const {
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < networks_.size(); ++i) {
    const KeptTexts* texts = networks_[i].texts.get();
    if (texts == nullptr) continue;
    // Parts emptied by keep() add nothing, so this counts only texts the values do not make.
    bytes +=
        texts->strongest.size() + texts->position.size() + texts->seen.size();
  }
  return bytes;
}

void NetworkGroups::fill(std::size_t i, AccessPointRecord& record) const {
  const Network& net = networks_[i];
  record.mac.reset();
  if (net.hasMac) record.mac = networks_.macOf(i);
  record.ssid.assign(net.ssid);
  record.position.reset();
  if (net.hasPosition) record.position = net.position;
  record.channelMask = net.channelMask;
  record.channel = net.channel;
  record.frequency = net.frequency;
  record.rssi.reset();
  if (net.hasRssi) record.rssi = net.rssi;
  record.noise.reset();
  if (net.hasNoise) record.noise = net.noise;
  record.snr = net.snr;
  record.flags = net.flags;
  record.adHoc = net.adHoc;
  record.security = net.security;
  record.firstSeenTime.reset();
  if (net.hasTime) record.firstSeenTime = UtcTime{net.firstSeen};
  record.lastSeenTime.reset();
  record.surveyDay.reset();
  if (net.hasDay) record.surveyDay = UtcTime{net.surveyDay};
  // Without kept texts the survey day is the start of the first-seen day: firstSeen 90000 gives
  // 90000 - 3600 = 86400.
  if (!net.keepsTexts) {
    // Texts made by the rule: the survey date is the first seen's.
    record.surveyDay.reset();
    if (net.hasTime) {
      record.surveyDay = UtcTime{net.firstSeen - net.firstSeen % 86400};
    }
    makeTexts(record);
    return;
  }
  // The texts the values make, then those kept in their place; the
  // position stays as it was added.
  const std::optional<Position> position = record.position;
  makeTexts(record);
  record.position = position;
  // A network whose values made every text never allocated KeptTexts, so the texts just made
  // stand.
  if (net.texts == nullptr) return;
  // An empty part leaves the made texts in place; a non-empty one is read back in the order
  // addRecord() packed it.
  if (!net.texts->strongest.empty()) {
    Unpacker strongest(net.texts->strongest);
    strongest.next(record.networkType);
    for (std::string& octet : record.macOctets) strongest.next(octet);
    strongest.next(record.snrText);
    strongest.next(record.flagsText);
    strongest.next(record.channelBits);
    strongest.next(record.lastChannel);
  }
  if (!net.texts->position.empty()) {
    Unpacker position(net.texts->position);
    position.next(record.latHemisphere);
    position.next(record.latitude);
    position.next(record.longitude);
  }
  if (!net.texts->seen.empty()) {
    Unpacker seen(net.texts->seen);
    seen.next(record.firstSeen);
    seen.next(record.date);
  }
}

}  // namespace quorvel
