// The survey as a CSV table for spreadsheets and databases: one row per
// record of the page pass under a header line, RFC 4180 with CR LF line
// ends on every platform, UTF-8, the fields read as the maps read them.
// Rows are written as the pass goes, so memory does not grow with the
// survey.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "input/summary_reader.h"
#include "maps/map_writer.h"
#include "output/output_sink.h"
#include "platform/file_system.h"
#include "platform/status.h"

namespace quorvel {

// The header line, without its line end.
inline constexpr std::string_view kNetworkCsvHeader =
    "MAC,SSID,Maker,Type,Encrypted,FirstSeen,Latitude,Longitude,SNR,Flags,"
    "Channels,Security,LastSeen,Sightings,RSSI,PositionRule";

// Appends `text` as one field.  The text is taken as the maps take survey
// text: well-formed UTF-8 as it is, any other byte as its Windows-1252
// character (U+FFFD for the five it leaves undefined), and a NUL, which
// many CSV readers refuse, as U+FFFD.  A field that begins with "=", "+",
// "-", "@", a tab or a carriage return gets a leading "'", so that no
// spreadsheet runs it as a formula.  The field is quoted, with each quote
// doubled, when it holds a quote, a comma, a carriage return or a line
// feed.
void appendCsvText(std::string& out, std::string_view text);

// The calls the run makes: begin once, add for each record in file order,
// finish once.  After a failure every later call returns that failure and
// writes nothing more; the table is complete only when finish returns OK.
class NetworkCsvWriter : public OutputSink {
 public:
  NetworkCsvWriter(OutputFiles& files, std::string path);

  // Creates the file and writes the header line.
  Status begin();
  Status begin(const OutputHeading&) override { return begin(); }

  // One row: `maker` is the maker's name, empty when it is unknown;
  // `currentDate` the survey date the record was seen on.
  //  - MAC, SSID (without the record's trailing space), Maker and Type
  //    as text (appendCsvText);
  //  - Encrypted "yes" or "no" by the privacy bit of the flags;
  //  - FirstSeen "2004-06-13T17:05:01Z", empty without a valid date and
  //    time;
  //  - Latitude and Longitude in signed decimal degrees as the maps
  //    write them, both empty without a usable position;
  //  - SNR in decimal; Flags in four (or more) lower-case hex digits;
  //  - Channels as "1 6 11", empty when the mask names none.
  Status add(const AccessPointRecord& record, std::string_view maker,
             std::string_view currentDate);
  Status add(const OutputRow& row) override {
    return add(row.record, row.maker, row.date);
  }

  // Flushes and closes the file.
  Status finish() override;

  std::int64_t rowsWritten() const { return rows_; }

 private:
  Status settle(Status status);

  OutputFiles& files_;
  std::string path_;
  BufferedFile file_;
  enum class State { kNew, kBegun, kFinished };

  std::string row_;  // one row at a time, reused
  std::string mac_;
  State state_ = State::kNew;
  Status failure_;
  std::int64_t rows_ = 0;
};

}  // namespace quorvel
