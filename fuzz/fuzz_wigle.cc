// The WiGLE reader over arbitrary bytes: reading ends, every network it
// keeps gives a record whose texts are each one line, and no more networks
// are kept than the text has lines; read with a sink (inputs of an odd
// size), every network hands on the stats of at least one row, whose
// estimate is a position.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "input/wigle_reader.h"
#include "pages/access_point_row.h"
#include "record/sighting_stats.h"

namespace {

class Grouped : public quorvel::SightingSink {
 public:
  void take(const quorvel::Sighting&) override { __builtin_trap(); }
  void takeGrouped(const quorvel::SightingStats& stats) override {
    if (stats.count() < 1 || stats.positionedCount() > stats.count()) {
      __builtin_trap();
    }
    if (const auto at = stats.estimate();
        at && (!(at->latitude >= -90 && at->latitude <= 90) ||
               !(at->longitude >= -180 && at->longitude <= 180))) {
      __builtin_trap();
    }
    ++taken;
  }
  std::size_t taken = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  quorvel::InputStream stream = quorvel::InputStream::fromText(text);
  quorvel::WigleSurvey survey;
  Grouped grouped;
  Grouped* const sink = size % 2 == 1 ? &grouped : nullptr;
  if (survey.readHeader(stream, "fuzz.csv").isOk()) {
    (void)survey.readRows(stream, sink);
  }
  const auto lines =
      static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n') + 1);
  if (survey.networkCount() > lines) __builtin_trap();
  if (survey.unreadable().size() > quorvel::WigleSurvey::kKeptUnreadable) {
    __builtin_trap();
  }
  quorvel::AccessPointRecord record;
  for (std::size_t i = 0; i < survey.networkCount(); ++i) {
    const std::size_t before = grouped.taken;
    survey.fillRecord(i, record, sink);
    if (sink != nullptr && grouped.taken != before + 1) __builtin_trap();
    const std::string& date = record.date;
    for (const std::string* field :
         {&record.latitude, &record.longitude, &record.firstSeen,
          &record.snrText, &record.flagsText, &record.channelBits,
          &record.date}) {
      if (field->find('\n') != std::string::npos) __builtin_trap();
    }
    // A network seen only at times that are not real has none.
    if ((!date.empty() && date.size() != 10) || record.flagsText.size() != 4) {
      __builtin_trap();
    }
    (void)quorvel::signalIcon(record.snr, record.flags);
  }
  return 0;
}
