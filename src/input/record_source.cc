#include "input/record_source.h"

#include <utility>

#include "input/field_reader.h"
#include "input/input_stream.h"
#include "input/kismet_reader.h"
#include "input/native_log_reader.h"
#include "input/sqlite_database.h"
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
    if (!stream_.status().isOk()) return stream_.status();
    return Status::error(path_,
                         "not a survey file: no \"# $Creator:\" or \"# "
                         "$Format:\" line before its first data line");
  }

  Status count(std::int64_t* count) override {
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
      const LineKind kind = readNextLine(stream_, date_, record);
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
        return true;
      }
    }
    return false;
  }

 private:
  InputStream stream_;
  std::int64_t countedLines_ = 0;
  ContentLineCounter lines_;
  std::string date_;  // of the last date header read
};

bool anyFile(std::string_view) { return true; }

Status openSummary(OpenedInput& input, std::unique_ptr<RecordSource>* source) {
  auto summary = std::make_unique<SummarySource>(
      input.files, input.path,
      InputStream(std::move(input.file), input.path, input.head),
      input.identity);
  if (input.named) {
    if (Status status = summary->checkHeader(); !status.isOk()) return status;
  }
  *source = std::move(summary);
  return Status::ok();
}

constexpr InputFormat kInputFormats[] = {
    {InputKind::kNativeLog, isNativeLogStart, openNativeLog},
    {InputKind::kWigle, isWigleStart, openWigle},
    {InputKind::kKismet, isSqliteStart, openKismet},
    {InputKind::kWigleApp, isSqliteStart, openWigleApp},
    {InputKind::kSummary, anyFile, openSummary},
};

}  // namespace

std::span<const InputFormat> inputFormats() { return kInputFormats; }

std::size_t readUpTo(ReadableFile& file, char* out, std::size_t size) {
  std::size_t total = 0;
  while (total < size) {
    std::size_t got = 0;
    if (!file.read(out + total, size - total, &got).isOk() || got == 0) break;
    total += got;
  }
  return total;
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

Status openRecordSource(FileSystem& files, const std::string& path,
                        std::unique_ptr<RecordSource>* source, bool named) {
  OpenedInput input{files, path, nullptr, {}, {}, named};
  if (Status status = files.openForReading(path, &input.file, &input.identity);
      !status.isOk()) {
    return status;
  }
  // The first bytes as stored pick the reader.  A read that fails here is
  // made again by the reader, which reports it.
  char head[OpenedInput::kHeadSize];
  input.head = std::string_view(head, readUpTo(*input.file, head, sizeof head));
  for (const InputFormat& format : kInputFormats) {
    if (!format.recognises(input.head)) continue;
    if (Status opened = format.open(input, source); !opened.isOk() || *source) {
      return opened;
    }
  }
  return Status::error(path, "no reader knows it");  // the last knows all
}

}  // namespace quorvel
