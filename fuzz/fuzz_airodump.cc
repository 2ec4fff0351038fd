// airodump-ng's readers over arbitrary bytes: whichever file the header
// names, reading ends, no more networks are kept than the text has lines,
// at most the kept few unreadable rows are held, and every record's texts
// are each one line of the lengths they always have.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "input/airodump_reader.h"
#include "pages/access_point_row.h"
#include "record/record_texts.h"
#include "record/sighting_stats.h"

namespace {

class Counter : public quorvel::SightingSink {
 public:
  void take(const quorvel::Sighting&) override { ++count; }
  // The reader hands each sighting on and groups none.
  void takeGrouped(const quorvel::SightingStats&) override { __builtin_trap(); }
  std::size_t count = 0;
};

void check(quorvel::AccessPointRecord& record) {
  quorvel::makeTexts(record);
  for (const std::string* field :
       {&record.latitude, &record.longitude, &record.firstSeen, &record.snrText,
        &record.flagsText, &record.channelBits, &record.date}) {
    if (field->find('\n') != std::string::npos) __builtin_trap();
  }
  if ((!record.date.empty() && record.date.size() != 10) ||
      record.flagsText.size() != 4) {
    __builtin_trap();
  }
  (void)quorvel::signalIcon(record.snr, record.flags);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto lines =
      static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n') + 1);
  quorvel::InputStream stream = quorvel::InputStream::fromText(text);
  quorvel::LocalTimeZone zone = quorvel::LocalTimeZone::fixed(3600);
  std::int64_t line = 1;
  const quorvel::AirodumpFile kind = quorvel::readAirodumpHeader(stream, &line);
  quorvel::AccessPointRecord record;
  if (kind == quorvel::AirodumpFile::kLog) {
    quorvel::AirodumpLog log;
    log.keepSightings(true);
    (void)log.read(stream, zone, line);
    if (log.size() > lines ||
        log.leftOut().unreadable.size() > quorvel::kAirodumpKeptUnreadable) {
      __builtin_trap();
    }
    Counter sightings;
    for (std::size_t i = 0; i < log.size(); ++i) {
      log.fill(i, record);
      if (record.mac) log.sightingsOf(*record.mac, sightings);
      check(record);
    }
    if (sightings.count > lines) __builtin_trap();
  } else if (kind != quorvel::AirodumpFile::kNone) {
    quorvel::AirodumpNetworks networks;
    (void)networks.read(stream, kind, zone, line);
    if (networks.size() > lines || networks.leftOut().unreadable.size() >
                                       quorvel::kAirodumpKeptUnreadable) {
      __builtin_trap();
    }
    for (std::size_t i = 0; i < networks.size(); ++i) {
      networks.fill(i, record);
      check(record);
    }
  }
  return 0;
}
