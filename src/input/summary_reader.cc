#include "input/summary_reader.h"

#include "input/field_reader.h"

namespace quorvel {

bool isNativeSurveyLog(InputStream& stream) {
  if (stream.buffered().empty() && !stream.refill()) return false;
  return stream.buffered().substr(0, 4) == "NetS";
}

std::int64_t countDataLines(InputStream& stream) {
  std::int64_t count = 0;
  std::string line;
  while (!stream.atEnd() && !stream.failed()) {
    if (!readContentLine(stream, '#', line)) break;
    ++count;
  }
  return count;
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
  skipField(stream, '\n');

  record.snr = decimalValue(record.snrText);
  record.flags = decimalValue(record.flagsText);
  return LineKind::kData;
}

}  // namespace quorvel
