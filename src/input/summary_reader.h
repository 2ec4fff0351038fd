// The survey summary: header lines that begin with "#" (one kind carries
// the survey date) and one tab-separated data line per access point.  The
// file is read twice: countDataLines counts the data lines, then
// readNextLine walks it a line at a time for the pages.  Records are not
// stored; each one is read, written and replaced by the next.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "input/input_stream.h"

namespace quorvel {

// The fields of one access point: of a data line, as texts exactly as they
// stand in the file, plus the two numbers taken from them.  Every record
// source gives these texts as the text summary would hold them.
struct AccessPointRecord {
  std::string latHemisphere;             // first word of the line, e.g. "N"
  std::string latitude;                  // rest of the first column
  std::string longitude;                 // second column, letter included
  std::string ssid;                      // network name and its trailing space
  std::string networkType;               // "BSS", "ad-hoc", ...
  std::array<std::string, 6> macOctets;  // the address cut at each ":"
  std::string firstSeen;                 // time text, whole
  std::string snrText;                   // first number inside "[ ]"
  std::string flagsText;                 // ninth column, e.g. "0011"
  std::string channelBits;               // tenth column, e.g. "00000040"
  std::string beaconInterval;            // eleventh column, in ms: "100"
  std::string dataRate;                  // twelfth, in 100 kbit/s: "110"
  std::string lastChannel;               // thirteenth column, e.g. "6"
  std::int32_t snr = 0;                  // decimalValue(snrText)
  std::int32_t flags = 0;                // hexValue(flagsText): capability bits
  // Only a WiGLE file has these: the frequency in MHz (0 when unknown) and
  // the signal in dBm, which the maps show where there is one.
  std::int32_t frequency = 0;
  std::optional<std::int32_t> rssi;
};

// Counts the lines that are neither empty nor begin with "#" in a text
// handed on in pieces of any size: the counting pass's rule, which the
// page pass applies again to the text it consumed.
class ContentLineCounter : public ConsumedText {
 public:
  void take(std::string_view text) override;
  std::int64_t count() const { return count_; }

 private:
  std::int64_t count_ = 0;
  bool atLineStart_ = true;
};

// The number of lines that are neither empty nor begin with "#".
std::int64_t countDataLines(InputStream& stream);

enum class LineKind { kHeader, kData, kEnd };

// One step of the page pass.  A header line may replace `currentDate` (the
// date header is the one whose second word has "D" as its second
// character); a data line fills `record`.  kEnd when the file is done, or
// when a read failed (then no partial record is handed on).
LineKind readNextLine(InputStream& stream, std::string& currentDate,
                      AccessPointRecord& record);

}  // namespace quorvel
