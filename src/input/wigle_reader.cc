#include "input/wigle_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "input/csv_rows.h"
#include "input/field_reader.h"
#include "input/record_source.h"
#include "record/record_texts.h"
#include "record/security.h"

namespace quorvel {
namespace {

// ASCII only, with no locale, so the same bytes compare the same on any platform.
char upper(char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

// The size check comes first, so std::equal never reads past the end of `b`.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char x, char y) { return upper(x) == upper(y); });
}

// A whole decimal integer, sign allowed; false for anything else.
bool parseInteger(std::string_view text, std::int32_t* value) {
  // A leading '+' is stripped because std::from_chars takes a '-' but not a '+'; `at == end`
  // rejects trailing text such as "12dB", and a value outside int32 fails with
  // result_out_of_range.
  text = trimSpaces(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const char* end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, *value);
  return !text.empty() && error == std::errc() && at == end;
}

// Signed decimal degrees within `limit`.  An empty text is no position
// (`*present` false), which is not an error.
bool parseDegrees(std::string_view text, double limit, double* degrees,
                  bool* present) {
  *present = !trimSpaces(text).empty();
  if (!*present) return true;
  // A NaN never compares <= limit, so it is refused even if parseDecimal takes it, and so is a
  // value such as 91 for a latitude.
  return parseDecimal(text, degrees) && std::fabs(*degrees) <= limit;
}

// Reads `count` digits at most, at least one, from `text` at `*at`.
bool readNumber(std::string_view text, std::size_t* at, int most, int* value) {
  // Stops at `most` digits, so the value stays below 10000 and cannot overflow; a 5-digit year
  // then fails in the caller, because its fifth digit is no separator.
  int digits = 0;
  *value = 0;
  while (*at < text.size() && digits < most && text[*at] >= '0' &&
         text[*at] <= '9') {
    *value = *value * 10 + (text[*at] - '0');
    ++*at;
    ++digits;
  }
  return digits > 0;
}

// "yyyy-MM-dd HH:mm:ss" with or without leading zeros; false for any
// other text.  `*time` is the moment it names when that is a real UTC time
// from 1980 to 2100 (a logger without a GPS fix yet stamps 1970), else
// nothing: the row still counts, without a time.
bool parseFirstSeen(std::string_view text, std::optional<UtcTime>* time) {
  text = trimSpaces(text);
  int part[6];
  std::size_t at = 0;
  static constexpr char kAfter[6] = {'-', '-', ' ', ':', ':', '\0'};
  // The year takes up to 4 digits and each other part up to 2, and every part but the last must be
  // followed by its separator from kAfter, with 'T' also allowed between date and time.
  for (int i = 0; i < 6; ++i) {
    if (!readNumber(text, &at, i == 0 ? 4 : 2, &part[i])) return false;
    if (i == 5) break;
    const bool separator = at < text.size() && (text[at] == kAfter[i] ||
                                                (i == 2 && text[at] == 'T'));
    if (!separator) return false;
    ++at;
  }
  // Anything after the seconds, such as a fraction or a zone, makes the text no FirstSeen at all.
  if (at != text.size()) return false;
  // Only the range of each part is checked here, so a day 31 in a short month or a second of 60
  // passes on to utcTimeOf with the 1980 and 2100 bounds; no part can be negative, as only digits
  // were read.
  if (part[1] < 1 || part[1] > 12 || part[2] < 1 || part[2] > 31 ||
      part[3] > 23 || part[4] > 59 || part[5] > 60) {
    return false;
  }
  *time = utcTimeOf(part[0], part[1], part[2], part[3], part[4], part[5], 1980,
                    2100);
  return true;
}

// The capability bits a summary would show: ad-hoc or infrastructure, and
// the privacy bit when the AuthMode text names any encryption.
std::uint16_t flagsOf(std::string_view authMode) {
  // A word is a run of ASCII letters and digits, and every other character, such as '-', '_', '['
  // or '+', splits words: "[WPA2-PSK-CCMP]" is WPA2, PSK and CCMP, and "[wpa_psk]" is wpa and psk.
  bool adHoc = false;
  bool privacy = false;
  std::size_t at = 0;
  while (at < authMode.size()) {
    const auto isWordChar = [](char c) {
      return (c >= '0' && c <= '9') || (upper(c) >= 'A' && upper(c) <= 'Z');
    };
    while (at < authMode.size() && !isWordChar(authMode[at])) ++at;
    std::size_t end = at;
    while (end < authMode.size() && isWordChar(authMode[end])) ++end;
    const std::string_view word = authMode.substr(at, end - at);
    const auto startsWith = [&](std::string_view prefix) {
      return word.size() >= prefix.size() &&
             equalsIgnoringCase(word.substr(0, prefix.size()), prefix);
    };
    if (equalsIgnoringCase(word, "IBSS")) adHoc = true;
    // WEP and WPA match as prefixes, so WPA2 and WPA3 count; RSN, SAE, OWE and EAP must be whole
    // words, so a word such as POWERSAVE sets nothing.
    if (startsWith("WEP") || startsWith("WPA") ||
        equalsIgnoringCase(word, "RSN") || equalsIgnoringCase(word, "SAE") ||
        equalsIgnoringCase(word, "OWE") || equalsIgnoringCase(word, "EAP")) {
      privacy = true;
    }
    at = end;
  }
  // Exactly one of 0x0001 and 0x0002 is set, 0x0002 when any word is IBSS, plus 0x0010 for
  // privacy: "[WEP][IBSS]" gives 0x0012.
  return static_cast<std::uint16_t>((adHoc ? 0x0002 : 0x0001) |
                                    (privacy ? 0x0010 : 0));
}

// Kismet writes a byte of an SSID that a CSV would have to quote as a
// backslash and three octal digits.
void decodeOctalEscapes(std::string& text) {
  // A text without a backslash is returned untouched.
  if (text.find('\\') == std::string::npos) return;
  std::size_t out = 0;
  // Decodes in place: each escape shrinks four characters to one, so `out` never passes `in` and
  // no character is overwritten before it is read.
  for (std::size_t in = 0; in < text.size();) {
    const auto octal = [&](std::size_t i) {
      return i < text.size() && text[i] >= '0' && text[i] <= '7';
    };
    // The first digit must be at most 3 so the value, at most 0377, fits a byte; "\400" and a
    // backslash before anything but three octal digits stay as written.
    if (text[in] == '\\' && octal(in + 1) && octal(in + 2) && octal(in + 3) &&
        text[in + 1] <= '3') {
      text[out++] =
          static_cast<char>((text[in + 1] - '0') << 6 |
                            (text[in + 2] - '0') << 3 | (text[in + 3] - '0'));
      in += 4;
    } else {
      text[out++] = text[in++];
    }
  }
  // Drops the tail left over after escapes shrank the text.
  text.resize(out);
}

// A header name and an optional second name for the same column, such as Latitude beside
// CurrentLatitude.
struct ColumnNames {
  std::string_view name;
  std::string_view alternative;
};
constexpr int kRequiredColumns = WigleSurvey::kRssi + 1;
// Indexed by WigleSurvey::Column, so the entries must stay in the enum's order.
constexpr ColumnNames kColumnNames[WigleSurvey::kColumnCount] = {
    {"MAC", ""},
    {"SSID", ""},
    {"AuthMode", ""},
    {"FirstSeen", ""},
    {"RSSI", ""},
    {"Channel", ""},
    {"Frequency", ""},
    {"CurrentLatitude", "Latitude"},
    {"CurrentLongitude", "Longitude"},
    {"Type", ""},
};

constexpr std::size_t kHeaderFieldLimit = 4096;

}  // namespace

// The first word of a WiGLE file, which its first bytes begin.
constexpr std::string_view kWigleFirstWord = "WigleWifi";

bool isWigleFirstLine(std::string_view firstLine) {
  return firstLine.starts_with(kWigleFirstWord);
}

bool isWigleStart(std::string_view head) {
  // substr clamps to the word's length, so only a head equal to the word's first kHeadSize bytes,
  // or to the whole word when kHeadSize is longer, matches.
  return head == kWigleFirstWord.substr(0, OpenedInput::kHeadSize);
}

Status WigleSurvey::read(InputStream& stream, const std::string& name) {
  Status header = readHeader(stream, name);
  // Rows are read only after a header that passed; a failing header's status is returned
  // unchanged.
  return header.isOk() ? readRows(stream) : header;
}

Status WigleSurvey::readHeader(InputStream& stream, const std::string& name) {
  CsvRows rows(stream, kHeaderFieldLimit);
  if (rows.next()) {
    if (!isWigleFirstLine(rows.field(0))) {
      return Status::error(name, "line 1 does not begin with \"" +
                                     std::string(kWigleFirstWord) + "\"");
    }
    // Any field after the first may carry the appRelease prefix checked here, spaces around it
    // trimmed, and one match sets kismet_ for the whole file.
    for (std::size_t i = 1; i < rows.count(); ++i) {
      kismet_ =
          kismet_ || trimSpaces(rows.field(i)).starts_with("appRelease=Kismet");
    }
  }
  if (!stream.status().isOk()) return stream.status();

  // Every slot is set to kNoColumn first, because the member's zero start would read as column 0.
  std::fill(std::begin(columns_), std::end(columns_), kNoColumn);
  const bool haveHeader = rows.next();
  if (!stream.status().isOk()) return stream.status();
  for (std::size_t i = 0; haveHeader && i < rows.count(); ++i) {
    const std::string_view text = trimSpaces(rows.field(i));
    for (int c = 0; c < kColumnCount; ++c) {
      // The first header field with a column's name wins, so a later duplicate is ignored.
      if (columns_[c] != kNoColumn) continue;
      if (equalsIgnoringCase(text, kColumnNames[c].name) ||
          (!kColumnNames[c].alternative.empty() &&
           equalsIgnoringCase(text, kColumnNames[c].alternative))) {
        columns_[c] = i;
      }
    }
  }
  for (int c = 0; c < kRequiredColumns; ++c) {
    if (columns_[c] == kNoColumn) {
      return Status::error(name, "line 2 names no \"" +
                                     std::string(kColumnNames[c].name) +
                                     "\" column");
    }
  }
  // A row must reach every column the reader takes.
  needed_ = 0;
  // Optional columns count too: with Type as the 14th field every row needs 14 fields, though RSSI
  // is the 7th.
  for (std::size_t column : columns_) {
    if (column != kNoColumn) needed_ = std::max(needed_, column + 1);
  }
  // readRows builds a new CsvRows, so the line of the first row is carried over to keep the
  // reported lines right, even after quoted fields that span lines.
  firstRowLine_ = rows.nextLine();
  return Status::ok();
}

Status WigleSurvey::readRows(InputStream& stream, const SightingSink* sightings,
                             DriveFixSink* fixes) {
  CsvRows rows(stream, needed_, firstRowLine_);
  const std::size_t* const at = columns_;
  const std::size_t needed = needed_;
  const bool kismet = kismet_;
  AccessPointRecord row;  // of the row at hand: its values and SSID only
  Sighting sighting;      // the row as a sighting, with `sightings`
  // Every unreadable row is counted, but only the first kKeptUnreadable are kept with their line,
  // so the list never grows past three entries.
  const auto leaveOut = [&](std::string reason) {
    if (unreadable_.size() < kKeptUnreadable) {
      unreadable_.push_back({rows.line(), std::move(reason)});
    }
    ++unreadableCount_;
  };
  while (rows.next()) {
    // While a quote is still open the unterminated reason is chosen, whatever the field count.
    if (rows.count() < needed || rows.unterminated()) {
      leaveOut(rows.unterminated() ? "the row ends inside a quoted field"
                                   : "too few columns");
      continue;
    }
    // The Type filter runs before the MAC check, so a cell row whose id is no MAC is counted as
    // another radio, not as unreadable; without a Type column every row is taken as Wi-Fi.
    if (at[kType] != kNoColumn) {
      const std::string_view type = trimSpaces(rows.field(at[kType]));
      if (!equalsIgnoringCase(type, "WIFI")) {
        countOtherRadio(type);
        continue;
      }
    }
    // The first check to fail, in the order MAC, FirstSeen, RSSI, position, gives the row its one
    // reason, and the row is dropped whole.
    std::uint64_t mac = 0;
    if (!parseMacAddress(rows.field(at[kMac]), &mac)) {
      leaveOut("the MAC is not six octets");
      continue;
    }
    std::optional<UtcTime> firstSeen;
    if (!parseFirstSeen(rows.field(at[kFirstSeen]), &firstSeen)) {
      leaveOut("FirstSeen is not a date and time");
      continue;
    }
    std::int32_t rssi = 0;
    if (!parseInteger(rows.field(at[kRssi]), &rssi)) {
      leaveOut("RSSI is not a number");
      continue;
    }
    double latitude = 0;
    double longitude = 0;
    bool hasLatitude = false;
    bool hasLongitude = false;
    // A missing position column is no error and an empty field only leaves its has-flag false;
    // only text that is not degrees, or lies beyond 90 or 180, drops the row.
    if ((at[kLatitude] != kNoColumn &&
         !parseDegrees(rows.field(at[kLatitude]), 90, &latitude,
                       &hasLatitude)) ||
        (at[kLongitude] != kNoColumn &&
         !parseDegrees(rows.field(at[kLongitude]), 180, &longitude,
                       &hasLongitude))) {
      leaveOut("the position is not one");
      continue;
    }
    // Made usable (as its text reads) once a network's record is made.
    row.position.reset();
    // Both halves must be present and 0, 0 counts as no fix, so a row with only a latitude, or at
    // 0, 0, has no position and gives no drive fix.
    if (hasLatitude && hasLongitude && (latitude != 0 || longitude != 0)) {
      row.position = Position{latitude, longitude};
      if (fixes != nullptr) {
        if (const std::optional<Position> at =
                fixPosition(latitude, longitude)) {
          // Kismet's rows repeat the device's first time: no time of the
          // fix.
          fixes->take(DriveFix{*at, kismet ? std::nullopt : firstSeen});
        }
      }
    }
    std::int32_t channel = 0;
    // A missing or unparsable channel, or one outside 0 to 0xFFFF, becomes 0 and never an error.
    if (at[kChannel] == kNoColumn ||
        !parseInteger(rows.field(at[kChannel]), &channel) || channel < 0 ||
        channel > 0xFFFF) {
      channel = 0;
    }
    std::int32_t frequency = 0;
    // The frequency has no upper bound; only a missing, unparsable or negative one becomes 0.
    if (at[kFrequency] == kNoColumn ||
        !parseInteger(rows.field(at[kFrequency]), &frequency) ||
        frequency < 0) {
      frequency = 0;
    }
    row.ssid.assign(rows.field(at[kSsid]));
    // Escapes are decoded only in kismet_ files, so other files keep their backslashes.
    if (kismet) decodeOctalEscapes(row.ssid);
    // Every SSID gets one trailing space, so an empty SSID is stored as a single space.
    row.ssid.push_back(' ');
    row.mac = mac;
    const std::string_view authMode = rows.field(at[kAuthMode]);
    const std::uint16_t flags = flagsOf(authMode);
    row.flags = flags;
    row.security = securityOfAuthMode(authMode);
    row.adHoc = (flags & 0x0002) != 0;
    // In the SNR below, RSSI -70 gives 25 and -120 gives 0 through the clamp; the sum is taken in
    // int64, so an RSSI near the int32 limit cannot overflow.
    row.rssi = rssi;
    // No noise is recorded: RSSI over a floor of -95 dBm.
    row.snr = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        std::int64_t{rssi} + 95, 0, std::numeric_limits<std::int32_t>::max()));
    row.channel = channel;
    // Only channels 1 to 63 get a bit, because a shift of 64 or more is undefined: channel 6 gives
    // 0x40, channel 40 gives 1 << 40, and channel 0 or 149 gives 0.
    row.channelMask =
        channel >= 1 && channel <= 63 ? std::uint64_t{1} << channel : 0;
    row.frequency = frequency;
    row.firstSeenTime = firstSeen;
    // Without a sink only the grouped state is kept; with one, each row also becomes a sighting
    // that carries the sink's mark.
    if (sightings == nullptr) {
      networks_.add(row, rssi, /*keepTexts=*/false);
      continue;
    }
    sighting.time = firstSeen;
    sighting.dBm = rssi;
    sighting.position = row.position;
    networks_.addSighting(row, rssi, sighting, sightings->marks(sighting));
  }
  // Bad rows never fail the read; only the stream's own status, such as a read error, is returned.
  return stream.status();
}

void WigleSurvey::countOtherRadio(std::string_view type) {
  // Every such row adds one to the count, but each radio name is listed only once, in the order
  // first met.
  ++otherRows_.otherRadios;
  std::string name = radioNameOf(type);
  std::vector<std::string>& radios = otherRows_.radios;
  if (std::find(radios.begin(), radios.end(), name) == radios.end()) {
    radios.push_back(std::move(name));
  }
}

std::string radioNameOf(std::string_view type) {
  type = trimSpaces(type);
  // Names are matched without case after trimming; an empty Type is named "without a type", and an
  // unknown one keeps its own text.
  if (equalsIgnoringCase(type, "BT") || equalsIgnoringCase(type, "BLE")) {
    return "Bluetooth";
  }
  static constexpr std::string_view kCellTypes[] = {
      "GSM", "CDMA", "WCDMA", "UMTS", "LTE", "NR", "TDSCDMA", "IWLAN"};
  for (std::string_view cell : kCellTypes) {
    if (equalsIgnoringCase(type, cell)) return "cell";
  }
  if (type.empty()) return "without a type";
  return std::string(type);
}

void WigleSurvey::fillRecord(std::size_t index, AccessPointRecord& record,
                             SightingSink* sightings) const {
  networks_.fill(index, record);
  const SightingStats* stats = networks_.sightingsOf(index);
  // Stats exist only when readRows ran with a sink, so without one nothing is handed on.
  if (sightings != nullptr && stats != nullptr) sightings->takeGrouped(*stats);
}

namespace {

// The counting pass groups the whole file in memory; the page pass walks
// that memory, after checking that the file is still the one read.
class WigleSource : public InputFileSource {
 public:
  WigleSource(FileSystem& files, std::string path, InputStream stream,
              const FileIdentity& identity)
      : InputFileSource(files, std::move(path), identity),
        stream_(std::move(stream)) {}

  // Lines 1 and 2.  A read that fails on them (or a line over the limit)
  // is the counting pass's failure, as it is on any other line; only a
  // header that does not fit fails here.
  Status start() {
    // When the stream itself failed, the failure is stored for count() and start reports OK; only
    // a header that was read but is wrong fails makeWigleSource.
    Status status = survey_.readHeader(stream_, path_);
    if (!status.isOk() && !stream_.status().isOk()) {
      headerUnread_ = status;
      return Status::ok();
    }
    return status;
  }

  Status count(std::int64_t* count) override {
    if (!headerUnread_.isOk()) {
      // The stored failure is returned with a count of 0, after the file is released.
      stream_ = InputStream::fromText("");  // closes the file
      *count = 0;
      return headerUnread_;
    }
    // Reads every row in this one pass, then replaces the stream to release the file; the count is
    // the number of networks grouped so far, even when the status is not OK.
    Status status = survey_.readRows(stream_, sightingSink(), driveFixSink());
    stream_ = InputStream::fromText("");  // closes the file
    *count = static_cast<std::int64_t>(survey_.networkCount());
    return status;
  }

  Status reopen(FileIdentity* identity) override {
    // The file is opened only to compare its identity with the first pass; the records still come
    // from memory, and `again` is not kept.
    InputStream again = InputStream::open(files_, path_, identity);
    if (!again.opened()) return again.status();
    reopenedSame(*identity);
    // Restarting at index 0 lets each page pass hand out the records again from the first one.
    next_ = 0;
    ended_ = false;
    return Status::ok();
  }

  bool next(AccessPointRecord& record) override {
    // After the last record, or once status_ is not OK, next keeps returning false.
    if (!status_.isOk() || ended_) return false;
    if (next_ < survey_.networkCount()) {
      survey_.fillRecord(next_++, record, sightingSink());
      return true;
    }
    ended_ = true;
    // Whether the file is unchanged is checked once, after the last record, and a change becomes
    // the source's status.
    status_ = checkUnchanged();
    return false;
  }

  std::int64_t unreadableCount() const override {
    return survey_.unreadableCount();
  }
  const std::vector<UnreadableRow>& unreadable() const override {
    return survey_.unreadable();
  }
  const OtherRows& otherRows() const override { return survey_.otherRows(); }

 private:
  InputStream stream_;
  WigleSurvey survey_;
  Status headerUnread_;
  std::size_t next_ = 0;
  bool ended_ = false;
};

}  // namespace

Status makeWigleSource(FileSystem& files, const std::string& path,
                       InputStream stream, const FileIdentity& identity,
                       std::unique_ptr<RecordSource>* source) {
  auto wigle =
      std::make_unique<WigleSource>(files, path, std::move(stream), identity);
  // The header is read before the source is handed out, so a wrong header fails here and `source`
  // is left as it was.
  if (Status started = wigle->start(); !started.isOk()) return started;
  *source = std::move(wigle);
  return Status::ok();
}

Status openWigle(OpenedInput& input, std::unique_ptr<RecordSource>* source) {
  // Reads through the input's text stream, which must be at its start, as makeWigleSource
  // requires.
  return makeWigleSource(input.files, input.path, input.textStream(),
                         input.identity, source);
}

}  // namespace quorvel
