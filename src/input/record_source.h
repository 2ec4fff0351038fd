// The access point records of one input file, walked twice by the run: a
// counting pass that sizes the page sequence, then a page pass that hands
// on the records in file order with the survey date of each.  The text
// summary and the survey tool's native log are two sources of the same
// records; nothing after the source knows which file a record came from.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "input/input_stream.h"
#include "input/summary_reader.h"
#include "platform/file_system.h"
#include "platform/local_time.h"
#include "platform/status.h"
#include "record/access_point_record.h"
#include "record/drive_track.h"

namespace quorvel {

// A row of an input that was left out as unreadable, by the line it starts
// on (line 1 is the first).
struct UnreadableRow {
  std::int64_t line = 0;
  std::string reason;
};

// What an input held besides Wi-Fi networks, left out and counted for the
// run's one message ("120 clients and 8 rows of other radios (Bluetooth)
// of drive.kismet were left out").
struct OtherRows {
  std::int64_t clients = 0;      // stations of a network, not networks
  std::int64_t otherRadios = 0;  // rows of other radios
  // The other radios, each named once in the order first seen
  // ("Bluetooth", "cell").
  std::vector<std::string> radios;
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

  // The next record of the page pass, the survey date it was seen on
  // among its texts.  False at the end of the records, or when the pass
  // failed: then status() says why, and no partial record is handed on.  A
  // file that changed since the counting pass, or that would give more
  // than was counted, fails.  Before it returns a record, the sightings of
  // its network that the input holds go to the sink set by
  // handSightingsTo, where there is one.
  virtual bool next(AccessPointRecord& record) = 0;

  // Where next() hands on the sightings of each record; none by default,
  // and then a source keeps none.  Set before the counting pass: a source
  // that groups its rows into networks as it counts them (a WiGLE file)
  // keeps their sightings only when there is a sink by then.
  void handSightingsTo(SightingSink* sink) { sightings_ = sink; }

  // Where the counting pass hands every GPS fix the input holds, in drive
  // order (a summary holds none); none by default.  Set before count().
  void handDriveFixesTo(DriveFixSink* sink) { fixes_ = sink; }

  // OK, or why the page pass ended early.
  virtual const Status& status() const = 0;

  // After the counting pass: how many rows were left out as unreadable,
  // and the first few of them.  A source whose every row is a record has
  // none.
  virtual std::int64_t unreadableCount() const { return 0; }
  // After the counting pass: the rows or devices left out as not Wi-Fi
  // networks (clients of a network, other radios).
  virtual const OtherRows& otherRows() const {
    static const OtherRows kNone;
    return kNone;
  }
  virtual const std::vector<UnreadableRow>& unreadable() const {
    static const std::vector<UnreadableRow> kNone;
    return kNone;
  }
  // After the counting pass: what the console should say of how the input
  // is read (a database read from a copy), a line each.
  virtual const std::vector<std::string>& notices() const {
    static const std::vector<std::string> kNone;
    return kNone;
  }

 protected:
  // The sink of the sightings, or null.
  SightingSink* sightingSink() const { return sightings_; }
  // The sink of the drive's fixes, or null.
  DriveFixSink* driveFixSink() const { return fixes_; }

 private:
  SightingSink* sightings_ = nullptr;
  DriveFixSink* fixes_ = nullptr;
};

// What tells one version of an input from another between the passes:
// the same file, of the same size and modification time.  Unlike
// FileIdentity::sameVersionAs, the status change time does not count: it
// moves with a change of rights or links too, which leaves the records as
// they were and must not fail a run; the manufacturer table, which is read
// again on a change rather than failing, counts it.
bool sameInputVersion(const FileIdentity& counted, const FileIdentity& now);

// The failure of an input that is not the version the counting pass saw.
Status inputChanged(const std::string& path);

// OK when `path` still reaches the version `counted`; else inputChanged,
// or why its identity could not be taken.
Status checkInputUnchanged(FileSystem& files, const std::string& path,
                           const FileIdentity& counted);

// What every source of one input file shares: its name, the identity of
// the version its counting pass read, the check that the page pass reads
// that same version, and the page pass's status.
class InputFileSource : public RecordSource {
 public:
  const Status& status() const override { return status_; }

 protected:
  InputFileSource(FileSystem& files, std::string path,
                  const FileIdentity& counted)
      : files_(files), path_(std::move(path)), counted_(counted) {}

  // For reopen: whether `now`, what was opened again, is the version
  // counted; when it is not, status() says so from here on.
  bool reopenedSame(const FileIdentity& now) {
    if (sameInputVersion(counted_, now)) return true;
    status_ = changed();
    return false;
  }
  // At the end of the page pass: OK when the name still reaches the
  // version counted.
  Status checkUnchanged() const {
    return checkInputUnchanged(files_, path_, counted_);
  }
  Status changed() const { return inputChanged(path_); }

  FileSystem& files_;
  const std::string path_;
  const FileIdentity counted_;
  Status status_;
};

// What an input was found to be by its content.
enum class InputKind {
  kSummary,
  kNativeLog,
  kWigle,
  kAirodump,
  kVistumbler,
  kKismet,
  kWigleApp
};

// What the inputs of one run share: the zone of the local times that
// inputs write without one, the names of every file named together (files
// that belong together, as the files of one airodump-ng capture, are read
// as one input), and what the sources of such files keep for each other.
class RunInputs {
 public:
  RunInputs() = default;
  RunInputs(std::optional<std::int32_t> utcOffsetMinutes,
            std::vector<std::string> named)
      : utcOffsetMinutes_(utcOffsetMinutes), named_(std::move(named)) {}

  // The zone of local times: the offset given, else the machine's.
  LocalTimeZone localZone() const {
    return utcOffsetMinutes_ ? LocalTimeZone::fixed(*utcOffsetMinutes_ * 60)
                             : LocalTimeZone();
  }
  bool isNamed(const std::string& path) const {
    for (const std::string& name : named_) {
      if (name == path) return true;
    }
    return false;
  }

  // The state that the sources of `key` share, made the first time.
  template <class T>
  std::shared_ptr<T> shared(const std::string& key) {
    std::shared_ptr<void>& held = shared_[key];
    if (!held) held = std::make_shared<T>();
    return std::static_pointer_cast<T>(held);
  }

 private:
  std::optional<std::int32_t> utcOffsetMinutes_;
  std::vector<std::string> named_;
  std::map<std::string, std::shared_ptr<void>> shared_;
};

// An input file just opened for its counting pass.
struct OpenedInput {
  FileSystem& files;
  const std::string& path;
  std::unique_ptr<ReadableFile> file;
  FileIdentity identity;
  // Its first bytes as stored, already read from `file`: kStoredSize of
  // them (fewer in a shorter file, or when a read failed: the reader reads
  // again, and reports the failure).
  static constexpr std::size_t kStoredSize = InputStream::kStoredStartLimit;
  std::string_view stored;
  // The first kHeadSize characters of its text, after a byte order mark
  // (UTF-8 or UTF-16): what the kinds are recognised by.
  static constexpr std::size_t kHeadSize = 4;
  std::string_view head;
  // Named on the command line, so it must say what it is.
  bool named = false;
  // The run's inputs together; none for a file opened alone.
  RunInputs* run = nullptr;
  // The kind whose reader took it, set as it is handed on.
  InputKind kind = InputKind::kSummary;

  // The text of the file from its first byte, as the readers of text read
  // it (the mark dropped, UTF-16 as UTF-8).
  InputStream textStream() {
    return InputStream(std::move(file), path, stored);
  }
};

// One kind of input: how its files are recognised by their first bytes,
// and how its source is made from one of them.  A failure of `open` means
// the input cannot be converted at all; an `open` that finds the file is
// not of its kind after all (a database of another program) makes no
// source, and the next row that recognises it is tried.
struct InputFormat {
  InputKind kind;
  // What the kind is called where a file is none of the kinds ("a WiGLE
  // CSV file").
  std::string_view name;
  // What the pages' footer says the survey data came from: "a WiGLE CSV
  // file".  The log converts as its text export would, so it is the
  // summary's.
  std::string_view words;
  bool (*recognises)(std::string_view head);
  Status (*open)(OpenedInput& input, std::unique_ptr<RecordSource>* source);
};

// The kinds of input, in the order they are tried; the last recognises
// every file.
std::span<const InputFormat> inputFormats();

// The words of the kinds among `kinds`, each once, in the order first
// met, joined ("a NetStumbler text summary and a WiGLE CSV file"); the
// summary's words when there is none.
std::string inputKindsInWords(const std::vector<InputKind>& kinds);

// The reason a file named on the command line is refused when it is none
// of the kinds: "not a survey file: it is none of " and their names.
std::string notASurveyFile();

// For a reader whose row recognised a file that, looked at closer, is not
// its own: opens `input` by the first later row of inputFormats() that
// recognises its first bytes.  `input.file` must give the file's bytes
// after `input.head` again.
Status openByLaterFormats(InputKind kind, OpenedInput& input,
                          std::unique_ptr<RecordSource>* source);

// Opens the input at `path` for its counting pass and picks its source by
// the first row of inputFormats() that recognises its first bytes: "NetS"
// is the native log, "Wigl" a WiGLE CSV file, an airodump-ng header one
// of airodump-ng's CSV files, anything else a text summary, which must
// have a "# $Creator:" or "# $Format:" line before its first data line
// when it was `named` on the command line.  A failure means the input
// cannot be converted at all (it cannot be opened, it is a log of a
// version no reader knows, a WiGLE file without a column it needs, or a
// named file that is none of these).  `run`, when given, is what the
// run's inputs share; `kind`, when given, receives the kind found.
Status openRecordSource(FileSystem& files, const std::string& path,
                        std::unique_ptr<RecordSource>* source,
                        bool named = false, RunInputs* run = nullptr,
                        InputKind* kind = nullptr);

// Up to `size` bytes, fewer only at the end of the file or when a read
// fails.
std::size_t readUpTo(ReadableFile& file, char* out, std::size_t size);

}  // namespace quorvel
