#include "input/summary_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "input/field_reader.h"
#include "input/text.h"
#include "record/record_texts.h"

namespace quorvel {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Called when the SSID read stopped at a ")": if the stretch after it, up
// to the next tab or line feed (or the end of the input), holds another
// ")", the SSID runs on to the last one, which is consumed and not kept.
// The stretch is consumed as it is scanned, since a chunk edge inside it
// ends the buffered text; what lies beyond the last ")" is what the next
// step drops anyway, and the tab or line feed itself is left to that step.
void extendSsidToLastParenthesis(InputStream& stream, std::string& ssid) {
  const std::size_t firstCut = ssid.size();
  std::size_t lastCut = std::string::npos;
  ssid.push_back(')');
  for (;;) {
    std::string_view chunk = stream.buffered();
    if (chunk.empty()) {
      if (!stream.refill()) break;
      continue;
    }
    const std::size_t stop = chunk.find_first_of("\t\n");
    const std::string_view part = chunk.substr(0, stop);
    const std::size_t at = part.rfind(')');
    if (at != std::string_view::npos) lastCut = ssid.size() + at;
    ssid.append(part);
    stream.consume(part.size());
    if (stop != std::string_view::npos) break;
  }
  ssid.resize(lastCut == std::string::npos ? firstCut : lastCut);
}

// The channel mask of a text of at most 16 significant hexadecimal digits,
// spaces around allowed; 0 for any other text.
std::uint64_t channelMaskOf(std::string_view channelBits) {
  std::uint64_t mask = 0;
  int significant = 0;
  for (char c : trimmed(channelBits)) {
    const int value = hexDigit(c);
    if (value < 0) return 0;
    if (significant > 0 || value != 0) ++significant;
    if (significant > 16) return 0;
    mask = mask << 4 | static_cast<std::uint64_t>(value);
  }
  return mask;
}

// One to five digits, not all 0; else 0.
std::int32_t channelOf(std::string_view lastChannel) {
  const std::string_view channel = trimmed(lastChannel);
  if (channel.empty() || channel.size() > 5 ||
      channel.find_first_not_of("0123456789") != std::string_view::npos) {
    return 0;
  }
  return decimalValue(channel);
}

std::optional<Position> positionOf(const AccessPointRecord& record) {
  std::optional<double> latitude =
      signedDegrees(record.latHemisphere, record.latitude, 'N', 'S');
  if (!latitude) return std::nullopt;
  std::string_view longitude = trimmed(record.longitude);
  const std::size_t space = longitude.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  std::optional<double> east = signedDegrees(
      longitude.substr(0, space), longitude.substr(space + 1), 'E', 'W');
  if (!east) return std::nullopt;
  if (std::fabs(*latitude) > 90 || std::fabs(*east) > 180) return std::nullopt;
  if (*latitude == 0 && *east == 0) return std::nullopt;
  return Position{*latitude, *east};
}

}  // namespace

std::optional<double> signedDegrees(std::string_view hemisphere,
                                    std::string_view degrees, char positive,
                                    char negative) {
  hemisphere = trimmed(hemisphere);
  degrees = trimmed(degrees);
  if (hemisphere.size() != 1) return std::nullopt;
  const char letter = hemisphere[0] & ~0x20;  // upper case
  if (letter != positive && letter != negative) return std::nullopt;

  // Plain decimal only: from_chars alone would take a sign, "inf" or "nan".
  int digits = 0;
  int points = 0;
  int decimals = 0;
  std::uint64_t mantissa = 0;
  for (char c : degrees) {
    if (isDigit(c)) {
      ++digits;
      decimals += points;
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
    } else if (c == '.') {
      ++points;
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0 || points > 1) return std::nullopt;
  double value = 0;
  if (digits <= 15) {
    // Both exact in a double, so the one rounding of the division gives
    // the nearest double to the text, as from_chars would.
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3, 1e4,  1e5,
                                         1e6,  1e7,  1e8,  1e9, 1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15};
    value = static_cast<double>(mantissa) / kPowers[decimals];
  } else {
    const auto [end, error] =
        std::from_chars(degrees.data(), degrees.data() + degrees.size(), value,
                        std::chars_format::fixed);
    if (error != std::errc() || end != degrees.data() + degrees.size()) {
      return std::nullopt;
    }
  }
  return letter == negative ? -value : value;
}

void parseSummaryValues(AccessPointRecord& record) {
  std::uint64_t mac = 0;
  record.mac.reset();
  if (macFromOctets(record.macOctets.data(), &mac)) record.mac = mac;
  record.position = positionOf(record);
  record.channelMask = channelMaskOf(record.channelBits);
  record.channel = channelOf(record.lastChannel);
  record.snr = decimalValue(record.snrText);
  record.flags = static_cast<std::int32_t>(hexValue(record.flagsText));
  record.security = securityOfFlags(record.flags);
  record.adHoc = !record.networkType.empty() && record.networkType[0] == 'a';
  record.surveyDay = summaryDayOf(record.date);
  record.firstSeenTime = summaryTimeOn(record.surveyDay, record.firstSeen);
}

void ContentLineCounter::take(std::string_view text) {
  // A line counts when it is not empty and its first character is not
  // "#"; only the first character of each line is looked at.
  std::size_t i = 0;
  while (i < text.size()) {
    if (atLineStart_) {
      if (text[i] == '\n') {
        ++i;
        continue;
      }
      if (text[i] != '#') ++count_;
      atLineStart_ = false;
    }
    const void* end = std::memchr(text.data() + i, '\n', text.size() - i);
    if (end == nullptr) return;
    i = static_cast<std::size_t>(static_cast<const char*>(end) - text.data()) +
        1;
    atLineStart_ = true;
  }
}

std::int64_t countDataLines(InputStream& stream) {
  // The lines that a search for content lines with "#" comments finds,
  // counted without holding any line.
  ContentLineCounter counter;
  for (;;) {
    std::string_view chunk = stream.buffered();
    if (chunk.empty()) {
      if (stream.failed() || !stream.refill()) return counter.count();
      continue;
    }
    counter.take(chunk);
    stream.consume(chunk.size());
  }
}

std::optional<std::int32_t> summaryDbm(std::string_view level) {
  level = trimmed(level);
  if (level.empty() || level.size() > 6) return std::nullopt;
  std::int32_t value = 0;
  const auto [end, error] =
      std::from_chars(level.data(), level.data() + level.size(), value);
  if (error != std::errc() || end != level.data() + level.size()) {
    return std::nullopt;
  }
  return value > 0 ? value - 149 : value;
}

LineKind readNextLine(InputStream& stream, std::string& currentDate,
                      AccessPointRecord& record, Sighting* sighting) {
  if (stream.atEnd() || stream.failed()) return LineKind::kEnd;
  // Its columns may run on over several lines: the stream bounds the
  // record as it bounds a line.
  stream.beginRecord();

  // Whatever follows the last line break without a space in it yields
  // nothing.
  readFieldInto(stream, ' ', record.latHemisphere);
  if (stream.atEnd()) return LineKind::kEnd;

  if (!record.latHemisphere.empty() && record.latHemisphere.front() == '#') {
    std::string secondWord = readField(stream, ' ');
    if (secondWord.size() >= 2 && secondWord[1] == 'D') {
      readFieldInto(stream, '\n', currentDate);
    } else {
      skipField(stream, '\n');
    }
    return stream.status().isOk() ? LineKind::kHeader : LineKind::kEnd;
  }

  // The columns are taken by delimiter alone: a line that ends early runs
  // on into the next one, as the format's reading rules give.
  readFieldInto(stream, '\t', record.latitude);
  readFieldInto(stream, '\t', record.longitude);
  skipField(stream, ' ');
  readFieldInto(stream, ')', record.ssid);
  // Neither mark means the read stopped at a ")".
  if (!stream.atEnd() && !stream.failed()) {
    extendSsidToLastParenthesis(stream, record.ssid);
  }
  skipField(stream, '\t');
  readFieldInto(stream, '\t', record.networkType);
  skipField(stream, ' ');
  for (int i = 0; i < 5; ++i) readFieldInto(stream, ':', record.macOctets[i]);
  readFieldInto(stream, ' ', record.macOctets[5]);
  skipField(stream, '\t');
  readFieldInto(stream, '\t', record.firstSeen);
  skipField(stream, ' ');
  readFieldInto(stream, ' ', record.snrText);
  std::string levels;  // "Sig Noise ]", with `sighting`
  if (sighting != nullptr) {
    readFieldInto(stream, '\t', levels);
  } else {
    skipField(stream, '\t');
  }
  skipField(stream, '\t');
  readFieldInto(stream, '\t', record.flagsText);
  // The rest of the line, consumed as a skip would; the channel mask and
  // the three numbers after it are its first columns.
  readFieldInto(stream, '\n', record.channelBits);
  std::string_view rest = record.channelBits;
  const std::size_t maskEnd = std::min(rest.find('\t'), rest.size());
  rest.remove_prefix(std::min(maskEnd + 1, rest.size()));
  // The beacon interval and data rate, which no output shows, then the
  // channel the access point was last heard on.
  for (int skipped = 0; skipped < 2; ++skipped) {
    rest.remove_prefix(
        std::min(std::min(rest.find('\t'), rest.size()) + 1, rest.size()));
  }
  record.lastChannel.assign(
      rest.substr(0, std::min(rest.find('\t'), rest.size())));
  record.channelBits.resize(maskEnd);

  // A record cut short by a failed read is not handed on.
  if (!stream.status().isOk()) return LineKind::kEnd;
  record.date = currentDate;
  parseSummaryValues(record);
  // A summary has no frequency, signal or noise of its own.
  record.frequency = 0;
  record.rssi.reset();
  record.noise.reset();
  record.lastSeenTime.reset();
  if (sighting != nullptr) {
    std::string_view rest = trimmed(levels);
    const std::size_t space = std::min(rest.find(' '), rest.size());
    *sighting = Sighting();
    sighting->time = record.firstSeenTime;
    sighting->position = record.position;
    sighting->dBm = summaryDbm(rest.substr(0, space));
    rest = trimmed(rest.substr(space));
    sighting->noise =
        summaryDbm(rest.substr(0, std::min(rest.find(' '), rest.size())));
  }
  return LineKind::kData;
}

}  // namespace quorvel
