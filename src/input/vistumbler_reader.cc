/*
 * Reads a Vistumbler survey into access point records and their sightings. The survey is either
 * plain .vs1 text or the data.vs1 member of a .vsz zip archive. openVistumbler checks the first
 * line and builds a VistumblerSource. Its count() runs VistumblerSurvey::read, which files GPS
 * rows in fixes_ by GPS ID and access point rows in groups_ and extras_ by BSSID; each history
 * entry takes the fix of a GPS row met earlier in the file. next() hands the networks out in order
 * of first sight, and walks the reopened file with sightingsOf only when a sighting sink is set.
 */
#include "input/vistumbler_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <utility>

#include "input/field_reader.h"
#include "input/text.h"
#include "input/zip_member.h"
#include "record/record_texts.h"

namespace quorvel {
namespace {

// The member of a .vsz that holds the survey.
constexpr std::string_view kMember = "data.vs1";
// What the first line of a .vs1 begins with.
constexpr std::string_view kFirstLine = "# Vistumbler";
// How far a first line is looked at before the file is taken as another
// kind's.
constexpr std::size_t kFirstLineLook = 256;

// Lowers only the text's characters, so `word` must already be lower case. An empty word matches
// any text, even an empty one.
bool contains(std::string_view text, std::string_view word) {
  if (word.size() > text.size()) return false;
  for (std::size_t at = 0; at + word.size() <= text.size(); ++at) {
    bool same = true;
    for (std::size_t i = 0; i < word.size() && same; ++i) {
      same = asciiLower(text[at + i]) == word[i];
    }
    if (same) return true;
  }
  return false;
}

// A whole decimal integer, sign allowed, spaces around allowed.
template <typename T>
bool parseWhole(std::string_view text, T* value) {
  // from_chars takes no '+', so one is dropped first. The whole trimmed rest must be consumed, so
  // "12 " passes but "12a", "+" and "" fail. A value too big for T fails through from_chars'
  // error.
  text = trimSpaces(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const char* end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, *value);
  return !text.empty() && error == std::errc() && at == end;
}

// A signal in percent, "%" allowed after it; an empty one is 0, as older
// files left it.
bool parsePercent(std::string_view text, std::int32_t* percent) {
  // Only one trailing '%' is dropped. "%" alone or a blank gives 0, and "55 %" gives 55 because
  // parseWhole trims the space before the sign.
  text = trimSpaces(text);
  if (!text.empty() && text.back() == '%') text.remove_suffix(1);
  if (trimSpaces(text).empty()) {
    *percent = 0;
    return true;
  }
  return parseWhole(text, percent);
}

// Always yields at least one piece: "" gives one empty field and "a|b|" gives three, the last
// empty. The pieces view `line`'s text, so they last only as long as it does.
void split(std::string_view line, char separator,
           std::vector<std::string_view>& out) {
  out.clear();
  for (;;) {
    const std::size_t at = line.find(separator);
    out.push_back(line.substr(0, at));
    if (at == std::string_view::npos) return;
    line.remove_prefix(at + 1);
  }
}

// "N 4012.3456": the hemisphere's letter, then degrees times 100 plus
// minutes.  `*fix` is false for 0000.0000, which Vistumbler writes without
// a fix.
bool parseDegreesMinutes(std::string_view text, char positive, char negative,
                         double limit, double* degrees, bool* fix) {
  // Works through "N 4012.3456": 4012.3456 / 100 floors to 40, leaving 12.3456 minutes, so
  // 40.20576 degrees. The limit is checked before the sign, so "S 9000.0000" gives -90.
  text = trimSpaces(text);
  if (text.empty()) return false;
  // Maps a lower-case hemisphere letter to upper case, so "n" and "N" both match.
  const char letter =
      text.front() >= 'a' ? text.front() - 'a' + 'A' : text.front();
  if (letter != positive && letter != negative) return false;
  text.remove_prefix(1);
  double value = 0;
  if (trimSpaces(text).empty() || !parseDecimal(text, &value) || value < 0) {
    return false;
  }
  const double whole = std::floor(value / 100);
  const double minutes = value - whole * 100;
  // Rejects minute parts of 60 or more, such as "4075.0".
  if (minutes >= 60) return false;
  *degrees = whole + minutes / 60;
  if (*degrees > limit) return false;
  if (letter == negative) *degrees = -*degrees;
  *fix = value != 0;
  return true;
}

// Reads 1 to `most` digits at `*at`.
bool readDigits(std::string_view text, std::size_t* at, int most, int* value,
                int* count) {
  *value = 0;
  *count = 0;
  // Stops at the first non-digit or after `most` digits. A longer run leaves digits behind, which
  // the caller's separator check then rejects.
  while (*at < text.size() && *count < most && text[*at] >= '0' &&
         text[*at] <= '9') {
    *value = *value * 10 + (text[*at] - '0');
    ++*at;
    ++*count;
  }
  return *count > 0;
}

// "2024-05-01" or, in older files, "05-01-2024", and "17:05:01.250" or
// "17:05:01"; false for other texts.  `*time` is the moment when it is a
// real UTC time from 1980 to 2100.
bool parseGpsTime(std::string_view dateText, std::string_view timeText,
                  std::optional<UtcTime>* time) {
  dateText = trimSpaces(dateText);
  timeText = trimSpaces(timeText);
  int date[3];
  int digits[3];
  std::size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    // Each date group takes up to four digits.
    if (!readDigits(dateText, &at, 4, &date[i], &digits[i])) return false;
    if (i < 2) {
      if (at >= dateText.size() || dateText[at] != '-') return false;
      ++at;
    }
  }
  if (at != dateText.size()) return false;
  int year = date[0], month = date[1], day = date[2];
  // A first group that is not four digits means the older MM-DD-YYYY order. "05-01-2024" gives
  // year 2024, month 5, day 1. In both orders the month and day groups are at most two digits.
  if (digits[0] != 4) {
    if (digits[2] != 4 || digits[0] > 2 || digits[1] > 2) return false;
    year = date[2];
    month = date[0];
    day = date[1];
  } else if (digits[1] > 2 || digits[2] > 2) {
    return false;
  }
  int clock[3];
  at = 0;
  for (int i = 0; i < 3; ++i) {
    // Each clock part takes one or two digits, so "7:5:1" passes the syntax check.
    if (!readDigits(timeText, &at, 2, &clock[i], &digits[i])) return false;
    if (i < 2) {
      if (at >= timeText.size() || timeText[at] != ':') return false;
      ++at;
    }
  }
  if (at < timeText.size() && timeText[at] == '.') {
    int fraction = 0;
    int count = 0;
    ++at;
    // Up to nine fraction digits are read and then dropped; the moment keeps whole seconds.
    if (!readDigits(timeText, &at, 9, &fraction, &count)) return false;
  }
  if (at != timeText.size()) return false;
  *time = utcTimeOf(year, month, day, clock[0], clock[1], clock[2], 1980, 2100);
  return true;
}

// The centre frequency of a channel, in MHz: 2.4 GHz for 1 to 14, 5 GHz
// from 32; 0 for others.
std::int32_t frequencyOf(std::int32_t channel) {
  // Channel 6 gives 2437, 14 gives 2484 and 36 gives 5180. Channel 0 and channels 15 to 31 give 0.
  if (channel >= 1 && channel <= 13) return 2407 + 5 * channel;
  if (channel == 14) return 2484;
  if (channel >= 32 && channel <= 177) return 5000 + 5 * channel;
  return 0;
}

// The history's layout, told by its first entry: "GID,SIGNAL,RSSI" entries
// apart by "\", or older "GID,SIGNAL" entries apart by "-".
enum class Layout { kCurrent, kOlder, kNeither };

// The parsed values only test the shape and are thrown away; layoutOf calls this on the first
// entry.
bool isCurrentEntry(std::string_view entry) {
  std::vector<std::string_view> parts;
  split(entry, ',', parts);
  std::int64_t gid = 0;
  std::int32_t percent = 0;
  std::int32_t rssi = 0;
  return parts.size() == 3 && parseWhole(parts[0], &gid) &&
         parsePercent(parts[1], &percent) && parseWhole(parts[2], &rssi);
}

bool isOlderEntry(std::string_view entry) {
  std::vector<std::string_view> parts;
  split(entry, ',', parts);
  std::int64_t gid = 0;
  std::int32_t percent = 0;
  return parts.size() == 2 && parseWhole(parts[0], &gid) &&
         parsePercent(parts[1], &percent);
}

// An SSID holding '|' raises the field count, so the history's first entry decides the layout, not
// the count alone. An empty history cannot tell, so 15 or more fields means the current layout. A
// current entry such as "12,80,-55" fails the older test, because the text before its '-' has
// three parts.
Layout layoutOf(std::string_view history, std::size_t fields) {
  history = trimSpaces(history);
  if (history.empty()) {
    return fields >= 15 ? Layout::kCurrent : Layout::kOlder;
  }
  // The current layout is tried only with at least 15 fields. A 13-field row whose history looks
  // current therefore falls to kNeither.
  if (fields >= 15 && isCurrentEntry(history.substr(0, history.find('\\')))) {
    return Layout::kCurrent;
  }
  if (isOlderEntry(history.substr(0, history.find('-')))) return Layout::kOlder;
  return Layout::kNeither;
}

// Keeps at most one sighting a second, the strongest, of sightings in
// time order.
void appendSighting(std::vector<Sighting>& sightings, const Sighting& s) {
  // Entries without a time, or from a new second, are always appended. Only the last kept sighting
  // is compared, so the input must be in time order. An equally strong sighting in the same second
  // keeps the earlier one.
  if (!sightings.empty() && s.time && sightings.back().time &&
      sightings.back().time->seconds == s.time->seconds) {
    if (s.dBm > sightings.back().dBm) sightings.back() = s;
    return;
  }
  sightings.push_back(s);
}

// The bytes already read from a file before the rest of it.
class ReplayFile : public ReadableFile {
 public:
  ReplayFile(std::string replay, std::unique_ptr<ReadableFile> rest)
      : replay_(std::move(replay)), rest_(std::move(rest)) {}
  // Hands out replay_ until it runs out, then forwards to rest_. One call never mixes the two
  // sources, so a call may return fewer bytes than asked.
  Status read(char* buffer, std::size_t size, std::size_t* got) override {
    if (next_ < replay_.size()) {
      *got = std::min(size, replay_.size() - next_);
      std::memcpy(buffer, replay_.data() + next_, *got);
      next_ += *got;
      return Status::ok();
    }
    return rest_->read(buffer, size, got);
  }

 private:
  std::string replay_;
  std::size_t next_ = 0;
  std::unique_ptr<ReadableFile> rest_;
};

// The text of the .vs1 of `file`, whose first bytes `head` were taken:
// the file itself, or the member of a .vsz.
Status vs1Stream(std::unique_ptr<ReadableFile> file, std::string_view head,
                 const std::string& path, InputStream* stream) {
  // Only the first four bytes decide. A plain text stream is given `head`, so the bytes already
  // taken are not lost.
  if (!isZipStart(head.substr(0, 4))) {
    *stream = InputStream(std::move(file), path, head);
    return Status::ok();
  }
  std::unique_ptr<ReadableFile> member;
  // The member is found through the whole file plus `head`. Its stream gets no head, because its
  // bytes come from openZipMember's reader.
  if (Status status =
          openZipMember(std::move(file), head, path, kMember, &member);
      !status.isOk()) {
    return status;
  }
  *stream = InputStream(std::move(member), path);
  return Status::ok();
}

}  // namespace

std::int32_t vistumblerPercentToDbm(std::int32_t percent) {
  // 50 % gives (2750 - 7900) / 80 = -64.375, rounded to -64. 0 % gives -98.75, rounded to -99.
  // Percents are not range-checked.
  return static_cast<std::int32_t>(
      std::round((55.0 * percent - 7900.0) / 80.0));
}

Security vistumblerSecurity(std::string_view authentication,
                            std::string_view encryption) {
  const std::string_view a = trimSpaces(authentication);
  // Whether a network is personal comes from the authentication text alone. "WPA2-Personal"
  // therefore gives kWpa2 and "WPA2-Enterprise" gives kWpa2Eap; "none" also counts as personal.
  const bool personal = contains(a, "psk") || contains(a, "personal") ||
                        contains(a, "sae") || contains(a, "none");
  // The order matters, because "wpa2" and "wpa3" contain "wpa". OWE is tested first, then WPA3,
  // then WPA2 or RSNA, then plain WPA.
  if (contains(a, "owe")) return Security::kOwe;
  if (contains(a, "wpa3")) {
    return personal ? Security::kWpa3 : Security::kWpa3Eap;
  }
  if (contains(a, "wpa2") || contains(a, "rsna")) {
    return personal ? Security::kWpa2 : Security::kWpa2Eap;
  }
  if (contains(a, "wpa")) return personal ? Security::kWpa : Security::kWpaEap;
  const std::string_view e = trimSpaces(encryption);
  if (contains(e, "wep")) return Security::kWep;
  // Without a WPA word the encryption text decides. A blank, "none" or "unencrypted" is open
  // unless the authentication names shared key, which gives WEP. Any other encryption text is
  // kEncrypted.
  if (e.empty() || contains(e, "none") || contains(e, "unencrypted")) {
    return contains(a, "shared") ? Security::kWep : Security::kOpen;
  }
  return Security::kEncrypted;
}

bool isVistumblerStart(std::string_view head) {
  return isZipStart(head) || head == kFirstLine.substr(0, 4);
}

template <typename OnEntry>
bool VistumblerSurvey::walkAccessPoint(
    std::string_view line, std::int64_t number,
    const std::vector<std::string_view>& fields, AccessPointRecord* row,
    std::string* reason, OnEntry&& entry) const {
  // Callers pass at least 13 fields, and the current layout needs at least 15. `first` is
  // therefore at least 1, which leaves at least one field for the SSID.
  const std::size_t n = fields.size();
  const std::string_view history = fields[n - 1];
  const Layout layout = layoutOf(history, n);
  if (layout == Layout::kNeither) {
    *reason = "the history is not GID,SIGNAL,RSSI entries";
    return false;
  }
  const bool current = layout == Layout::kCurrent;
  const std::size_t first = n - (current ? 14 : 12);
  const auto field = [&](std::size_t i) { return fields[first + i]; };
  std::uint64_t mac = 0;
  if (!parseMacAddress(field(0), &mac)) {
    *reason = "the BSSID is not six octets";
    return false;
  }
  row->mac = mac;
  // The SSID is the line up to the '|' before fields[first], any '|' of its own included. With
  // "a|b|" and then 14 fields, `first` is 2 and the SSID is "a|b". The offset is taken from views
  // into `line`, so `fields` must be split from this very line.
  row->ssid.assign(line.substr(
      0, static_cast<std::size_t>(fields[first].data() - line.data()) - 1));
  row->ssid.push_back(' ');
  row->security = vistumblerSecurity(field(2), field(3));
  const std::string_view type = field(current ? 11 : 9);
  row->adHoc = contains(type, "adhoc") || contains(type, "ad hoc") ||
               contains(type, "ad-hoc") || contains(type, "ibss");
  // Ad hoc sets 0x0002 in place of 0x0001. Any security other than open adds 0x0010.
  row->flags = (row->adHoc ? 0x0002 : 0x0001) |
               (row->security != Security::kOpen ? 0x0010 : 0);
  std::int32_t channel = 0;
  // A channel that does not parse, or lies outside 0 to 65535, becomes 0. It then gets no mask
  // bit, since bits cover only 1 to 63 of the 64-bit mask, and frequency 0.
  if (!parseWhole(field(6), &channel) || channel < 0 || channel > 0xFFFF) {
    channel = 0;
  }
  row->channel = channel;
  row->channelMask =
      channel >= 1 && channel <= 63 ? std::uint64_t{1} << channel : 0;
  row->frequency = frequencyOf(channel);
  row->rssi.reset();
  std::int32_t high = 0;
  // Current rows start with field 10 as the RSSI; older rows start with none. The optionals are
  // cleared here because the same row object is reused across lines.
  if (current && parseWhole(field(10), &high)) row->rssi = high;
  row->noise.reset();
  row->position.reset();
  row->firstSeenTime.reset();
  row->lastSeenTime.reset();
  row->surveyDay.reset();

  const std::string_view text = trimSpaces(history);
  // An empty history still makes a valid row, just without sightings.
  if (text.empty()) return true;
  const char separator = current ? '\\' : '-';
  std::size_t entries = 0;
  std::size_t at = 0;
  std::string_view parts[3];
  // `at` moves past each separator and reaches size + 1 after the last entry. A trailing separator
  // yields one empty item, which is skipped but still counted, so entry numbers in reasons are
  // 1-based positions.
  while (at <= text.size()) {
    std::size_t end = text.find(separator, at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view item = text.substr(at, end - at);
    at = end + 1;
    ++entries;
    if (trimSpaces(item).empty()) continue;
    std::size_t count = 0;
    std::size_t from = 0;
    bool tooMany = false;
    // Splits at most three parts. A fourth part sets tooMany, so "1,2,3,4" fails in either layout.
    for (;;) {
      const std::size_t comma = item.find(',', from);
      if (count == 3) {
        tooMany = true;
        break;
      }
      parts[count++] = item.substr(from, comma - from);
      if (comma == std::string_view::npos) break;
      from = comma + 1;
    }
    std::int64_t gid = 0;
    std::int32_t percent = 0;
    std::int32_t dBm = 0;
    const bool good = !tooMany && count == (current ? 3u : 2u) &&
                      parseWhole(parts[0], &gid) &&
                      parsePercent(parts[1], &percent) &&
                      (current ? parseWhole(parts[2], &dBm) : true);
    if (!good) {
      *reason = "history entry " + std::to_string(entries) + " is not " +
                (current ? "GID,SIGNAL,RSSI" : "GID,SIGNAL");
      return false;
    }
    // Older entries turn percent into dBm. Current entries take their RSSI field and ignore the
    // percent.
    if (!current) dBm = vistumblerPercentToDbm(percent);
    // A negative GPS ID never has a fix.
    const Fix* fix =
        gid >= 0 ? fixes_.lookup(static_cast<std::uint64_t>(gid)) : nullptr;
    // A GPS row the file lacks before the row is left out, as Vistumbler
    // leaves it out.
    if (fix == nullptr || fix->line >= static_cast<std::uint32_t>(number)) {
      continue;
    }
    Sighting sighting;
    sighting.dBm = dBm;
    // Time and position are set independently, so a sighting may carry either, both or neither.
    if (fix->hasTime) sighting.time = UtcTime{fix->time};
    if (fix->hasPosition) sighting.position = fix->position;
    entry(sighting);
  }
  return true;
}

bool VistumblerSurvey::readGps(const std::vector<std::string_view>& fields,
                               std::int64_t number, std::string* reason) {
  std::int64_t gid = 0;
  // GPS IDs must be non-negative, because fixes_ keys them as unsigned.
  if (!parseWhole(fields[0], &gid) || gid < 0) {
    *reason = "the GPS ID is not a number";
    return false;
  }
  Fix fix;
  bool latitudeFix = false;
  bool longitudeFix = false;
  // Both coordinates must parse even when there is no fix. hasPosition holds only when neither
  // coordinate is 0000.0000.
  if (!parseDegreesMinutes(fields[1], 'N', 'S', 90, &fix.position.latitude,
                           &latitudeFix) ||
      !parseDegreesMinutes(fields[2], 'E', 'W', 180, &fix.position.longitude,
                           &longitudeFix)) {
    *reason = "the position is not one";
    return false;
  }
  fix.hasPosition = latitudeFix && longitudeFix;
  // Six fields put the date and time at 4 and 5. Twelve fields put them at 10 and 11.
  const bool older = fields.size() == 6;
  std::optional<UtcTime> time;
  if (!parseGpsTime(fields[older ? 4 : 10], fields[older ? 5 : 11], &time)) {
    *reason = "the date and time are not one";
    return false;
  }
  fix.hasTime = time.has_value();
  fix.line = static_cast<std::uint32_t>(number);
  // When there is no moment, 0 is stored and hasTime stays false.
  fix.time = time.value_or(UtcTime{}).seconds;
  bool isNew = false;
  Fix& kept = fixes_.find(static_cast<std::uint64_t>(gid), &isNew);
  // A repeated GPS ID still counts as a good GPS row but changes nothing.
  if (!isNew) return true;
  kept = fix;  // the first row of a GPS ID counts
  // Drive fixes go out only for a GPS ID's first row with a position, and only when fixPosition
  // accepts its coordinates.
  if (driveFixes_ != nullptr && fix.hasPosition) {
    if (const std::optional<Position> at =
            fixPosition(fix.position.latitude, fix.position.longitude)) {
      driveFixes_->take(DriveFix{*at, time});
    }
  }
  return true;
}

VistumblerSurvey::LineKind VistumblerSurvey::readLine(std::string_view line,
                                                      std::int64_t number,
                                                      std::string* reason) {
  // Blank and '#' lines are kOther, so comment lines are never counted as bad.
  if (trimSpaces(line).empty() || line.front() == '#') return LineKind::kOther;
  split(line, '|', fields_);
  const std::size_t n = fields_.size();
  // Six or twelve fields are always read as GPS rows, seven to eleven are bad, and 13 or more are
  // access point rows.
  if (n == 6 || n == 12) {
    return readGps(fields_, number, reason) ? LineKind::kGps : LineKind::kBad;
  }
  if (n < 13) {
    *reason =
        "not a GPS or access point row (" + std::to_string(n) + " fields)";
    return LineKind::kBad;
  }
  AccessPointRecord& row = row_;
  std::optional<std::int32_t> best;
  std::optional<Position> bestPosition;
  std::optional<std::int32_t> bestFix;
  Position fixPosition;
  std::optional<UtcTime> first;
  std::optional<UtcTime> last;
  const bool read = walkAccessPoint(
      line, number, fields_, &row, reason, [&](const Sighting& s) {
        if (!best || *s.dBm > *best) {
          best = s.dBm;
          bestPosition = s.position;
        }
        if (s.position && (!bestFix || *s.dBm > *bestFix)) {
          bestFix = s.dBm;
          fixPosition = *s.position;
        }
        if (s.time) {
          if (!first || *s.time < *first) first = s.time;
          if (!last || *s.time > *last) last = s.time;
        }
      });
  if (!read) return LineKind::kBad;
  if (best) row.rssi = best;
  // -1000, far below any real dBm, stands for a row without a known signal.
  const std::int32_t strength = row.rssi.value_or(-1000);
  // An RSSI of -60 gives an SNR of 35, and -100 is clamped to 0. The 64-bit sum keeps extreme
  // values from overflowing.
  row.snr = row.rssi ? static_cast<std::int32_t>(std::clamp<std::int64_t>(
                           std::int64_t{*row.rssi} + 95, 0,
                           std::numeric_limits<std::int32_t>::max()))
                     : 0;
  row.position = bestPosition;
  row.firstSeenTime = first;
  // Floors to midnight UTC, so 90061 seconds gives 86400.
  if (first) row.surveyDay = UtcTime{first->seconds - first->seconds % 86400};
  groups_.add(row, strength, /*keepTexts=*/false);
  if (bestFix && !bestPosition) {
    // The strongest sighting had no fix: the strongest with one places it.
    row.position = fixPosition;
    groups_.add(row, *bestFix, /*keepTexts=*/false);
  }
  bool isNew = false;
  // extras_ and groups_ both key by BSSID in order of first sight, so the index set on insertion
  // names the same network in both.
  Extra& extra = extras_.find(*row.mac, &isNew);
  if (isNew) extra.index = static_cast<std::uint32_t>(extras_.size() - 1);
  // Counts every access point row of the BSSID. The page pass uses the count to know when a
  // network's rows are all read.
  ++extra.rows;
  if (last && (!extra.hasLastSeen || last->seconds > extra.lastSeen)) {
    extra.lastSeen = last->seconds;
    extra.hasLastSeen = true;
  }
  return LineKind::kAccessPoint;
}

Status VistumblerSurvey::read(InputStream& stream, DriveFixSink* fixes) {
  driveFixes_ = fixes;
  std::string line;
  std::string reason;
  std::int64_t number = 0;
  for (;;) {
    // A last line without '\n' is still read. Breaking on an empty line at the end keeps the text
    // after a final newline from counting as a line.
    readFieldInto(stream, '\n', line);
    if (line.empty() && stream.atEnd()) break;
    // Every line counts, comments included. The numbers therefore match those that Fix::line and
    // sightingsOf compare.
    ++number;
    if (readLine(line, number, &reason) == LineKind::kBad) {
      // Keeps the reasons of the first kKeptUnreadable bad rows but counts them all.
      if (unreadable_.size() < kKeptUnreadable) {
        unreadable_.push_back({number, reason});
      }
      ++unreadableCount_;
    }
    if (stream.atEnd()) break;
  }
  driveFixes_ = nullptr;
  // Reports only read failures; bad rows never change the status.
  return stream.status();
}

void VistumblerSurvey::fillRecord(std::size_t index,
                                  AccessPointRecord& record) const {
  // groups_ and extras_ share the network index.
  groups_.fill(index, record);
  const Extra& extra = extras_[index];
  if (extra.hasLastSeen) record.lastSeenTime = UtcTime{extra.lastSeen};
}

bool VistumblerSurvey::sightingsOf(std::string_view line, std::int64_t number,
                                   std::size_t* network,
                                   std::vector<Sighting>* sightings) const {
  sightings->clear();
  // Applies readLine's filters. GPS rows, with 6 or 12 fields, fall below 13 and are refused.
  // fields_ is mutable scratch shared with readLine, so calls must not overlap.
  if (trimSpaces(line).empty() || line.front() == '#') return false;
  split(line, '|', fields_);
  if (fields_.size() < 13) return false;
  AccessPointRecord row;
  std::string reason;
  // Passing `number` admits only the GPS rows before this line, as in the counting pass.
  if (!walkAccessPoint(
          line, number, fields_, &row, &reason,
          [&](const Sighting& s) { appendSighting(*sightings, s); })) {
    return false;
  }
  const Extra* extra = extras_.lookup(*row.mac);
  // A BSSID missing from extras_ means the counting pass left the row out.
  if (extra == nullptr) return false;
  *network = extra->index;
  return true;
}

namespace {

// The counting pass groups the file in memory.  The page pass hands on
// what it grouped; when the sightings are wanted it reads the file again,
// handing each network's sightings on once its last row is read (the
// sightings of a network whose rows are apart wait for it in memory).
class VistumblerSource : public InputFileSource {
 public:
  VistumblerSource(FileSystem& files, std::string path,
                   const FileIdentity& identity, InputStream stream)
      : InputFileSource(files, std::move(path), identity),
        stream_(std::move(stream)) {}

  Status count(std::int64_t* count) override {
    // The counting pass reads the whole file and hands GPS positions to the drive fix sink.
    // Replacing stream_ then drops the file.
    Status status = survey_.read(stream_, driveFixSink());
    stream_ = InputStream::fromText("");  // closes the file
    *count = static_cast<std::int64_t>(survey_.networkCount());
    return status;
  }

  Status reopen(FileIdentity* identity) override {
    std::unique_ptr<ReadableFile> file;
    if (Status status = files_.openForReading(path_, &file, identity);
        !status.isOk()) {
      return status;
    }
    // The page pass state is reset before the identity check, and rowsRead_ starts at 0 for each
    // network.
    next_ = 0;
    ended_ = false;
    started_ = false;
    current_.clear();
    waiting_.clear();
    rowsRead_.assign(survey_.networkCount(), 0);
    lineNumber_ = 0;
    // A file that is not the same as the counted one is not read, and stream_ is left as it was.
    if (!reopenedSame(*identity)) return Status::ok();
    char head[OpenedInput::kHeadSize];
    // The head is read only to tell a zip from text. vs1Stream hands those bytes back to the
    // stream.
    const std::size_t got = readUpTo(*file, head, sizeof head);
    return vs1Stream(std::move(file), std::string_view(head, got), path_,
                     &stream_);
  }

  bool next(AccessPointRecord& record) override {
    // Once the walk has failed or ended, every later call returns false.
    if (!status_.isOk() || ended_) return false;
    if (!started_) {
      started_ = true;
      // Walking is decided once. Without a sink the file is closed and never read again.
      walking_ = sightingSink() != nullptr;
      if (!walking_) stream_ = InputStream::fromText("");
    }
    const std::size_t count = survey_.networkCount();
    if (next_ < count) {
      if (walking_) {
        // Reads on until every row counted for network next_ has been seen. With rows A, B, A,
        // network 0 needs two rows, so B's row is read on the way and waits in waiting_[1].
        while (rowsRead_[next_] < survey_.rowsOf(next_)) {
          if (!readRow()) return false;
        }
        for (const Sighting& sighting : current_) {
          sightingSink()->take(sighting);
        }
        current_.clear();
        // Moves the next network's sightings read so far into current_. readRow then appends its
        // later rows there.
        if (auto waiting = waiting_.find(next_ + 1);
            waiting != waiting_.end()) {
          current_ = std::move(waiting->second);
          waiting_.erase(waiting);
        }
      }
      // Records are filled from the counting pass whether or not the file is walked.
      survey_.fillRecord(next_++, record);
      return true;
    }
    ended_ = true;
    stream_ = InputStream::fromText("");
    // Checks, once the last record is out, that the file did not change during the walk.
    status_ = checkUnchanged();
    return false;
  }

  std::int64_t unreadableCount() const override {
    return survey_.unreadableCount();
  }
  const std::vector<UnreadableRow>& unreadable() const override {
    return survey_.unreadable();
  }

 private:
  // Reads the next row of the page pass; false, with status_ set, when
  // the file ends first or a read fails.
  bool readRow() {
    readFieldInto(stream_, '\n', line_);
    // Reaching the end before all counted rows are read means the file changed, unless the stream
    // itself failed.
    if (line_.empty() && stream_.atEnd()) {
      status_ = stream_.status().isOk() ? changed() : stream_.status();
      return false;
    }
    ++lineNumber_;
    std::size_t network = 0;
    // The bound check keeps an index beyond the counted networks from touching rowsRead_.
    // appendSighting merges same-second sightings across a network's rows too.
    if (survey_.sightingsOf(line_, lineNumber_, &network, &row_) &&
        network < rowsRead_.size()) {
      ++rowsRead_[network];
      std::vector<Sighting>& into =
          network == next_ ? current_ : waiting_[network];
      for (const Sighting& sighting : row_) appendSighting(into, sighting);
    }
    // A read error is reported only after the line read so far has been used.
    if (!stream_.status().isOk()) {
      status_ = stream_.status();
      return false;
    }
    return true;
  }

  InputStream stream_;
  VistumblerSurvey survey_;
  std::size_t next_ = 0;
  bool ended_ = false;
  bool started_ = false;
  bool walking_ = false;
  std::string line_;
  std::int64_t lineNumber_ = 0;
  std::vector<Sighting> row_;
  // Rows of each network read in the page pass, compared with survey_.rowsOf.
  std::vector<std::uint32_t> rowsRead_;
  std::vector<Sighting> current_;  // of the network to hand on next
  std::map<std::size_t, std::vector<Sighting>> waiting_;  // of later ones
};

}  // namespace

Status openVistumbler(OpenedInput& input,
                      std::unique_ptr<RecordSource>* source) {
  InputStream stream = InputStream::fromText("");
  // A zip start goes straight to its member, with the stored bytes as head.
  if (isZipStart(input.stored.substr(0, 4))) {
    if (Status status =
            vs1Stream(std::move(input.file), input.stored, input.path, &stream);
        !status.isOk()) {
      return status;
    }
  } else {
    // The first line decides; what was read for it is read again.
    std::string start(input.stored);
    char more[kFirstLineLook];
    // Reads up to kFirstLineLook bytes more so the first line can be compared.
    start.append(more, readUpTo(*input.file, more, sizeof more));
    std::string_view text = start;
    // A UTF-8 byte order mark is skipped for the comparison only.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    // Only the bytes beyond `stored` are replayed. `stored` itself travels apart, in input.stored
    // or as the stream's head.
    std::string rest = start.substr(input.stored.size());
    auto file =
        std::make_unique<ReplayFile>(std::move(rest), std::move(input.file));
    if (!text.starts_with(kFirstLine)) {
      // The wrapped file lets later formats read on from where input.stored ends, as if nothing
      // more had been taken.
      input.file = std::move(file);
      return openByLaterFormats(InputKind::kVistumbler, input, source);
    }
    stream = InputStream(std::move(file), input.path, input.stored);
  }
  *source = std::make_unique<VistumblerSource>(
      input.files, input.path, input.identity, std::move(stream));
  return Status::ok();
}

}  // namespace quorvel
