#include "input/record_source.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "input/airodump_reader.h"
#include "input/field_reader.h"
#include "input/input_stream.h"
#include "input/kismet_reader.h"
#include "input/native_log_reader.h"
#include "input/sqlite_database.h"
#include "input/vistumbler_reader.h"
#include "input/wigle_app_reader.h"
#include "input/wigle_reader.h"

namespace quorvel {
namespace {

// The text summary: counted by its content lines, as the counting pass has
// always counted them, so its pages stay as they were.  The page pass
// counts the text it consumed by the same rule, which finds a file that
// grew or shrank between the passes even where the records of its lines
// differ from their count.
class SummarySource : public InputFileSource {
 public:
  SummarySource(FileSystem& files, std::string path, InputStream counting,
                const FileIdentity& identity)
      : InputFileSource(files, std::move(path), identity),
        stream_(std::move(counting)) {}

  // A summary named on the command line says it is one in the survey
  // tool's header, before its first data line.  The lines read here are
  // header lines, which the count leaves out anyway.
  Status checkHeader() {
    std::string line;
    while (!stream_.atEnd() && !stream_.failed()) {
      readFieldInto(stream_, '\n', line);
      if (line.empty()) continue;
      if (line.starts_with("# $Creator:") || line.starts_with("# $Format:")) {
        return Status::ok();
      }
      if (line.front() != '#') break;
    }
    // A read that fails here (or a line over the limit) is the counting
    // pass's failure, as it is on any other line.
    if (!stream_.status().isOk()) {
      headerUnread_ = stream_.status();
      return Status::ok();
    }
    return Status::error(path_, notASurveyFile());
  }

  Status count(std::int64_t* count) override {
    if (!headerUnread_.isOk()) {
      stream_ = InputStream::fromText("");  // closes the file
      *count = 0;
      return headerUnread_;
    }
    countedLines_ = countDataLines(stream_);
    *count = countedLines_;
    Status status = stream_.status();
    stream_ = InputStream::fromText("");  // closes the file
    return status;
  }

  Status reopen(FileIdentity* identity) override {
    stream_ = InputStream::open(files_, path_, identity);
    if (!stream_.opened()) return stream_.status();
    reopenedSame(*identity);
    lines_ = ContentLineCounter();
    stream_.observeConsumed(&lines_);
    date_.clear();
    return Status::ok();
  }

  bool next(AccessPointRecord& record) override {
    while (status_.isOk()) {
      SightingSink* const sink = sightingSink();
      const LineKind kind =
          readNextLine(stream_, date_, record, sink ? &sighting_ : nullptr);
      stream_.reportConsumed();
      if (lines_.count() > countedLines_) {
        status_ = changed();
      } else if (kind == LineKind::kEnd) {
        if (!stream_.status().isOk()) {
          status_ = stream_.status();
        } else if (lines_.count() != countedLines_) {
          status_ = changed();
        } else {
          status_ = checkUnchanged();
        }
        return false;
      } else if (kind == LineKind::kData) {
        if (sink != nullptr) sink->take(sighting_);
        return true;
      }
    }
    return false;
  }

 private:
  InputStream stream_;
  std::int64_t countedLines_ = 0;
  ContentLineCounter lines_;
  std::string date_;   // of the last date header read
  Sighting sighting_;  // the row's, with a sink
  Status headerUnread_;
};

bool anyFile(std::string_view) { return true; }

Status openSummary(OpenedInput& input, std::unique_ptr<RecordSource>* source) {
  auto summary = std::make_unique<SummarySource>(
      input.files, input.path, input.textStream(), input.identity);
  if (input.named) {
    if (Status status = summary->checkHeader(); !status.isOk()) return status;
  }
  *source = std::move(summary);
  return Status::ok();
}

constexpr InputFormat kInputFormats[] = {
    {InputKind::kNativeLog, "a NetStumbler log (.ns1)",
     "a NetStumbler text summary", isNativeLogStart, openNativeLog},
    {InputKind::kWigle, "a WiGLE CSV file", "a WiGLE CSV file", isWigleStart,
     openWigle},
    {InputKind::kKismet, "a Kismet log (.kismet)", "a Kismet log",
     isSqliteStart, openKismet},
    {InputKind::kWigleApp, "a WiGLE app database (wiglewifi.sqlite)",
     "a WiGLE app database", isSqliteStart, openWigleApp},
    {InputKind::kVistumbler, "a Vistumbler file (.vs1, .vsz)",
     "a Vistumbler file", isVistumblerStart, openVistumbler},
    {InputKind::kAirodump,
     "an airodump-ng CSV file (-NN.csv, -NN.log.csv, -NN.kismet.csv)",
     "an airodump-ng CSV file", isAirodumpStart, openAirodump},
    {InputKind::kSummary,
     "a NetStumbler text summary (with a \"# $Creator:\" line)",
     "a NetStumbler text summary", anyFile, openSummary},
};

}  // namespace

std::span<const InputFormat> inputFormats() { return kInputFormats; }

std::string notASurveyFile() {
  std::string reason = "not a survey file: it is none of ";
  for (std::size_t i = 0; i < std::size(kInputFormats); ++i) {
    if (i > 0) reason += i + 1 == std::size(kInputFormats) ? " or " : ", ";
    reason += kInputFormats[i].name;
  }
  return reason;
}

std::size_t readUpTo(ReadableFile& file, char* out, std::size_t size) {
  std::size_t total = 0;
  while (total < size) {
    std::size_t got = 0;
    if (!file.read(out + total, size - total, &got).isOk() || got == 0) break;
    total += got;
  }
  return total;
}

std::string inputKindsInWords(const std::vector<InputKind>& kinds) {
  std::vector<std::string_view> met;
  for (InputKind kind : kinds) {
    for (const InputFormat& format : kInputFormats) {
      if (format.kind == kind &&
          std::find(met.begin(), met.end(), format.words) == met.end()) {
        met.push_back(format.words);
      }
    }
  }
  if (met.empty())
    met.push_back(kInputFormats[std::size(kInputFormats) - 1].words);
  std::string words;
  for (std::size_t i = 0; i < met.size(); ++i) {
    if (i > 0) words += i + 1 == met.size() ? " and " : ", ";
    words += met[i];
  }
  return words;
}

bool sameInputVersion(const FileIdentity& counted, const FileIdentity& now) {
  return counted.sameFileAs(now) && counted.size == now.size &&
         counted.modifiedNanoseconds == now.modifiedNanoseconds &&
         counted.kind == now.kind;
}

Status inputChanged(const std::string& path) {
  return Status::error(path, "changed while it was being converted");
}

Status checkInputUnchanged(FileSystem& files, const std::string& path,
                           const FileIdentity& counted) {
  FileIdentity now;
  if (Status status = files.identityOf(path, &now); !status.isOk()) {
    return status.isNotFound() ? inputChanged(path) : status;
  }
  return sameInputVersion(counted, now) ? Status::ok() : inputChanged(path);
}

Status openByLaterFormats(InputKind kind, OpenedInput& input,
                          std::unique_ptr<RecordSource>* source) {
  bool later = false;
  for (const InputFormat& format : kInputFormats) {
    if (later && format.recognises(input.head)) {
      input.kind = format.kind;
      return format.open(input, source);
    }
    later = later || format.kind == kind;
  }
  return Status::error(input.path, "no reader knows it");
}

Status openRecordSource(FileSystem& files, const std::string& path,
                        std::unique_ptr<RecordSource>* source, bool named,
                        RunInputs* run, InputKind* kind) {
  OpenedInput input{files, path, nullptr, {}, {}, {}, named, run};
  if (Status status = files.openForReading(path, &input.file, &input.identity);
      !status.isOk()) {
    return status;
  }
  // The first characters of the text, after any byte order mark, pick the
  // reader.  A read that fails here is made again by the reader, which
  // reports it.
  char stored[OpenedInput::kStoredSize];
  input.stored =
      std::string_view(stored, readUpTo(*input.file, stored, sizeof stored));
  const std::string head =
      InputStream::textStartOf(input.stored, OpenedInput::kHeadSize);
  input.head = head;
  for (const InputFormat& format : kInputFormats) {
    // A reader that finds, looked at closer, that the file is not its own
    // gives no source: the next kind that recognises it is tried.
    if (!format.recognises(input.head)) continue;
    input.kind = format.kind;
    if (Status opened = format.open(input, source); !opened.isOk() || *source) {
      if (kind != nullptr) *kind = input.kind;
      return opened;
    }
  }
  return Status::error(path, "no reader knows it");  // the last knows all
}

}  // namespace quorvel
