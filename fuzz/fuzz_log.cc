// The native log reader over arbitrary bytes after the "NetS" mark, read
// in pieces of a size the input picks: both passes end, a log that the
// counting pass took gives exactly its count of records in the page pass,
// and every record holds texts of the export's shapes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "input/record_source.h"
#include "memory_file_system.h"

namespace {

bool isHexPair(const std::string& octet) {
  return octet.size() == 2 &&
         octet.find_first_not_of("0123456789abcdef") == std::string::npos;
}

void check(const quorvel::AccessPointRecord& r, const std::string& date) {
  if (r.latHemisphere != "N" && r.latHemisphere != "S") __builtin_trap();
  if (r.longitude.rfind("E ", 0) != 0 && r.longitude.rfind("W ", 0) != 0) {
    __builtin_trap();
  }
  for (const std::string& octet : r.macOctets) {
    if (!isHexPair(octet)) __builtin_trap();
  }
  if (r.ssid.empty() || r.ssid.back() != ' ') __builtin_trap();
  if (r.networkType != "BSS" && r.networkType != "ad-hoc") __builtin_trap();
  if (r.flagsText.size() != 4 || r.flags < 0 || r.flags > 0xFFFF) {
    __builtin_trap();
  }
  if (r.channelBits.size() != 8 && r.channelBits.size() != 16) {
    __builtin_trap();
  }
  // A date and a time of day, or neither.
  if (date.empty() != r.firstSeen.empty()) __builtin_trap();
  if (!date.empty() && (date.size() != 10 || r.firstSeen.size() != 14)) {
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  quorvel::testing::MemoryFileSystem files;
  files.setReadChunk(1 + size % 61 * 1087);
  files.addFile("in.ns1", "NetS" + std::string(input));

  std::unique_ptr<quorvel::RecordSource> source;
  if (!quorvel::openRecordSource(files, "in.ns1", &source).isOk()) return 0;
  std::int64_t count = 0;
  if (!source->count(&count).isOk()) return 0;
  quorvel::FileIdentity identity;
  if (!source->reopen(&identity).isOk()) __builtin_trap();
  quorvel::AccessPointRecord record;
  std::int64_t records = 0;
  while (source->next(record)) {
    check(record, record.date);
    ++records;
  }
  // The file did not change: the page pass fails nowhere.
  if (!source->status().isOk() || records != count) __builtin_trap();
  return 0;
}
