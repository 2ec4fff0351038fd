#include "input/summary_reader.h"

#include <algorithm>
#include <cstring>

#include "input/field_reader.h"

namespace quorvel {
namespace {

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

}  // namespace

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

LineKind readNextLine(InputStream& stream, std::string& currentDate,
                      AccessPointRecord& record) {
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
  skipField(stream, '\t');
  skipField(stream, '\t');
  readFieldInto(stream, '\t', record.flagsText);
  // The rest of the line, consumed as a skip would; the channel mask and
  // the three numbers after it are its first columns.
  readFieldInto(stream, '\n', record.channelBits);
  std::string_view rest = record.channelBits;
  const std::size_t maskEnd = std::min(rest.find('\t'), rest.size());
  rest.remove_prefix(std::min(maskEnd + 1, rest.size()));
  for (std::string* column :
       {&record.beaconInterval, &record.dataRate, &record.lastChannel}) {
    const std::size_t end = std::min(rest.find('\t'), rest.size());
    column->assign(rest.substr(0, end));
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  record.channelBits.resize(maskEnd);

  // A record cut short by a failed read is not handed on.
  if (!stream.status().isOk()) return LineKind::kEnd;
  record.snr = decimalValue(record.snrText);
  record.flags = static_cast<std::int32_t>(hexValue(record.flagsText));
  record.frequency = 0;
  record.rssi.reset();
  return LineKind::kData;
}

}  // namespace quorvel
