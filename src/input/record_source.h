// The access point records of one input file, walked twice by the run: a
// counting pass that sizes the page sequence, then a page pass that hands
// on the records in file order with the survey date of each.  The text
// summary and the survey tool's native log are two sources of the same
// records; nothing after the source knows which file a record came from.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "input/summary_reader.h"
#include "platform/file_system.h"
#include "platform/status.h"

namespace quorvel {

// A row of an input that was left out as unreadable, by the line it starts
// on (line 1 is the first).
struct UnreadableRow {
  std::int64_t line = 0;
  std::string reason;
};

class RecordSource {
 public:
  virtual ~RecordSource() = default;

  // The counting pass, by the source's own rule (the summary counts its
  // content lines, the log its access points).  A failure is a read error
  // or a bad file, found before any page is written.
  virtual Status count(std::int64_t* count) = 0;

  // Opens the input again for the page pass; a failure means it could not
  // be opened.  `identity` receives what was opened, which the run guards
  // against its outputs.  When the file is not the one counted, status()
  // says so from here on and next() gives nothing.  Called again after a
  // walk, it starts the records over (the run walks twice when it must
  // know what its rules leave out before the pages).
  virtual Status reopen(FileIdentity* identity) = 0;

  // The next record of the page pass and the survey date that goes with
  // it (`date` is left as it is when the date did not change).  False at
  // the end of the records, or when the pass failed: then status() says
  // why, and no partial record is handed on.  A file that changed since
  // the counting pass, or that would give more than was counted, fails.
  virtual bool next(AccessPointRecord& record, std::string& date) = 0;

  // OK, or why the page pass ended early.
  virtual const Status& status() const = 0;

  // After the counting pass: how many rows were left out as unreadable,
  // and the first few of them.  A source whose every row is a record has
  // none.
  virtual std::int64_t unreadableCount() const { return 0; }
  virtual const std::vector<UnreadableRow>& unreadable() const {
    static const std::vector<UnreadableRow> kNone;
    return kNone;
  }
};

// What an input was found to be by its content.
enum class InputKind { kSummary, kNativeLog, kWigle };

// The kinds among `kinds` in words, each once, in the order first met:
// "a NetStumbler text summary", "a NetStumbler log", "a WiGLE CSV file",
// or two or three of them joined ("a NetStumbler log and a WiGLE CSV
// file"); the summary's words when there is none.
std::string inputKindsInWords(const std::vector<InputKind>& kinds);

// Opens the input at `path` for its counting pass and picks its source by
// its first bytes as stored: "NetS" is the native log, "Wigl" a WiGLE CSV
// file, anything else a text summary; `kind`, when given, says which.  A
// failure means the input cannot be converted at all (it cannot be opened,
// it is a log of a version no reader knows, or a WiGLE file without a
// column it needs).
Status openRecordSource(FileSystem& files, const std::string& path,
                        std::unique_ptr<RecordSource>* source,
                        InputKind* kind = nullptr);

// What tells one version of an input from another between the passes:
// the same file, of the same size and modification time.
bool sameInputVersion(const FileIdentity& counted, const FileIdentity& now);

// The failure of an input that is not the version the counting pass saw.
Status inputChanged(const std::string& path);

// OK when `path` still reaches the version `counted`; else inputChanged,
// or why its identity could not be taken.
Status checkInputUnchanged(FileSystem& files, const std::string& path,
                           const FileIdentity& counted);

}  // namespace quorvel
