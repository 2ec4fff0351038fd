/*
 * Folds the rows of all inputs into one NetworkTable entry per network. add finds or appends the
 * entry by MAC, and take updates its packed texts and numbers from the row, each group by its own
 * rule. fill later unpacks an entry back into a record and a date. Each group of texts is one
 * length-prefixed string, so an entry holds three strings instead of one per field.
 */
#include "run/network_merge.h"

#include <cstring>
#include <initializer_list>
#include <limits>
#include <optional>

#include "input/field_reader.h"
#include "maps/map_point.h"

namespace quorvel {
namespace {

// Larger than any key timeKey builds from readable texts, so a readable first-seen always replaces
// an unreadable one, and never the other way round.
constexpr std::uint64_t kUnreadableTime =
    std::numeric_limits<std::uint64_t>::max();

// Texts one after another, each after its length in four bytes.
void pack(std::string& out, std::initializer_list<std::string_view> texts) {
  out.clear();
  for (std::string_view text : texts) {
    const auto size = static_cast<std::uint32_t>(text.size());
    char length[sizeof size];
    std::memcpy(length, &size, sizeof size);
    out.append(length, sizeof size).append(text);
  }
}

class Unpacker {
 public:
  explicit Unpacker(std::string_view packed) : rest_(packed) {}
  // Calls must follow the order pack wrote the texts in; each call takes one four-byte length and
  // then that many bytes from the front.
  void next(std::string& out) {
    std::uint32_t size = 0;
    std::memcpy(&size, rest_.data(), sizeof size);
    out.assign(rest_.substr(sizeof size, size));
    rest_.remove_prefix(sizeof size + size);
  }

 private:
  std::string_view rest_;
};

// Three numbers with `separator` between them at the start of `text`, as
// one number: the first of up to `firstDigits` digits, the others of up to
// two.  False when any is missing.
bool readNumbers(std::string_view text, char separator, std::size_t firstDigits,
                 std::uint64_t* packed) {
  // Leading spaces are skipped and only the start of the text is read, so a trailing " (GMT)" is
  // ignored; for "12:34:56" the packed value grows from 12 to 1234 to 123456.
  std::size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  *packed = 0;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (at == text.size() || text[at] != separator) return false;
      ++at;
    }
    const std::size_t start = at;
    const std::size_t most = i == 0 ? firstDigits : 2;
    std::uint64_t value = 0;
    while (at < text.size() && at - start < most && text[at] >= '0' &&
           text[at] <= '9') {
      value = value * 10 + static_cast<std::uint64_t>(text[at] - '0');
      ++at;
    }
    if (at == start) return false;
    *packed = *packed * 100 + value;
  }
  return true;
}

// "YYYY-MM-DD" and "HH:MM:SS (GMT)" as one number that grows with the
// time; kUnreadableTime when either is not such a text.
std::uint64_t timeKey(std::string_view date, std::string_view time) {
  std::uint64_t day = 0;
  std::uint64_t clock = 0;
  if (!readNumbers(date, '-', 4, &day) || !readNumbers(time, ':', 2, &clock)) {
    return kUnreadableTime;
  }
  // With two digits a part, a clock is at most 999999, so multiplying the day by a million puts
  // every time of a later day above every time of an earlier one.
  return day * 1000000 + clock;
}

}  // namespace

void NetworkMerge::take(Network& net, const AccessPointRecord& record,
                        bool isNew, std::string_view date) {
  const std::optional<Position> position = positionOf(record);
  const bool stronger = isNew || record.snr > net.snr;
  if (stronger) {
    const auto& m = record.macOctets;
    pack(net.strongest, {record.ssid, record.networkType, m[0], m[1], m[2],
                         m[3], m[4], m[5], record.snrText, record.flagsText,
                         record.channelBits, record.lastChannel});
    net.snr = record.snr;
    net.flags = record.flags;
    net.frequency = record.frequency;
    net.rssi = record.rssi;
  }
  // A network never heard with a position shows its strongest row's.
  if ((position && (!net.hasPosition || record.snr > net.positionSnr)) ||
      (!position && !net.hasPosition && stronger)) {
    // A row with a position replaces a stored position that had none, or one taken at a lower SNR;
    // a row without a position replaces only a positionless one, and only as the new strongest
    // row.
    pack(net.position,
         {record.latHemisphere, record.latitude, record.longitude});
    net.hasPosition = position.has_value();
    net.positionSnr = record.snr;
  }
  const std::uint64_t key = timeKey(date, record.firstSeen);
  // A lower key is earlier; the first row always sets it, even when its time is unreadable.
  if (isNew || key < net.seenKey) {
    pack(net.seen, {record.firstSeen, date});
    net.seenKey = key;
  }
}

void NetworkMerge::add(const AccessPointRecord& record, std::string_view date,
                       bool excluded) {
  std::uint64_t mac = 0;
  bool isNew = true;
  // A MAC that macFromOctets cannot read gets a freshly appended entry with isNew left true, so
  // such a row is never merged.
  Network& net = macFromOctets(record.macOctets.data(), &mac)
                     ? networks_.find(mac, &isNew)
                     : networks_.append();
  take(net, record, isNew, date);
  // Counted once per network, however many of its rows are excluded.
  if (excluded && !net.excluded) {
    net.excluded = true;
    ++excludedCount_;
  }
}

void NetworkMerge::fill(std::size_t i, AccessPointRecord& record,
                        std::string& date) const {
  const Network& net = networks_[i];
  // Unpacked in the order take packed them; the numbers come straight from the entry.
  Unpacker strongest(net.strongest);
  strongest.next(record.ssid);
  strongest.next(record.networkType);
  for (std::string& octet : record.macOctets) strongest.next(octet);
  strongest.next(record.snrText);
  strongest.next(record.flagsText);
  strongest.next(record.channelBits);
  strongest.next(record.lastChannel);
  record.snr = net.snr;
  record.flags = net.flags;
  record.frequency = net.frequency;
  record.rssi = net.rssi;
  Unpacker position(net.position);
  position.next(record.latHemisphere);
  position.next(record.latitude);
  position.next(record.longitude);
  Unpacker seen(net.seen);
  seen.next(record.firstSeen);
  seen.next(date);
}

}  // namespace quorvel
