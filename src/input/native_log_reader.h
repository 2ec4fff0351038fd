// NetStumbler's native log (.ns1), versions 1 to 12, as a source of the
// same access point records as its text summary: one record per access
// point, in file order, with the texts that the survey tool's text export
// would hold.  The log is read as it is walked, through a buffer of fixed
// size; its samples are stepped over, so memory does not grow with any
// count the file gives.  Bytes after the last access point are ignored.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "input/record_source.h"
#include "input/summary_reader.h"
#include "platform/file_system.h"
#include "platform/status.h"

namespace quorvel {

// True for the first bytes of a log, "NetS".
bool isNativeLogStart(std::string_view head);

// The log's row of the input table: its version is checked before its
// source is made.
Status openNativeLog(OpenedInput& input, std::unique_ptr<RecordSource>* source);

// OK for a version from 1 to 12; else the refusal that names it.
Status checkLogVersion(const std::string& path, std::uint32_t version);

// The record source of the log at `path`, whose first bytes, `head`, were
// already read from `file` (opened for the counting pass, with
// `identity`).  The caller has checked the version when `head` holds it.
std::unique_ptr<RecordSource> makeNativeLogSource(
    FileSystem& files, std::string path, std::unique_ptr<ReadableFile> file,
    std::string_view head, const FileIdentity& identity);

// The texts of a log's values as the text export writes them, exposed for
// the tests.
// A signed degree value as "N 40.1244705" / "W 75.1234567": the value
// rounded to 7 decimals, the letter from the rounded value's sign.
std::string degreesText(double value, char positive, char negative);
// A time in seconds since 1970 as its UTC date "YYYY-MM-DD" and time of
// day "HH:MM:SS (GMT)"; both empty outside 1970-01-01 to 9999-12-31.
void utcTexts(std::int64_t seconds, std::string& date, std::string& time);

}  // namespace quorvel
