#include "input/record_source.h"

#include <algorithm>
#include <utility>

#include "input/input_stream.h"
#include "input/native_log_reader.h"
#include "input/wigle_reader.h"

namespace quorvel {
namespace {

// The text summary: counted by its content lines, as the counting pass has
// always counted them, so its pages stay as they were.  The page pass
// counts the text it consumed by the same rule, which finds a file that
// grew or shrank between the passes even where the records of its lines
// differ from their count.
class SummarySource : public RecordSource {
 public:
  SummarySource(FileSystem& files, std::string path, InputStream counting,
                const FileIdentity& identity)
      : files_(files),
        path_(std::move(path)),
        stream_(std::move(counting)),
        counted_(identity) {}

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
    if (!sameInputVersion(counted_, *identity)) status_ = inputChanged(path_);
    lines_ = ContentLineCounter();
    stream_.observeConsumed(&lines_);
    return Status::ok();
  }

  bool next(AccessPointRecord& record, std::string& date) override {
    while (status_.isOk()) {
      const LineKind kind = readNextLine(stream_, date, record);
      stream_.reportConsumed();
      if (lines_.count() > countedLines_) {
        status_ = inputChanged(path_);
      } else if (kind == LineKind::kEnd) {
        if (!stream_.status().isOk()) {
          status_ = stream_.status();
        } else if (lines_.count() != countedLines_) {
          status_ = inputChanged(path_);
        } else {
          status_ = checkInputUnchanged(files_, path_, counted_);
        }
        return false;
      } else if (kind == LineKind::kData) {
        return true;
      }
    }
    return false;
  }

  const Status& status() const override { return status_; }

 private:
  FileSystem& files_;
  const std::string path_;
  InputStream stream_;
  const FileIdentity counted_;
  std::int64_t countedLines_ = 0;
  ContentLineCounter lines_;
  Status status_;
};

// Up to `size` bytes, fewer only at the end of the file or when a read
// fails.
std::size_t readUpTo(ReadableFile& file, char* out, std::size_t size) {
  std::size_t total = 0;
  while (total < size) {
    std::size_t got = 0;
    if (!file.read(out + total, size - total, &got).isOk() || got == 0) break;
    total += got;
  }
  return total;
}

}  // namespace

std::string inputKindsInWords(const std::vector<InputKind>& kinds) {
  std::vector<InputKind> met;
  for (InputKind kind : kinds) {
    if (std::find(met.begin(), met.end(), kind) == met.end()) {
      met.push_back(kind);
    }
  }
  if (met.empty()) met.push_back(InputKind::kSummary);
  std::string words;
  for (std::size_t i = 0; i < met.size(); ++i) {
    if (i > 0) words += i + 1 == met.size() ? " and " : ", ";
    switch (met[i]) {
      case InputKind::kSummary:
        words += "a NetStumbler text summary";
        break;
      case InputKind::kNativeLog:
        words += "a NetStumbler log";
        break;
      case InputKind::kWigle:
        words += "a WiGLE CSV file";
        break;
    }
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

Status openRecordSource(FileSystem& files, const std::string& path,
                        std::unique_ptr<RecordSource>* source,
                        InputKind* kind) {
  InputKind found = InputKind::kSummary;
  if (kind == nullptr) kind = &found;
  std::unique_ptr<ReadableFile> file;
  FileIdentity identity;
  if (Status status = files.openForReading(path, &file, &identity);
      !status.isOk()) {
    return status;
  }
  // The first bytes as stored pick the reader, and a log's version is
  // checked here, before anything is counted.  A read that fails here is
  // made again by the reader, which reports it.
  char head[8];
  const std::size_t size = readUpTo(*file, head, 4);
  const std::string_view start(head, size);
  if (start == "Wigl") {
    *kind = InputKind::kWigle;
    return makeWigleSource(files, path,
                           InputStream(std::move(file), path, start), identity,
                           source);
  }
  if (start == "NetS") {
    *kind = InputKind::kNativeLog;
    const std::size_t got = readUpTo(*file, head + 4, 4);
    if (got == 4) {
      std::uint32_t version = 0;
      for (int i = 7; i >= 4; --i) {
        version = version << 8 | static_cast<unsigned char>(head[i]);
      }
      if (Status known = checkLogVersion(path, version); !known.isOk()) {
        return known;
      }
    }
    *source = makeNativeLogSource(files, path, std::move(file),
                                  std::string_view(head, 4 + got), identity);
    return Status::ok();
  }
  *kind = InputKind::kSummary;
  *source = std::make_unique<SummarySource>(
      files, path, InputStream(std::move(file), path, start), identity);
  return Status::ok();
}

}  // namespace quorvel
