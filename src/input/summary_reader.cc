#include "input/summary_reader.h"

#include <algorithm>
#include <cstring>

#include "input/field_reader.h"

namespace quorvel {

bool isNativeSurveyLog(InputStream& stream) {
  if (stream.buffered().empty() && !stream.refill()) return false;
  return stream.buffered().substr(0, 4) == "NetS";
}

std::int64_t countDataLines(InputStream& stream) {
  // The lines that a search for content lines with "#" comments finds,
  // counted without holding any line: a line counts when it is not empty
  // and its first character is not "#".
  std::int64_t count = 0;
  bool atLineStart = true;
  for (;;) {
    std::string_view chunk = stream.buffered();
    if (chunk.empty()) {
      if (stream.failed() || !stream.refill()) return count;
      continue;
    }
    std::size_t i = 0;
    while (i < chunk.size()) {
      if (atLineStart) {
        if (chunk[i] == '\n') {
          ++i;
          continue;
        }
        if (chunk[i] != '#') ++count;
        atLineStart = false;
      }
      const void* end = std::memchr(chunk.data() + i, '\n', chunk.size() - i);
      if (end == nullptr) {
        i = chunk.size();
      } else {
        i = static_cast<std::size_t>(static_cast<const char*>(end) -
                                     chunk.data()) +
            1;
        atLineStart = true;
      }
    }
    stream.consume(chunk.size());
  }
}

LineKind readNextLine(InputStream& stream, std::string& currentDate,
                      AccessPointRecord& record) {
  if (stream.atEnd() || stream.failed()) return LineKind::kEnd;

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
    return LineKind::kHeader;
  }

  // The columns are taken by delimiter alone: a line that ends early runs
  // on into the next one, as the format's reading rules give.
  readFieldInto(stream, '\t', record.latitude);
  readFieldInto(stream, '\t', record.longitude);
  skipField(stream, ' ');
  readFieldInto(stream, ')', record.ssid);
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
  // The rest of the line, consumed as a skip would; the channel mask is
  // its first column.
  readFieldInto(stream, '\n', record.channelBits);
  record.channelBits.resize(
      std::min(record.channelBits.find('\t'), record.channelBits.size()));

  record.snr = decimalValue(record.snrText);
  record.flags = decimalValue(record.flagsText);
  return LineKind::kData;
}

}  // namespace quorvel
