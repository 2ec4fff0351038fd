// NetStumbler's native log (.ns1), versions 1 to 12, as a source of the
// same access point records as its text summary: one record per access
// point, in file order, its texts made from its values as for every input
// but the summary.  The log is read as it is walked, through a buffer of fixed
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

}  // namespace quorvel
