#include "input/airodump_reader.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "input/field_reader.h"
#include "input/text.h"
#include "record/record_texts.h"

namespace quorvel {
namespace {

constexpr std::string_view kNetworksHeader = "BSSID, First time seen, ";
constexpr std::string_view kStationsHeader = "Station MAC, ";
constexpr std::string_view kLogHeader = "LocalTime, GPSTime, ESSID, BSSID, ";
constexpr std::string_view kKismetHeader = "Network;NetType;ESSID;BSSID;";

constexpr std::int64_t kNoTime = INT64_MIN;

// The lines of a stream, each without its line feed: a view of the
// stream's buffer when the line lies whole in it, else of a copy.  Valid
// until the next call.
class Lines {
 public:
  Lines(InputStream& stream, std::int64_t firstLine)
      : stream_(stream), next_(firstLine) {}

  bool next(std::string_view* line) {
    line_ = next_;
    const std::string_view text = stream_.buffered();
    if (const void* end = std::memchr(text.data(), '\n', text.size())) {
      const auto length =
          static_cast<std::size_t>(static_cast<const char*>(end) - text.data());
      *line = text.substr(0, length);
      stream_.beginRecord();
      stream_.consume(length + 1);
      ++next_;
      return true;
    }
    copy_.clear();
    bool any = false;
    stream_.beginRecord();
    for (;;) {
      const std::string_view chunk = stream_.buffered();
      if (chunk.empty()) {
        if (stream_.refill()) continue;
        if (stream_.failed() || !any) return false;
        break;  // the last line, without a line feed
      }
      any = true;
      const void* end = std::memchr(chunk.data(), '\n', chunk.size());
      if (end == nullptr) {
        copy_.append(chunk);
        stream_.consume(chunk.size());
        continue;
      }
      const auto length = static_cast<std::size_t>(
          static_cast<const char*>(end) - chunk.data());
      copy_.append(chunk.substr(0, length));
      stream_.consume(length + 1);
      break;
    }
    ++next_;
    *line = copy_;
    return true;
  }
  // The number of the line last handed out.
  std::int64_t line() const { return line_; }
  std::int64_t nextLine() const { return next_; }

 private:
  InputStream& stream_;
  std::string copy_;
  std::int64_t next_;
  std::int64_t line_ = 0;
};

// Rows that may run on over several lines (a raw ESSID may hold a line
// break): a line that begins a row starts one, and lines that do not are
// joined to it until it is whole.  A row cut short (the next line begins a
// row, or the file ends) comes out as it is, for its reader to refuse.
class JoinedRows {
 public:
  JoinedRows(InputStream& stream, std::int64_t firstLine,
             bool (*begins)(std::string_view), bool (*whole)(std::string_view))
      : lines_(stream, firstLine), begins_(begins), whole_(whole) {}

  bool next(std::string_view* row) {
    std::string_view line;
    if (held_) {
      held_ = false;
      line = heldLine_;
      line_ = heldNumber_;
    } else {
      do {
        if (!lines_.next(&line)) return false;
      } while (line.empty());
      line_ = lines_.line();
    }
    if (whole_(line) || !begins_(line)) {
      *row = line;
      return true;
    }
    row_.assign(line);
    while (lines_.next(&line)) {
      if (begins_(line)) {
        heldLine_.assign(line);
        heldNumber_ = lines_.line();
        held_ = true;
        break;
      }
      row_.push_back('\n');
      row_.append(line);
      if (whole_(row_)) break;
    }
    *row = row_;
    return true;
  }
  std::int64_t line() const { return line_; }

 private:
  Lines lines_;
  bool (*begins_)(std::string_view);
  bool (*whole_)(std::string_view);
  std::string row_;
  std::string heldLine_;
  std::int64_t heldNumber_ = 0;
  bool held_ = false;
  std::int64_t line_ = 0;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int digitsAt(std::string_view text, std::size_t at, std::size_t count) {
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (i >= text.size() || !isDigit(text[i])) return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

struct Civil {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// "YYYY-MM-DD HH:MM:SS", as airodump writes every time of its CSV files.
bool parseClock(std::string_view text, Civil* civil) {
  text = trimSpaces(text);
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' ||
      text[10] != ' ' || text[13] != ':' || text[16] != ':') {
    return false;
  }
  civil->year = digitsAt(text, 0, 4);
  civil->month = digitsAt(text, 5, 2);
  civil->day = digitsAt(text, 8, 2);
  civil->hour = digitsAt(text, 11, 2);
  civil->minute = digitsAt(text, 14, 2);
  civil->second = digitsAt(text, 17, 2);
  return civil->year >= 0 && civil->month >= 0 && civil->day >= 0 &&
         civil->hour >= 0 && civil->minute >= 0 && civil->second >= 0;
}

// The C library's ctime text, "Thu Jun 12 11:28:37 2026", the day of the
// month padded with a space.
bool parseCtime(std::string_view text, Civil* civil) {
  static constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr",
                                                 "May", "Jun", "Jul", "Aug",
                                                 "Sep", "Oct", "Nov", "Dec"};
  text = trimSpaces(text);
  if (text.size() != 24 || text[3] != ' ' || text[7] != ' ' ||
      text[10] != ' ' || text[13] != ':' || text[16] != ':' ||
      text[19] != ' ') {
    return false;
  }
  civil->month = 0;
  for (int m = 0; m < 12; ++m) {
    if (text.substr(4, 3) == kMonths[m]) civil->month = m + 1;
  }
  const char dayText[2] = {text[8] == ' ' ? '0' : text[8], text[9]};
  civil->day = digitsAt(std::string_view(dayText, 2), 0, 2);
  civil->hour = digitsAt(text, 11, 2);
  civil->minute = digitsAt(text, 14, 2);
  civil->second = digitsAt(text, 17, 2);
  civil->year = digitsAt(text, 20, 4);
  return civil->month > 0 && civil->day >= 0 && civil->hour >= 0 &&
         civil->minute >= 0 && civil->second >= 0 && civil->year >= 0;
}

// The moment of a UTC clock text's parts, when it is a real one of the
// survey years; kNoTime else.
std::int64_t utcMoment(const Civil& c) {
  const std::optional<UtcTime> time =
      utcTimeOf(c.year, c.month, c.day, c.hour, c.minute, c.second, 1980, 2100);
  return time ? time->seconds : kNoTime;
}

// The moment of a local clock text's parts in `zone`, likewise.
std::int64_t localMoment(const Civil& c, LocalTimeZone& zone) {
  const std::optional<UtcTime> wall =
      utcTimeOf(c.year, c.month, c.day, c.hour, c.minute, c.second, 1970, 2101);
  if (!wall) return kNoTime;
  const std::optional<std::int64_t> moment = zone.utcOf(wall->seconds);
  if (!moment || !isRealSecond(*moment)) {
    return kNoTime;
  }
  return *moment;
}

bool parseWhole(std::string_view text, std::int32_t* value) {
  text = trimSpaces(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, *value);
  return !text.empty() && error == std::errc() && at == end;
}

// airodump's signal: dBm, with -1 (and anything not below 0) unknown.
std::optional<std::int32_t> signalOf(std::int32_t power) {
  if (power >= -1 || power < -150) return std::nullopt;
  return power;
}

// The centre frequency of a channel of the 2.4 and 5 GHz bands, in MHz.
std::int32_t frequencyOf(std::int32_t channel) {
  if (channel >= 1 && channel <= 13) return 2407 + 5 * channel;
  if (channel == 14) return 2484;
  if (channel >= 32 && channel <= 177) return 5000 + 5 * channel;
  return 0;
}

bool hasWord(std::string_view text, std::string_view word) {
  std::size_t at = 0;
  while ((at = text.find(word, at)) != std::string_view::npos) {
    const std::size_t end = at + word.size();
    const bool startsWord =
        at == 0 || text[at - 1] == ' ' || text[at - 1] == ',';
    const bool endsWord =
        end == text.size() || text[end] == ' ' || text[end] == ',';
    if (startsWord && endsWord) return true;
    at = end;
  }
  return false;
}

// The flags of an infrastructure network, with the privacy bit unless it
// is open.
std::int32_t flagsOf(Security security) {
  return 0x0001 | (security == Security::kOpen ? 0 : 0x0010);
}

// The fields of the values a record of a network takes, by the rules every
// airodump file shares.
void setNetworkValues(AccessPointRecord& row, std::uint64_t mac,
                      std::int32_t channel, std::optional<std::int32_t> dBm,
                      Security security) {
  row.mac = mac;
  row.adHoc = false;
  row.security = security;
  row.flags = flagsOf(security);
  row.channel = channel > 0 && channel <= 0xFFFF ? channel : 0;
  row.channelMask = row.channel >= 1 && row.channel <= 63
                        ? std::uint64_t{1} << row.channel
                        : 0;
  row.frequency = frequencyOf(row.channel);
  row.rssi = dBm;
  row.noise.reset();
  // No noise is recorded: the signal over a floor of -95 dBm.
  row.snr = dBm ? std::max(0, *dBm + 95) : 0;
}

void setTimes(AccessPointRecord& row, std::int64_t first) {
  row.firstSeenTime.reset();
  row.surveyDay.reset();
  if (first == kNoTime) return;
  row.firstSeenTime = UtcTime{first};
  row.surveyDay = UtcTime{first - first % 86400};
}

// The strength NetworkGroups compares: the signal, below every signal
// where there is none.
std::int32_t strengthOf(const std::optional<std::int32_t>& dBm) {
  return dBm.value_or(std::numeric_limits<std::int32_t>::min() / 2);
}

// The positions of the separator `separator` in `row`.
void findSeparators(std::string_view row, std::string_view separator,
                    std::vector<std::size_t>& at) {
  at.clear();
  for (std::size_t i = row.find(separator); i != std::string_view::npos;
       i = row.find(separator, i + separator.size())) {
    at.push_back(i);
  }
}

// A log row begins with its local time and a comma.
bool beginsLogRow(std::string_view line) {
  Civil civil;
  return line.size() > 20 && line[19] == ',' &&
         parseClock(line.substr(0, 19), &civil);
}
bool wholeLogRow(std::string_view row) {
  if (row.ends_with(",AP") || row.ends_with(",Client")) return true;
  int commas = 0;
  for (char c : row) {
    if (c == ',' && ++commas == 10) return true;
  }
  return false;
}

// A Kismet CSV row begins with the network's number and a ';'.
bool beginsKismetRow(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && isDigit(line[i])) ++i;
  return i > 0 && i < line.size() && line[i] == ';';
}
constexpr std::size_t kKismetFieldsAfterEssid = 36;
bool wholeKismetRow(std::string_view row) {
  return row.ends_with(';') &&
         static_cast<std::size_t>(std::count(row.begin(), row.end(), ';')) >=
             kKismetFieldsAfterEssid + 2;
}

// What the Kismet CSV's Encryption column tells ("WPA2,AES-CCM",
// "WPA3,AES-CCM,SAE", "OPN,None"): it has no PSK or MGT, so WPA of any
// kind is only encrypted.
Security kismetSecurity(std::string_view encryption) {
  if (hasWord(encryption, "OWE")) return Security::kOwe;
  if (hasWord(encryption, "WPA3") || hasWord(encryption, "WPA2") ||
      hasWord(encryption, "WPA")) {
    return Security::kEncrypted;
  }
  if (hasWord(encryption, "WEP")) return Security::kWep;
  return Security::kOpen;
}

// What the log's Security column tells (" WPA2 ", " WPA ", " WEP ",
// " OPN"): it never says WPA3, SAE or MGT, so WPA of any kind is only
// encrypted.
Security logSecurity(std::string_view security) {
  if (hasWord(security, "WPA2") || hasWord(security, "WPA")) {
    return Security::kEncrypted;
  }
  if (hasWord(security, "WEP")) return Security::kWep;
  return Security::kOpen;
}

// A decimal as airodump writes it ("%.6f"): digits, a point, digits, of
// 15 significant digits at most, as an exact integer divided by a power of
// ten, which rounds as a full parse would; any other text by parseDecimal.
bool parseDegreesText(std::string_view text, double limit, double* value) {
  static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) ++i;
  std::int64_t digits = 0;
  int count = 0;
  int decimals = -1;
  for (; i < text.size(); ++i) {
    if (text[i] == '.' && decimals < 0) {
      decimals = 0;
      continue;
    }
    if (!isDigit(text[i]) || ++count > 15) break;
    digits = digits * 10 + (text[i] - '0');
    if (decimals >= 0) ++decimals;
  }
  if (i == text.size() && count > 0 && decimals > 0 && decimals <= 7) {
    *value =
        static_cast<double>(negative ? -digits : digits) / kPowers[decimals];
    return std::fabs(*value) <= limit;
  }
  return parseDecimal(text, value) && std::fabs(*value) <= limit;
}

}  // namespace

bool isAirodumpStart(std::string_view head) {
  const auto startsAs = [&](std::string_view header) {
    return head.size() == OpenedInput::kHeadSize && header.starts_with(head);
  };
  return startsAs("\r\nBSSID") || startsAs("\nBSSID") || startsAs(kLogHeader) ||
         startsAs(kKismetHeader);
}

AirodumpFile airodumpFileOf(std::string_view headerLine) {
  if (headerLine.starts_with(kNetworksHeader)) return AirodumpFile::kNetworks;
  if (headerLine.starts_with(kLogHeader)) return AirodumpFile::kLog;
  if (headerLine.starts_with(kKismetHeader)) return AirodumpFile::kKismet;
  return AirodumpFile::kNone;
}

AirodumpFile readAirodumpHeader(InputStream& stream, std::int64_t* nextLine) {
  Lines lines(stream, 1);
  std::string_view line;
  if (!lines.next(&line)) return AirodumpFile::kNone;
  // The .csv begins with an empty line.
  if (line.empty() && !lines.next(&line)) return AirodumpFile::kNone;
  *nextLine = lines.nextLine();
  return airodumpFileOf(line);
}

std::string airodumpEssid(std::string_view text) {
  const auto isPrintable = [](char c) { return c >= 0x20 && c < 0x7F; };
  // Is it the escaped form?  Only ASCII, every backslash an escape, and
  // one escape at least of a byte that made airodump escape the text.
  bool reason = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!isPrintable(text[i])) return std::string(text);
    if (text[i] != '\\') continue;
    if (i + 1 == text.size()) return std::string(text);
    const char c = text[++i];
    if (c == 'n' || c == 'r' || c == 't') {
      reason = true;
    } else if (c == 'x') {
      if (i + 2 >= text.size() || hexDigit(text[i + 1]) < 0 ||
          hexDigit(text[i + 2]) < 0) {
        return std::string(text);
      }
      reason = true;
      i += 2;
    } else if (c != ',' && c != '\\' && c != '"') {
      return std::string(text);
    }
  }
  if (!reason) return std::string(text);
  // Quotes around it when it began or ended with a space.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"' &&
      text[text.size() - 2] != '\\') {
    text = text.substr(1, text.size() - 2);
  }
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out.push_back(text[i]);
      continue;
    }
    const char c = text[++i];
    if (c == 'n') {
      out.push_back('\n');
    } else if (c == 'r') {
      out.push_back('\r');
    } else if (c == 't') {
      out.push_back('\t');
    } else if (c == 'x' && i + 2 < text.size()) {
      out.push_back(static_cast<char>(hexDigit(text[i + 1]) * 16 +
                                      hexDigit(text[i + 2])));
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

Security airodumpSecurity(std::string_view privacy,
                          std::string_view authentication) {
  const bool wpa3 = hasWord(privacy, "WPA3");
  const bool wpa2 = hasWord(privacy, "WPA2");
  const bool wpa = hasWord(privacy, "WPA");
  if (wpa3 || wpa2 || wpa) {
    const bool sae = hasWord(authentication, "SAE");
    const bool psk = hasWord(authentication, "PSK");
    if (hasWord(authentication, "OWE")) return Security::kOwe;
    if (hasWord(authentication, "MGT")) {
      if (sae) return Security::kWpa2Wpa3Eap;
      if (wpa3) return Security::kWpa3Eap;
      if (wpa2 && wpa) return Security::kWpaWpa2Eap;
      return wpa2 ? Security::kWpa2Eap : Security::kWpaEap;
    }
    if (sae) return psk ? Security::kWpa2Wpa3 : Security::kWpa3;
    if (wpa2 && wpa) return Security::kWpaWpa2;
    return wpa2 || wpa3 ? Security::kWpa2 : Security::kWpa;
  }
  if (hasWord(privacy, "WEP")) return Security::kWep;
  return Security::kOpen;
}

// ---------------------------------------------------------------------
// The networks of a .csv or .kismet.csv.

Status AirodumpNetworks::read(InputStream& stream, AirodumpFile kind,
                              LocalTimeZone& zone, std::int64_t firstLine) {
  Lines lines(stream, firstLine);
  std::string_view line;
  if (kind == AirodumpFile::kKismet) {
    JoinedRows rows(stream, firstLine, beginsKismetRow, wholeKismetRow);
    std::string_view row;
    while (rows.next(&row)) readKismetRow(row, rows.line(), zone);
    return stream.status();
  }
  bool stations = false;
  while (lines.next(&line)) {
    if (line.empty()) continue;
    if (!stations && line.starts_with(kStationsHeader)) {
      stations = true;
    } else if (!stations) {
      readNetworksRow(line, lines.line(), zone);
    } else {
      std::uint64_t mac = 0;
      const std::size_t comma = line.find(',');
      if (!parseMacAddress(line.substr(0, comma), &mac)) {
        leftOut_.leaveOut(lines.line(), "the station MAC is not six octets");
      } else {
        ++leftOut_.other.clients;
      }
    }
  }
  return stream.status();
}

void AirodumpNetworks::readNetworksRow(std::string_view row, std::int64_t line,
                                       LocalTimeZone& zone) {
  thread_local std::vector<std::size_t> at;
  findSeparators(row, ", ", at);
  // BSSID to ID-length are the 13 fields before the ESSID, which ends at
  // the last separator.
  constexpr std::size_t kBeforeEssid = 13;
  if (at.size() < kBeforeEssid + 1) {
    leftOut_.leaveOut(line, "too few fields");
    return;
  }
  const auto field = [&](std::size_t i) {
    const std::size_t start = i == 0 ? 0 : at[i - 1] + 2;
    return row.substr(start, at[i] - start);
  };
  std::uint64_t mac = 0;
  if (!parseMacAddress(field(0), &mac)) {
    leftOut_.leaveOut(line, "the BSSID is not six octets");
    return;
  }
  Civil first, last;
  if (!parseClock(field(1), &first) || !parseClock(field(2), &last)) {
    leftOut_.leaveOut(line, "a time seen is not a date and time");
    return;
  }
  std::int32_t channel = 0;
  std::int32_t power = 0;
  if (!parseWhole(field(3), &channel) || !parseWhole(field(8), &power)) {
    leftOut_.leaveOut(line, "the channel or the power is not a number");
    return;
  }
  const std::size_t essidStart = at[kBeforeEssid - 1] + 2;
  const std::string_view essid =
      row.substr(essidStart, std::max(at.back(), essidStart) - essidStart);
  row_.ssid = airodumpEssid(essid);
  row_.ssid.push_back(' ');
  const std::optional<std::int32_t> dBm = signalOf(power);
  setNetworkValues(row_, mac, channel, dBm,
                   airodumpSecurity(field(5), field(7)));
  row_.position.reset();
  setTimes(row_, localMoment(first, zone));
  const std::int64_t lastSeen = localMoment(last, zone);
  groups_.add(row_, strengthOf(dBm), /*keepTexts=*/false);
  noteLastSeen(mac, lastSeen);
}

void AirodumpNetworks::readKismetRow(std::string_view row, std::int64_t line,
                                     LocalTimeZone& zone) {
  thread_local std::vector<std::size_t> at;
  findSeparators(row, ";", at);
  if (!beginsKismetRow(row) || at.size() < kKismetFieldsAfterEssid + 2 ||
      !row.ends_with(';')) {
    leftOut_.leaveOut(line, "too few fields");
    return;
  }
  // The BSSID's field, then each field after it.
  const std::size_t b = at.size() + 1 - kKismetFieldsAfterEssid;
  const auto after = [&](std::size_t k) {
    const std::size_t start = at[b - 1 + k] + 1;
    return row.substr(start, at[b + k] - start);
  };
  std::uint64_t mac = 0;
  if (!parseMacAddress(after(0), &mac)) {
    leftOut_.leaveOut(line, "the BSSID is not six octets");
    return;
  }
  Civil first, last;
  if (!parseCtime(after(16), &first) || !parseCtime(after(17), &last)) {
    leftOut_.leaveOut(line, "a time seen is not a date and time");
    return;
  }
  std::int32_t channel = 0;
  std::int32_t power = 0;
  double latitude = 0;
  double longitude = 0;
  if (!parseWhole(after(2), &channel) || !parseWhole(after(18), &power) ||
      !parseDegreesText(after(29), 90, &latitude) ||
      !parseDegreesText(after(30), 180, &longitude)) {
    leftOut_.leaveOut(line, "a number is not one");
    return;
  }
  std::string_view essid = row.substr(at[1] + 1, at[b - 1] - at[1] - 1);
  // A hidden ESSID is written as its length of zero bytes.
  if (essid.find_first_not_of('\0') == std::string_view::npos) essid = {};
  row_.ssid.assign(essid);
  row_.ssid.push_back(' ');
  const std::optional<std::int32_t> dBm = signalOf(power);
  setNetworkValues(row_, mac, channel, dBm, kismetSecurity(after(4)));
  row_.position = usablePosition(latitude, longitude);
  setTimes(row_, localMoment(first, zone));
  groups_.add(row_, strengthOf(dBm), /*keepTexts=*/false);
  noteLastSeen(mac, localMoment(last, zone));
}

void AirodumpNetworks::noteLastSeen(std::uint64_t mac, std::int64_t seconds) {
  // In the order of the groups: both add a network at its first row.
  bool isNew = false;
  std::int64_t& last = lastSeen_.find(mac, &isNew);
  if (isNew || seconds > last) last = seconds;
}

void AirodumpNetworks::fill(std::size_t index,
                            AccessPointRecord& record) const {
  groups_.fill(index, record);
  record.lastSeenTime.reset();
  if (lastSeen_[index] != kNoTime) record.lastSeenTime = {lastSeen_[index]};
}

// ---------------------------------------------------------------------
// The log.

Status AirodumpLog::read(InputStream& stream, LocalTimeZone& zone,
                         std::int64_t firstLine) {
  JoinedRows rows(stream, firstLine, beginsLogRow, wholeLogRow);
  std::string_view row;
  while (rows.next(&row)) readRow(row, rows.line(), zone);
  group();
  return stream.status();
}

void AirodumpLog::readRow(std::string_view row, std::int64_t line,
                          LocalTimeZone& zone) {
  // The last eight fields, from the end, and the two times from the start;
  // the ESSID is what lies between.
  constexpr std::size_t kAfterEssid = 8;
  std::size_t ends[kAfterEssid];  // the comma before each, last field first
  std::size_t end = row.size();
  for (std::size_t k = 0; k < kAfterEssid; ++k) {
    const std::size_t comma =
        end == 0 ? std::string_view::npos : row.rfind(',', end - 1);
    if (comma == std::string_view::npos) {
      leftOut_.leaveOut(line, "too few fields");
      return;
    }
    ends[k] = comma;
    end = comma;
  }
  const std::size_t firstComma = row.find(',');
  const std::size_t secondComma = firstComma == std::string_view::npos
                                      ? firstComma
                                      : row.find(',', firstComma + 1);
  if (secondComma == std::string_view::npos || secondComma > ends[7]) {
    leftOut_.leaveOut(line, "too few fields");
    return;
  }
  // Field k from the end (0 the last).
  const auto fromEnd = [&](std::size_t k) {
    const std::size_t stop = k == 0 ? row.size() : ends[k - 1];
    return row.substr(ends[k] + 1, stop - ends[k] - 1);
  };
  const std::string_view type = fromEnd(0);
  const bool client = type == "Client";
  if (!client && type != "AP") {
    leftOut_.leaveOut(line, "the type is neither AP nor Client");
    return;
  }
  std::uint64_t mac = 0;
  if (!parseMacAddress(fromEnd(7), &mac)) {
    leftOut_.leaveOut(line, "the BSSID is not six octets");
    return;
  }
  Civil local, gps;
  if (!parseClock(row.substr(0, firstComma), &local) ||
      !parseClock(row.substr(firstComma + 1, secondComma - firstComma - 1),
                  &gps)) {
    leftOut_.leaveOut(line, "a time is not a date and time");
    return;
  }
  std::int32_t power = 0;
  double latitude = 0;
  double longitude = 0;
  double latitudeError = 0;
  double longitudeError = 0;
  if (!parseWhole(fromEnd(6), &power) ||
      !parseDegreesText(fromEnd(4), 90, &latitude) ||
      !parseDegreesText(fromEnd(3), 180, &longitude) ||
      (keepSightings_ && (!parseDecimal(fromEnd(2), &latitudeError) ||
                          !parseDecimal(fromEnd(1), &longitudeError)))) {
    leftOut_.leaveOut(line, "a number is not one");
    return;
  }
  // The GPS's own time where it had a fix, else the local clock.
  std::int64_t time = utcMoment(gps);
  if (time == kNoTime) time = localMoment(local, zone);
  const std::optional<Position> position = usablePosition(latitude, longitude);
  if (fixes_ != nullptr && position) {
    fixes_->take(DriveFix{*position, time == kNoTime
                                         ? std::nullopt
                                         : std::optional(UtcTime{time})});
  }
  if (client) {
    bool isNew = false;
    clients_.find(mac, &isNew);
    if (isNew) ++leftOut_.other.clients;
    return;
  }
  const std::optional<std::int32_t> dBm = signalOf(power);
  const std::string_view essid =
      row.substr(secondComma + 1, ends[7] - secondComma - 1);

  bool isNew = false;
  Network& network = networks_.find(mac, &isNew);
  if (isNew) network.index = static_cast<std::uint32_t>(networks_.size() - 1);
  if (!essid.empty() && network.ssid != essid) network.ssid.assign(essid);
  const std::int32_t strength = strengthOf(dBm);
  if (isNew || strength > network.strength) {
    network.strength = strength;
    network.security = logSecurity(fromEnd(5));
  }
  if (time != kNoTime) {
    if (network.first == kNoTime || time < network.first) network.first = time;
    if (network.last == kNoTime || time > network.last) network.last = time;
  }
  if (dBm && (!network.hasDbm || *dBm > network.dBm)) {
    network.dBm = *dBm;
    network.hasDbm = true;
  }
  if (position && (!network.hasPosition || strength > network.positionDbm)) {
    network.position = *position;
    network.positionDbm = strength;
    network.hasPosition = true;
  }
  if (keepSightings_) {
    Stored sighting;
    sighting.time = time;
    sighting.hasDbm = dBm.has_value();
    sighting.dBm = static_cast<std::int16_t>(dBm.value_or(0));
    if (position) {
      sighting.hasPosition = true;
      sighting.latitude = position->latitude;
      sighting.longitude = position->longitude;
      sighting.accuracy =
          static_cast<float>(std::max(latitudeError, longitudeError));
    }
    if (kept_.size() <= network.index) kept_.resize(network.index + 1);
    keep(kept_[network.index], sighting);
  }
}

void AirodumpLog::group() {
  // Each network's strongest row, strongest position and earliest time
  // stand in its state already: one record a network.
  for (std::size_t i = 0; i < networks_.size(); ++i) {
    Network& network = networks_[i];
    if (i < kept_.size()) flush(kept_[i]);
    row_.ssid.assign(network.ssid);
    row_.ssid.push_back(' ');
    setNetworkValues(row_, networks_.macOf(i), 0,
                     network.hasDbm ? std::optional<std::int32_t>(network.dBm)
                                    : std::nullopt,
                     network.security);
    row_.position.reset();
    if (network.hasPosition) row_.position = network.position;
    setTimes(row_, network.first);
    groups_.add(row_, network.strength, /*keepTexts=*/false);
  }
}

void AirodumpLog::keep(Sightings& network, const Stored& sighting) {
  // One a second, the strongest: a car waiting at a light must not
  // outweigh the drive.
  if (network.pending && network.held.time == sighting.time) {
    const bool stronger = sighting.hasDbm && (!network.held.hasDbm ||
                                              sighting.dBm > network.held.dBm);
    if (stronger) network.held = sighting;
    return;
  }
  flush(network);
  network.held = sighting;
  network.pending = true;
}

void AirodumpLog::flush(Sightings& network) {
  if (!network.pending) return;
  network.pending = false;
  const auto at = static_cast<std::uint32_t>(sightings_.size());
  sightings_.push_back(network.held);
  sightings_.back().next = kNone;
  if (network.tail != kNone) {
    sightings_[network.tail].next = at;
  } else {
    network.head = at;
  }
  network.tail = at;
}

void AirodumpLog::fill(std::size_t index, AccessPointRecord& record) const {
  groups_.fill(index, record);
  const Network& network = networks_[index];
  record.lastSeenTime.reset();
  if (network.last != kNoTime) record.lastSeenTime = {network.last};
}

bool AirodumpLog::complete(AccessPointRecord& record) const {
  if (!record.mac) return false;
  const Network* network = networks_.lookup(*record.mac);
  if (network == nullptr) return false;
  if (network->first != kNoTime) {
    setTimes(record, network->first);
    record.lastSeenTime = UtcTime{network->last};
  }
  if (network->hasDbm) {
    record.rssi = network->dBm;
    record.snr = std::max(0, network->dBm + 95);
  }
  if (network->hasPosition) record.position = network->position;
  return true;
}

void AirodumpLog::sightingsOf(std::uint64_t mac, SightingSink& sink) const {
  const Network* network = networks_.lookup(mac);
  if (network == nullptr) return;
  Sighting sighting;
  if (network->index >= kept_.size()) return;
  for (std::uint32_t i = kept_[network->index].head; i != kNone;
       i = sightings_[i].next) {
    const Stored& stored = sightings_[i];
    sighting.time.reset();
    if (stored.time != kNoTime) sighting.time = UtcTime{stored.time};
    sighting.dBm.reset();
    if (stored.hasDbm) sighting.dBm = stored.dBm;
    sighting.position.reset();
    sighting.accuracy.reset();
    if (stored.hasPosition) {
      sighting.position = Position{stored.latitude, stored.longitude};
      if (stored.accuracy > 0) sighting.accuracy = stored.accuracy;
    }
    sink.take(sighting);
  }
}

// ---------------------------------------------------------------------
// The sources.

namespace {

// The name of a file of a capture without the suffix of its kind
// ("drive-01" of "drive-01.log.csv"), or empty when its name is not that
// of such a file.
std::string captureStem(const std::string& path, AirodumpFile kind) {
  const std::string_view suffix = kind == AirodumpFile::kLog ? ".log.csv"
                                  : kind == AirodumpFile::kKismet
                                      ? ".kismet.csv"
                                      : ".csv";
  if (path.size() <= suffix.size() || !path.ends_with(suffix)) return {};
  const std::string stem = path.substr(0, path.size() - suffix.size());
  std::size_t digits = 0;
  while (digits < stem.size() && isDigit(stem[stem.size() - 1 - digits])) {
    ++digits;
  }
  if (digits < 2 || digits == stem.size() ||
      stem[stem.size() - 1 - digits] != '-') {
    return {};
  }
  return stem;
}

// The kind of the file at `path` by its header; kNone when it cannot be
// read or is none.
AirodumpFile peekKind(FileSystem& files, const std::string& path) {
  InputStream stream = InputStream::open(files, path);
  std::int64_t line = 1;
  return stream.opened() ? readAirodumpHeader(stream, &line)
                         : AirodumpFile::kNone;
}

// What the sources of one capture share: which named file has which role,
// and the log, read once by whichever source needs it first.
struct Capture {
  bool planned = false;
  std::string networksPath;  // the .csv, else the .kismet.csv; empty: none
  AirodumpFile networksKind = AirodumpFile::kNone;
  std::string logPath;  // empty: none

  bool logRead = false;
  Status logStatus;
  FileIdentity logIdentity;
  AirodumpLog log;

  void plan(FileSystem& files, const std::string& stem, const RunInputs& run) {
    if (planned) return;
    planned = true;
    const auto named = [&](const std::string& path, AirodumpFile kind) {
      return run.isNamed(path) && peekKind(files, path) == kind;
    };
    if (named(stem + ".csv", AirodumpFile::kNetworks)) {
      networksPath = stem + ".csv";
      networksKind = AirodumpFile::kNetworks;
    } else if (named(stem + ".kismet.csv", AirodumpFile::kKismet)) {
      networksPath = stem + ".kismet.csv";
      networksKind = AirodumpFile::kKismet;
    }
    if (named(stem + ".log.csv", AirodumpFile::kLog)) {
      logPath = stem + ".log.csv";
    }
  }

  // Reads the log, once: from `stream` after its header when given (the
  // log's own source, which opened it), else from its name.
  const Status& readLog(FileSystem& files, LocalTimeZone& zone,
                        bool keepSightings, DriveFixSink* fixes,
                        InputStream* stream = nullptr,
                        const FileIdentity* identity = nullptr,
                        std::int64_t firstLine = 2) {
    if (logRead) return logStatus;
    logRead = true;
    log.keepSightings(keepSightings);
    if (stream != nullptr) {
      logIdentity = *identity;
      log.handFixesTo(fixes);
      logStatus = log.read(*stream, zone, firstLine);
      log.handFixesTo(nullptr);
      return logStatus;
    }
    InputStream opened = InputStream::open(files, logPath, &logIdentity);
    if (!opened.opened()) return logStatus = opened.status();
    if (readAirodumpHeader(opened, &firstLine) != AirodumpFile::kLog) {
      return logStatus = opened.status().isOk()
                             ? Status::error(logPath, notASurveyFile())
                             : opened.status();
    }
    log.handFixesTo(fixes);
    logStatus = log.read(opened, zone, firstLine);
    log.handFixesTo(nullptr);
    return logStatus;
  }
};

// The records of a capture: the networks of its .csv or .kismet.csv,
// completed by its log where one was named with it, or the networks of a
// log named alone.
class AirodumpSource : public InputFileSource {
 public:
  AirodumpSource(FileSystem& files, std::string path, InputStream stream,
                 std::int64_t firstLine, const FileIdentity& identity,
                 AirodumpFile kind, LocalTimeZone zone,
                 std::shared_ptr<Capture> capture)
      : InputFileSource(files, std::move(path), identity),
        stream_(std::move(stream)),
        firstLine_(firstLine),
        kind_(kind),
        zone_(zone),
        capture_(std::move(capture)) {}

  Status count(std::int64_t* count) override {
    Status status;
    if (kind_ == AirodumpFile::kLog) {
      status =
          capture_->readLog(files_, zone_, sightingSink() != nullptr,
                            driveFixSink(), &stream_, &counted_, firstLine_);
      *count = static_cast<std::int64_t>(capture_->log.size());
    } else {
      status = networks_.read(stream_, kind_, zone_, firstLine_);
      *count = static_cast<std::int64_t>(networks_.size());
      if (status.isOk() && !capture_->logPath.empty()) {
        status = capture_->readLog(files_, zone_, sightingSink() != nullptr,
                                   driveFixSink());
      }
    }
    stream_ = InputStream::fromText("");  // closes the file
    return status;
  }

  Status reopen(FileIdentity* identity) override {
    InputStream again = InputStream::open(files_, path_, identity);
    if (!again.opened()) return again.status();
    reopenedSame(*identity);
    next_ = 0;
    ended_ = false;
    return Status::ok();
  }

  bool next(AccessPointRecord& record) override {
    if (!status_.isOk() || ended_) return false;
    const bool fromLog = kind_ == AirodumpFile::kLog;
    const std::size_t size = fromLog ? capture_->log.size() : networks_.size();
    if (next_ == size) {
      ended_ = true;
      status_ = checkUnchanged();
      return false;
    }
    const bool withLog = fromLog || !capture_->logPath.empty();
    if (fromLog) {
      capture_->log.fill(next_++, record);
    } else {
      networks_.fill(next_++, record);
      if (withLog) capture_->log.complete(record);
    }
    makeTexts(record);
    if (withLog && sightingSink() != nullptr && record.mac) {
      capture_->log.sightingsOf(*record.mac, *sightingSink());
    }
    return true;
  }

  std::int64_t unreadableCount() const override {
    return leftOut().unreadableCount;
  }
  const std::vector<UnreadableRow>& unreadable() const override {
    return leftOut().unreadable;
  }
  const OtherRows& otherRows() const override { return leftOut().other; }

 private:
  const AirodumpLeftOut& leftOut() const {
    return kind_ == AirodumpFile::kLog ? capture_->log.leftOut()
                                       : networks_.leftOut();
  }

  InputStream stream_;
  const std::int64_t firstLine_;
  const AirodumpFile kind_;
  LocalTimeZone zone_;
  std::shared_ptr<Capture> capture_;
  AirodumpNetworks networks_;
  std::size_t next_ = 0;
  bool ended_ = false;
};

// A file of a capture whose records another file of it gives: the log
// beside the networks (read here when it comes first, so its unreadable
// rows are its own), or the .kismet.csv beside the .csv (never read).
// It gives no record, but its file is guarded and checked as any input.
class CompanionSource : public InputFileSource {
 public:
  CompanionSource(FileSystem& files, std::string path, InputStream stream,
                  std::int64_t firstLine, const FileIdentity& identity,
                  LocalTimeZone zone, std::shared_ptr<Capture> capture)
      : InputFileSource(files, std::move(path), identity),
        stream_(std::move(stream)),
        firstLine_(firstLine),
        zone_(zone),
        capture_(std::move(capture)) {}

  Status count(std::int64_t* count) override {
    *count = 0;
    Status status;
    if (capture_ && path_ == capture_->logPath) {
      status =
          capture_->readLog(files_, zone_, sightingSink() != nullptr,
                            driveFixSink(), &stream_, &counted_, firstLine_);
      if (status.isOk() && !sameInputVersion(counted_, capture_->logIdentity)) {
        status = changed();
      }
    }
    stream_ = InputStream::fromText("");
    return status;
  }

  Status reopen(FileIdentity* identity) override {
    InputStream again = InputStream::open(files_, path_, identity);
    if (!again.opened()) return again.status();
    reopenedSame(*identity);
    ended_ = false;
    return Status::ok();
  }

  bool next(AccessPointRecord&) override {
    if (status_.isOk() && !ended_) {
      ended_ = true;
      status_ = checkUnchanged();
    }
    return false;
  }

  std::int64_t unreadableCount() const override {
    return isLog() ? capture_->log.leftOut().unreadableCount : 0;
  }
  const std::vector<UnreadableRow>& unreadable() const override {
    static const std::vector<UnreadableRow> kNone;
    return isLog() ? capture_->log.leftOut().unreadable : kNone;
  }

 private:
  bool isLog() const { return capture_ && path_ == capture_->logPath; }

  InputStream stream_;
  const std::int64_t firstLine_;
  LocalTimeZone zone_;
  std::shared_ptr<Capture> capture_;
  bool ended_ = false;
};

}  // namespace

Status openAirodump(OpenedInput& input, std::unique_ptr<RecordSource>* source) {
  InputStream stream = input.textStream();
  std::int64_t firstLine = 1;
  const AirodumpFile kind = readAirodumpHeader(stream, &firstLine);
  if (!stream.status().isOk()) return stream.status();
  if (kind == AirodumpFile::kNone) {
    // Not one of airodump-ng's after all: the later kinds look at it from
    // its start (a summary from quorvel.ini may begin so).
    std::unique_ptr<ReadableFile> again;
    FileIdentity identity;
    if (Status status =
            input.files.openForReading(input.path, &again, &identity);
        !status.isOk()) {
      return status;
    }
    char held[OpenedInput::kStoredSize];
    if (readUpTo(*again, held, input.stored.size()) != input.stored.size()) {
      return Status::error(input.path, notASurveyFile());
    }
    input.file = std::move(again);
    return openByLaterFormats(InputKind::kAirodump, input, source);
  }
  const LocalTimeZone zone =
      input.run != nullptr ? input.run->localZone() : LocalTimeZone();
  const std::string stem =
      input.run != nullptr ? captureStem(input.path, kind) : std::string();
  std::shared_ptr<Capture> capture;
  if (!stem.empty()) {
    capture = input.run->shared<Capture>("airodump-ng capture " + stem);
    capture->plan(input.files, stem, *input.run);
  }
  // Beside the file that gives the networks, the others give none.
  const bool companion = capture != nullptr && !capture->networksPath.empty() &&
                         input.path != capture->networksPath;
  if (companion) {
    *source = std::make_unique<CompanionSource>(input.files, input.path,
                                                std::move(stream), firstLine,
                                                input.identity, zone, capture);
    return Status::ok();
  }
  if (capture == nullptr || capture->networksPath.empty()) {
    // A log alone gives the networks itself.
    if (capture == nullptr) capture = std::make_shared<Capture>();
    capture->logPath = kind == AirodumpFile::kLog ? input.path : std::string();
  }
  *source = std::make_unique<AirodumpSource>(
      input.files, input.path, std::move(stream), firstLine, input.identity,
      kind, zone, capture);
  return Status::ok();
}

}  // namespace quorvel
