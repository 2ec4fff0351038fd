// The summary reader's counting pass and page pass over arbitrary bytes,
// with the icons chosen for every record (and its sighting read): both
// passes end, and every step of the page pass consumes input.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "input/summary_reader.h"
#include "pages/access_point_row.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  quorvel::InputStream counting = quorvel::InputStream::fromText(text);
  // The count and the page pass may disagree (the reading rules let an
  // empty line turn a header into a record); only their safety is checked.
  (void)quorvel::countDataLines(counting);

  quorvel::InputStream stream = quorvel::InputStream::fromText(text);
  std::string currentDate;
  quorvel::AccessPointRecord record;
  // Inputs of an odd size are read with their rows' sightings too.
  quorvel::Sighting sighting;
  quorvel::Sighting* const sightings = size % 2 == 1 ? &sighting : nullptr;
  std::int64_t steps = 0;
  for (;;) {
    quorvel::LineKind kind =
        quorvel::readNextLine(stream, currentDate, record, sightings);
    if (kind == quorvel::LineKind::kEnd) break;
    // Every step consumes at least one character.
    if (++steps > static_cast<std::int64_t>(size) + 1) __builtin_trap();
    (void)quorvel::signalIcon(record.snr, record.flags);
    (void)quorvel::typeIcon(record.networkType);
  }
  return 0;
}
