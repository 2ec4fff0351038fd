#include "input/wigle_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "input/field_reader.h"
#include "input/record_source.h"

namespace quorvel {
namespace {

// The rows of a CSV text by RFC 4180: fields split at commas, a field that
// begins with a quote runs to the quote that is not doubled, line breaks
// inside it included.  Characters after a closing quote are kept, as most
// readers keep them.  Empty lines are no rows.
class CsvRows {
 public:
  // Only the first `kept` fields of a row are stored; the others are
  // counted, so a line of commas costs no memory.
  CsvRows(InputStream& stream, std::size_t kept, std::int64_t line = 1)
      : stream_(stream), fields_(kept), views_(kept), line_(line) {}

  // The next row, or false at the end of the text or on a failed read.
  // Its fields hold until the next call.
  bool next();

  std::size_t count() const { return count_; }
  std::string_view field(std::size_t i) const {
    return i < count_ && i < views_.size() ? views_[i] : std::string_view();
  }
  // The line the row began on, and whether it ended inside a quoted field
  // (a text cut short).
  std::int64_t line() const { return startLine_; }
  // The line the next row begins on.
  std::int64_t nextLine() const { return line_; }
  bool unterminated() const { return unterminated_; }

 private:
  std::string* beginField() {
    std::string* field = count_ < fields_.size() ? &fields_[count_] : &spare_;
    field->clear();
    ++count_;
    return field;
  }

  // A whole row without quotes in the buffered text, as views of it: the
  // rows of a drive, nearly always.
  bool nextInBuffer();

  InputStream& stream_;
  std::vector<std::string> fields_;  // a row read character by character
  std::vector<std::string_view> views_;
  std::string spare_;
  std::size_t count_ = 0;
  std::int64_t line_;  // of the next character
  std::int64_t startLine_ = 1;
  bool unterminated_ = false;
};

bool CsvRows::nextInBuffer() {
  const std::string_view text = stream_.buffered();
  const void* lineEnd = std::memchr(text.data(), '\n', text.size());
  if (lineEnd == nullptr) return false;
  const std::size_t length =
      static_cast<std::size_t>(static_cast<const char*>(lineEnd) - text.data());
  if (length == 0 || std::memchr(text.data(), '"', length) != nullptr) {
    return false;
  }
  const char* const data = text.data();
  std::size_t fields = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= length; ++i) {
    if (i < length && data[i] != ',') continue;
    if (fields < views_.size()) {
      views_[fields] = std::string_view(data + start, i - start);
    }
    ++fields;
    start = i + 1;
  }
  count_ = fields;
  unterminated_ = false;
  startLine_ = line_++;
  stream_.beginRecord();
  stream_.consume(length + 1);
  return true;
}

bool CsvRows::next() {
  if (nextInBuffer()) return true;
  enum class State { kStart, kPlain, kQuoted, kQuoteSeen };
  for (;;) {
    count_ = 0;
    unterminated_ = false;
    startLine_ = line_;
    if (stream_.atEnd() || stream_.failed()) return false;
    stream_.beginRecord();
    std::string* field = beginField();
    State state = State::kStart;
    bool any = false;  // a character of the row besides its line break
    bool ended = false;
    while (!ended) {
      const std::string_view chunk = stream_.buffered();
      if (chunk.empty()) {
        if (stream_.refill()) continue;
        if (stream_.failed()) return false;
        unterminated_ = state == State::kQuoted;
        break;
      }
      const char* const data = chunk.data();
      const std::size_t size = chunk.size();
      std::size_t i = 0;
      while (i < size && !ended) {
        switch (state) {
          case State::kStart:
            if (data[i] == '"') {
              state = State::kQuoted;
              any = true;
              ++i;
              break;
            }
            state = State::kPlain;
            [[fallthrough]];
          case State::kPlain: {
            std::size_t j = i;
            while (j < size && data[j] != ',' && data[j] != '\n') ++j;
            if (j > i) {
              field->append(data + i, j - i);
              any = true;
            }
            i = j;
            if (i == size) break;
            if (data[i] == ',') {
              field = beginField();
              state = State::kStart;
              any = true;
            } else {
              ++line_;
              ended = true;
            }
            ++i;
            break;
          }
          case State::kQuoted: {
            const void* quote = std::memchr(data + i, '"', size - i);
            const std::size_t j =
                quote ? static_cast<std::size_t>(
                            static_cast<const char*>(quote) - data)
                      : size;
            field->append(data + i, j - i);
            line_ += std::count(data + i, data + j, '\n');
            i = j;
            if (i < size) {
              state = State::kQuoteSeen;
              ++i;
            }
            break;
          }
          case State::kQuoteSeen:
            if (data[i] == '"') {
              field->push_back('"');
              state = State::kQuoted;
              ++i;
            } else {
              state = State::kPlain;
            }
            break;
        }
      }
      stream_.consume(i);
    }
    if (any) {
      for (std::size_t k = 0; k < count_ && k < views_.size(); ++k) {
        views_[k] = fields_[k];
      }
      return true;
    }
    if (stream_.atEnd()) return false;
    // An empty line: on to the next.
  }
}

char upper(char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char x, char y) { return upper(x) == upper(y); });
}

// A whole decimal integer, sign allowed; false for anything else.
bool parseInteger(std::string_view text, std::int32_t* value) {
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
  return parseDecimal(text, degrees) && std::fabs(*degrees) <= limit;
}

// Reads `count` digits at most, at least one, from `text` at `*at`.
bool readNumber(std::string_view text, std::size_t* at, int most, int* value) {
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

// "yyyy-MM-dd HH:mm:ss" with or without leading zeros, packed so that a
// later time is a larger number: year, month, day, hour, minute, second
// from the high bits down, a byte each but two for the year.
bool parseFirstSeen(std::string_view text, std::uint64_t* packed) {
  text = trimSpaces(text);
  int part[6];
  std::size_t at = 0;
  static constexpr char kAfter[6] = {'-', '-', ' ', ':', ':', '\0'};
  for (int i = 0; i < 6; ++i) {
    if (!readNumber(text, &at, i == 0 ? 4 : 2, &part[i])) return false;
    if (i == 5) break;
    const bool separator = at < text.size() && (text[at] == kAfter[i] ||
                                                (i == 2 && text[at] == 'T'));
    if (!separator) return false;
    ++at;
  }
  if (at != text.size()) return false;
  if (part[1] < 1 || part[1] > 12 || part[2] < 1 || part[2] > 31 ||
      part[3] > 23 || part[4] > 59 || part[5] > 60) {
    return false;
  }
  std::uint64_t value = 0;
  for (int i = 0; i < 6; ++i) {
    value = value << 8 | static_cast<std::uint64_t>(part[i]);
  }
  *packed = value;
  return true;
}

int packedPart(std::uint64_t packed, int i) {
  static constexpr int kShift[6] = {40, 32, 24, 16, 8, 0};
  const std::uint64_t mask = i == 0 ? 0xFFFF : 0xFF;
  return static_cast<int>(packed >> kShift[i] & mask);
}

// The capability bits a summary would show: ad-hoc or infrastructure, and
// the privacy bit when the AuthMode text names any encryption.
std::uint16_t flagsOf(std::string_view authMode) {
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
    if (startsWith("WEP") || startsWith("WPA") ||
        equalsIgnoringCase(word, "RSN") || equalsIgnoringCase(word, "SAE") ||
        equalsIgnoringCase(word, "OWE") || equalsIgnoringCase(word, "EAP")) {
      privacy = true;
    }
    at = end;
  }
  return static_cast<std::uint16_t>((adHoc ? 0x0002 : 0x0001) |
                                    (privacy ? 0x0010 : 0));
}

// Kismet writes a byte of an SSID that a CSV would have to quote as a
// backslash and three octal digits.
void decodeOctalEscapes(std::string& text) {
  if (text.find('\\') == std::string::npos) return;
  std::size_t out = 0;
  for (std::size_t in = 0; in < text.size();) {
    const auto octal = [&](std::size_t i) {
      return i < text.size() && text[i] >= '0' && text[i] <= '7';
    };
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
  text.resize(out);
}

// "N 47.7111183": seven decimals, the letter by the sign of the value as
// written, so a value that rounds to zero is north or east.
void writeDegrees(double degrees, char positive, char negative,
                  std::string& out) {
  char digits[32];
  const auto result =
      std::to_chars(digits, digits + sizeof digits, std::fabs(degrees),
                    std::chars_format::fixed, 7);
  const std::string_view text(digits,
                              static_cast<std::size_t>(result.ptr - digits));
  const bool zero = text.find_first_not_of("0.") == std::string_view::npos;
  out.clear();
  out.push_back(degrees < 0 && !zero ? negative : positive);
  out.push_back(' ');
  out.append(text);
}

void appendTwoDigits(std::string& out, int value) {
  out.push_back(static_cast<char>('0' + value / 10 % 10));
  out.push_back(static_cast<char>('0' + value % 10));
}

void writeHex(std::uint64_t value, int digits, std::string& out) {
  static constexpr char kDigits[] = "0123456789abcdef";
  int needed = 1;
  while (needed < 16 && (value >> (4 * needed)) != 0) ++needed;
  out.clear();
  for (int i = std::max(digits, needed) - 1; i >= 0; --i) {
    out.push_back(kDigits[value >> (4 * i) & 0xF]);
  }
}

struct ColumnNames {
  std::string_view name;
  std::string_view alternative;
};
constexpr int kRequiredColumns = WigleSurvey::kRssi + 1;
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

bool isWigleFirstLine(std::string_view firstLine) {
  return firstLine.substr(0, 9) == "WigleWifi";
}

void WigleSurvey::observe(std::uint64_t mac, std::string_view ssid,
                          std::uint16_t flags, std::uint64_t firstSeen,
                          std::int32_t rssi, int channel,
                          std::int32_t frequency, bool hasPosition,
                          double latitude, double longitude) {
  bool isNew = false;
  Network& net = networks_.find(mac, &isNew);
  // The first of equals stays: only a stronger one replaces it.
  if (isNew || rssi > net.rssi) {
    net.ssid.assign(ssid);
    net.flags = flags;
    net.rssi = rssi;
    net.channel = static_cast<std::uint16_t>(channel);
    net.frequency = frequency;
  }
  if (hasPosition && (!net.hasPosition || rssi > net.positionRssi)) {
    net.hasPosition = true;
    net.positionRssi = rssi;
    net.latitude = latitude;
    net.longitude = longitude;
  }
  if (isNew || firstSeen < net.firstSeen) net.firstSeen = firstSeen;
}

Status WigleSurvey::read(InputStream& stream, const std::string& name) {
  Status header = readHeader(stream, name);
  return header.isOk() ? readRows(stream) : header;
}

Status WigleSurvey::readHeader(InputStream& stream, const std::string& name) {
  CsvRows rows(stream, kHeaderFieldLimit);
  if (rows.next()) {
    if (!isWigleFirstLine(rows.field(0))) {
      return Status::error(name, "line 1 does not begin with \"WigleWifi\"");
    }
    for (std::size_t i = 1; i < rows.count(); ++i) {
      kismet_ =
          kismet_ || trimSpaces(rows.field(i)).starts_with("appRelease=Kismet");
    }
  }
  if (!stream.status().isOk()) return stream.status();

  std::fill(std::begin(columns_), std::end(columns_), kNoColumn);
  const bool haveHeader = rows.next();
  if (!stream.status().isOk()) return stream.status();
  for (std::size_t i = 0; haveHeader && i < rows.count(); ++i) {
    const std::string_view text = trimSpaces(rows.field(i));
    for (int c = 0; c < kColumnCount; ++c) {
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
  for (std::size_t column : columns_) {
    if (column != kNoColumn) needed_ = std::max(needed_, column + 1);
  }
  firstRowLine_ = rows.nextLine();
  return Status::ok();
}

Status WigleSurvey::readRows(InputStream& stream) {
  CsvRows rows(stream, needed_, firstRowLine_);
  const std::size_t* const at = columns_;
  const std::size_t needed = needed_;
  const bool kismet = kismet_;
  std::string decoded;  // an SSID with Kismet's escapes read
  const auto leaveOut = [&](std::string reason) {
    if (unreadable_.size() < kKeptUnreadable) {
      unreadable_.push_back({rows.line(), std::move(reason)});
    }
    ++unreadableCount_;
  };
  while (rows.next()) {
    if (rows.count() < needed || rows.unterminated()) {
      leaveOut(rows.unterminated() ? "the row ends inside a quoted field"
                                   : "too few columns");
      continue;
    }
    if (at[kType] != kNoColumn &&
        !equalsIgnoringCase(trimSpaces(rows.field(at[kType])), "WIFI")) {
      continue;
    }
    std::uint64_t mac = 0;
    if (!parseMacAddress(rows.field(at[kMac]), &mac)) {
      leaveOut("the MAC is not six octets");
      continue;
    }
    std::uint64_t firstSeen = 0;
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
    if ((at[kLatitude] != kNoColumn &&
         !parseDegrees(rows.field(at[kLatitude]), 90, &latitude,
                       &hasLatitude)) ||
        (at[kLongitude] != kNoColumn &&
         !parseDegrees(rows.field(at[kLongitude]), 180, &longitude,
                       &hasLongitude))) {
      leaveOut("the position is not one");
      continue;
    }
    const bool hasPosition =
        hasLatitude && hasLongitude && (latitude != 0 || longitude != 0);
    std::int32_t channel = 0;
    if (at[kChannel] == kNoColumn ||
        !parseInteger(rows.field(at[kChannel]), &channel) || channel < 0 ||
        channel > 0xFFFF) {
      channel = 0;
    }
    std::int32_t frequency = 0;
    if (at[kFrequency] == kNoColumn ||
        !parseInteger(rows.field(at[kFrequency]), &frequency) ||
        frequency < 0) {
      frequency = 0;
    }
    std::string_view ssid = rows.field(at[kSsid]);
    if (kismet) {
      decoded.assign(ssid);
      decodeOctalEscapes(decoded);
      ssid = decoded;
    }
    observe(mac, ssid, flagsOf(rows.field(at[kAuthMode])), firstSeen, rssi,
            channel, frequency, hasPosition, latitude, longitude);
  }
  return stream.status();
}

void WigleSurvey::fillRecord(std::size_t index, AccessPointRecord& record,
                             std::string& date) const {
  const Network& net = networks_[index];
  const std::uint64_t mac = networks_.macOf(index);
  const double latitude = net.hasPosition ? net.latitude : 0.0;
  const double longitude = net.hasPosition ? net.longitude : 0.0;
  writeDegrees(latitude, 'N', 'S', record.latitude);
  record.latHemisphere.assign(record.latitude, 0, 1);
  record.latitude.erase(0, 2);
  writeDegrees(longitude, 'E', 'W', record.longitude);

  record.ssid.assign(net.ssid);
  record.ssid.push_back(' ');
  record.networkType = (net.flags & 0x0002) != 0 ? "ad-hoc" : "BSS";
  for (int i = 0; i < 6; ++i) {
    writeHex(mac >> (8 * (5 - i)) & 0xFF, 2, record.macOctets[i]);
  }

  std::string& time = record.firstSeen;
  time.clear();
  for (int i = 3; i < 6; ++i) {
    if (i > 3) time.push_back(':');
    appendTwoDigits(time, packedPart(net.firstSeen, i));
  }
  time.append(" (GMT)");
  date.clear();
  const int year = packedPart(net.firstSeen, 0);
  appendTwoDigits(date, year / 100);
  appendTwoDigits(date, year);
  date.push_back('-');
  appendTwoDigits(date, packedPart(net.firstSeen, 1));
  date.push_back('-');
  appendTwoDigits(date, packedPart(net.firstSeen, 2));

  // No noise is recorded: RSSI over a floor of -95 dBm.
  record.snr = static_cast<std::int32_t>(
      std::clamp<std::int64_t>(std::int64_t{net.rssi} + 95, 0,
                               std::numeric_limits<std::int32_t>::max()));
  char digits[16];
  record.snrText.assign(
      digits, std::to_chars(digits, digits + sizeof digits, record.snr).ptr);
  record.flags = net.flags;
  writeHex(net.flags, 4, record.flagsText);
  const std::uint64_t bits = net.channel >= 1 && net.channel <= 63
                                 ? std::uint64_t{1} << net.channel
                                 : 0;
  writeHex(bits, 8, record.channelBits);
  record.lastChannel.clear();
  if (net.channel > 0) {
    record.lastChannel.assign(
        digits, std::to_chars(digits, digits + sizeof digits, net.channel).ptr);
  }
  record.frequency = net.frequency;
  record.rssi = net.rssi;
  record.beaconInterval.clear();
  record.dataRate.clear();
}

namespace {

// The counting pass groups the whole file in memory; the page pass walks
// that memory, after checking that the file is still the one read.
class WigleSource : public RecordSource {
 public:
  WigleSource(FileSystem& files, std::string path, InputStream stream,
              const FileIdentity& identity)
      : files_(files),
        path_(std::move(path)),
        stream_(std::move(stream)),
        counted_(identity) {}

  // Lines 1 and 2.  A read that fails on them (or a line over the limit)
  // is the counting pass's failure, as it is on any other line; only a
  // header that does not fit fails here.
  Status start() {
    Status status = survey_.readHeader(stream_, path_);
    if (!status.isOk() && !stream_.status().isOk()) {
      headerUnread_ = status;
      return Status::ok();
    }
    return status;
  }

  Status count(std::int64_t* count) override {
    if (!headerUnread_.isOk()) {
      stream_ = InputStream::fromText("");  // closes the file
      *count = 0;
      return headerUnread_;
    }
    Status status = survey_.readRows(stream_);
    stream_ = InputStream::fromText("");  // closes the file
    *count = static_cast<std::int64_t>(survey_.networkCount());
    return status;
  }

  Status reopen(FileIdentity* identity) override {
    InputStream again = InputStream::open(files_, path_, identity);
    if (!again.opened()) return again.status();
    if (!sameInputVersion(counted_, *identity)) status_ = inputChanged(path_);
    next_ = 0;
    ended_ = false;
    return Status::ok();
  }

  bool next(AccessPointRecord& record, std::string& date) override {
    if (!status_.isOk() || ended_) return false;
    if (next_ < survey_.networkCount()) {
      survey_.fillRecord(next_++, record, date);
      return true;
    }
    ended_ = true;
    status_ = checkInputUnchanged(files_, path_, counted_);
    return false;
  }

  const Status& status() const override { return status_; }

  std::int64_t unreadableCount() const override {
    return survey_.unreadableCount();
  }
  const std::vector<UnreadableRow>& unreadable() const override {
    return survey_.unreadable();
  }

 private:
  FileSystem& files_;
  const std::string path_;
  InputStream stream_;
  const FileIdentity counted_;
  WigleSurvey survey_;
  Status headerUnread_;
  std::size_t next_ = 0;
  bool ended_ = false;
  Status status_;
};

}  // namespace

Status makeWigleSource(FileSystem& files, const std::string& path,
                       InputStream stream, const FileIdentity& identity,
                       std::unique_ptr<RecordSource>* source) {
  auto wigle =
      std::make_unique<WigleSource>(files, path, std::move(stream), identity);
  if (Status started = wigle->start(); !started.isOk()) return started;
  *source = std::move(wigle);
  return Status::ok();
}

}  // namespace quorvel
