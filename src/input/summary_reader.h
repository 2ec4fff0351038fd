// The survey summary: header lines that begin with "#" (one kind carries
// the survey date) and one tab-separated data line per access point.  The
// file is read twice: countDataLines counts the data lines, then
// readNextLine walks it a line at a time for the pages.  Records are not
// stored; each one is read, written and replaced by the next.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "input/input_stream.h"
#include "record/access_point_record.h"

namespace quorvel {

// Sets the values of a record whose texts are a summary's own, by the
// summary's rules: the address from six octets of two hexadecimal digits,
// the position from the hemisphere letters and unsigned degrees (none for
// anything else, beyond 90 or 180 degrees, or 0 and 0, the survey tool's
// "no fix"), the channel mask from at most 64 bits of hexadecimal, the
// channel number from one to five digits not all 0, the SNR and flags by
// decimalValue and hexValue, ad-hoc for a type that begins with "a", and
// the times from the date and first-seen texts.  The values no text holds
// (frequency, signal, noise, last seen) are left as they are.
void parseSummaryValues(AccessPointRecord& record);

// Degrees from a hemisphere letter (`positive` or `negative`, either case)
// and unsigned decimal degrees ("40.1234567"; spaces around either are
// allowed).  Nothing for any other letter, a sign, an exponent or anything
// but digits and one decimal point.  The range is not checked here.
std::optional<double> signedDegrees(std::string_view hemisphere,
                                    std::string_view degrees, char positive,
                                    char negative);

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
// character); a data line fills `record`, its date from `currentDate`.  kEnd
// when the file is done, or when a read failed (then no partial record is
// handed on).  With `sighting`, a data line's row is also read as one:
// its first-seen time, its position, and its signal and noise from the
// Sig and Noise of its "[ SNR Sig Noise ]" (see summaryDbm).
LineKind readNextLine(InputStream& stream, std::string& currentDate,
                      AccessPointRecord& record, Sighting* sighting = nullptr);

// A level of a summary's "[ SNR Sig Noise ]" in dBm: the survey tool
// writes dBm + 149, so a value above 0 is that less 149, and one of 0 or
// below is dBm already.  Nothing for a text that is no whole number.
std::optional<std::int32_t> summaryDbm(std::string_view level);

}  // namespace quorvel
