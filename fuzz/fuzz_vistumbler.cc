// The Vistumbler reader over arbitrary bytes, as a .vs1 and as the member
// of a .vsz: reading ends, no more networks are kept than the text has
// lines, every record's texts are each one line, and the sightings handed
// on in the page pass come from the rows the counting pass read.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "input/record_source.h"
#include "input/vistumbler_reader.h"
#include "memory_file_system.h"
#include "zip_text.h"

namespace {

class Count : public quorvel::SightingSink {
 public:
  void take(const quorvel::Sighting& s) override {
    if (!s.dBm) __builtin_trap();
    ++count;
  }
  // The reader hands each sighting on and groups none.
  void takeGrouped(const quorvel::SightingStats&) override { __builtin_trap(); }
  std::size_t count = 0;
};

void walk(const std::string& content, std::size_t lines) {
  quorvel::testing::MemoryFileSystem files;
  files.addFile("in", content);
  std::unique_ptr<quorvel::RecordSource> source;
  if (!quorvel::openRecordSource(files, "in", &source, true).isOk()) return;
  std::int64_t count = 0;
  if (!source->count(&count).isOk()) return;
  if (static_cast<std::size_t>(count) > lines) __builtin_trap();
  Count sink;
  source->handSightingsTo(&sink);
  quorvel::FileIdentity identity;
  if (!source->reopen(&identity).isOk()) return;
  quorvel::AccessPointRecord record;
  std::int64_t handed = 0;
  while (source->next(record)) {
    ++handed;
    for (const std::string* field :
         {&record.latitude, &record.longitude, &record.firstSeen,
          &record.snrText, &record.flagsText, &record.channelBits,
          &record.date}) {
      if (field->find('\n') != std::string::npos) __builtin_trap();
    }
    if (record.flagsText.size() != 4) __builtin_trap();
  }
  if (!source->status().isOk() || handed != count) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::size_t lines = 1;
  for (char c : text) lines += c == '\n';
  walk("# Vistumbler VS1\r\n" + text, lines + 1);
  walk(quorvel::testing::zipArchive({{"data.vs1", "# Vistumbler\n" + text}}),
       lines + 1);
  // The archive's own bytes, broken at will.
  if (size >= 4 && text.starts_with("PK\x03\x04")) walk(text, lines);
  return 0;
}
