#include "input/native_log_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>

#include "input/utf8.h"
#include "record/record_texts.h"
#include "record/security.h"

namespace quorvel {
namespace {

// Every piece the reader needs in one go fits: the longest is an SSID of
// the 16-bit length form, 65,535 bytes.
constexpr std::size_t kBufferSize = 64 * 1024 + 64;
constexpr std::size_t kHeaderSize = 12;
constexpr std::size_t kGpsBlockSize = 60;
// The most bytes of an access point's information elements read: far more
// than a beacon holds; the rest of a longer run is stepped over.
constexpr std::size_t kMostElementBytes = 64 * 1024;
// 1601-01-01 to 1970-01-01 in FILETIME's 100 ns units.
constexpr std::int64_t kFileTimeOf1970 = 116444736000000000;
constexpr std::int64_t kFileTimeUnitsPerSecond = 10000000;
// 9999-12-31 23:59:59 UTC in seconds since 1970.
constexpr std::int64_t kLastSecond = 253402300799;

std::uint32_t u32At(const unsigned char* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 |
         std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}
std::int32_t i32At(const unsigned char* p) {
  return static_cast<std::int32_t>(u32At(p));
}
std::uint64_t u64At(const unsigned char* p) {
  return std::uint64_t{u32At(p)} | std::uint64_t{u32At(p + 4)} << 32;
}
double f64At(const unsigned char* p) {
  const std::uint64_t bits = u64At(p);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// The log's bytes through a buffer of fixed size, with the offset of the
// next byte for the messages of a bad log.
class LogBytes {
 public:
  LogBytes(std::unique_ptr<ReadableFile> file, std::string_view head)
      : file_(std::move(file)), buffer_(new unsigned char[kBufferSize]) {
    end_ = std::min(head.size(), kBufferSize);
    if (end_ > 0) std::memcpy(buffer_.get(), head.data(), end_);
  }

  // Makes the next `count` bytes (at most kBufferSize) readable at data();
  // false when the file ends first or a read fails (status() says so).
  bool need(std::size_t count) {
    while (end_ - begin_ < count) {
      if (ended_ || !status_.isOk()) return false;
      if (kBufferSize - begin_ < count) {
        std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
      }
      std::size_t got = 0;
      status_ = file_->read(reinterpret_cast<char*>(buffer_.get() + end_),
                            kBufferSize - end_, &got);
      if (status_.isOk() && got == 0) ended_ = true;
      end_ += got;
    }
    return true;
  }
  const unsigned char* data() const { return buffer_.get() + begin_; }
  void consume(std::size_t count) {
    begin_ += count;
    offset_ += count;
  }
  // Steps over `count` bytes; false as for need().
  bool skip(std::uint64_t count) {
    while (count > 0) {
      if (begin_ == end_ && !need(1)) return false;
      const std::size_t step = static_cast<std::size_t>(
          std::min<std::uint64_t>(count, end_ - begin_));
      consume(step);
      count -= step;
    }
    return true;
  }

  // How far the file was read: where reading stopped at its end.
  std::uint64_t readTo() const { return offset_ + (end_ - begin_); }
  const Status& status() const { return status_; }

 private:
  std::unique_ptr<ReadableFile> file_;
  std::unique_ptr<unsigned char[]> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::uint64_t offset_ = 0;
  bool ended_ = false;
  Status status_;
};

// UTF-16LE code units as UTF-8; a surrogate without its partner is
// U+FFFD, as the text reader has it.
void appendUtf16(std::string& out, const unsigned char* in, std::size_t units) {
  char encoded[4];
  for (std::size_t i = 0; i < units; ++i) {
    char32_t unit = char32_t{in[2 * i]} | char32_t{in[2 * i + 1]} << 8;
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < units) {
      const char32_t low = char32_t{in[2 * i + 2]} | char32_t{in[2 * i + 3]}
                                                         << 8;
      if (low >= 0xDC00 && low < 0xE000) {
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    if (unit >= 0xD800 && unit < 0xE000) unit = 0xFFFD;
    out.append(encoded, putUtf8(unit, encoded));
  }
}

// The layout of one version: which fields an access point holds.
struct Layout {
  explicit Layout(std::uint32_t version)
      : version(version),
        timeSize(version <= 4 ? 4 : 8),
        fixedSize(6 + 4 * 3 + (version <= 6 ? 4 : 0) + 4 + 4 + 2 * timeSize +
                  (version >= 2 ? 16 : 0) + (version >= 3 ? 4 : 0)),
        sampleSize(timeSize + 12),
        tailSize((version >= 7 ? 12 : 0) + (version >= 8 ? 4 : 0) +
                 (version >= 11 ? 20 : 0) + (version >= 12 ? 8 : 0)) {}
  std::uint32_t version;
  std::size_t timeSize;    // 32-bit time_t up to version 4, then FILETIME
  std::size_t fixedSize;   // from the BSSID up to DataCount
  std::size_t sampleSize;  // a sample without its GPS block
  std::size_t tailSize;    // after the Name
};

// Seconds since 1970 of a time field; false when outside what a date can
// show (before 1970, a FILETIME of 0 included).
bool secondsOf(const Layout& layout, const unsigned char* p,
               std::int64_t* seconds) {
  if (layout.timeSize == 4) {
    *seconds = i32At(p);
    return *seconds >= 0;
  }
  const auto fileTime = static_cast<std::int64_t>(u64At(p));
  if (fileTime < kFileTimeOf1970) return false;
  *seconds = (fileTime - kFileTimeOf1970) / kFileTimeUnitsPerSecond;
  return true;
}

// A channel number the summary would show: 1 to 99999, else none.
std::int32_t channelValue(std::uint32_t channel) {
  return channel >= 1 && channel <= 99999 ? static_cast<std::int32_t>(channel)
                                          : 0;
}

// The length of a string: a length byte, or 0xFF and a 16-bit value:
// 0xFFFE for a length byte in UTF-16 units (`wide`), any other value the
// length in bytes.  False as for LogBytes::need().
bool readStringLength(LogBytes& in, std::size_t* length, bool* wide) {
  if (!in.need(1)) return false;
  *length = in.data()[0];
  in.consume(1);
  *wide = false;
  if (*length != 0xFF) return true;
  if (!in.need(2)) return false;
  *length = std::size_t{in.data()[0]} | std::size_t{in.data()[1]} << 8;
  in.consume(2);
  if (*length != 0xFFFE) return true;
  if (!in.need(1)) return false;
  *length = in.data()[0];
  in.consume(1);
  *wide = true;
  return true;
}

// One sample as a sighting: none for a signal of -149 dBm, the survey
// tool's "not heard".  `gps` is its GPS block, or null.
void handSample(const Layout& layout, const unsigned char* sample,
                const unsigned char* gps, SightingSink& sink) {
  constexpr std::int32_t kNotHeard = -149;
  const std::int32_t signal = i32At(sample + layout.timeSize);
  if (signal == kNotHeard) return;
  Sighting sighting;
  if (std::int64_t seconds = 0;
      secondsOf(layout, sample, &seconds) && seconds <= kLastSecond) {
    sighting.time = UtcTime{seconds};
  }
  sighting.dBm = signal;
  const std::int32_t noise = i32At(sample + layout.timeSize + 4);
  if (noise != kNotHeard) sighting.noise = noise;
  if (gps != nullptr)
    sighting.position = usablePosition(f64At(gps), f64At(gps + 8));
  sink.take(sighting);
}

// Reads one access point; into `record` when it is given, else only
// stepping over it, its samples to `sightings` when there is a sink, and
// the GPS fixes of its samples into `fixes` when that is given.  False
// when the log ends inside it or a read failed.
bool readAccessPoint(LogBytes& in, const Layout& layout,
                     AccessPointRecord* record,
                     SightingSink* sightings = nullptr,
                     TimeOrderedFixes* fixes = nullptr) {
  std::size_t length = 0;
  bool wide = false;
  if (!readStringLength(in, &length, &wide)) return false;
  const std::size_t ssidBytes = wide ? 2 * length : length;
  if (!in.need(ssidBytes)) return false;
  if (record != nullptr) {
    record->ssid.clear();
    if (wide) {
      appendUtf16(record->ssid, in.data(), length);
    } else {
      record->ssid.append(reinterpret_cast<const char*>(in.data()), length);
    }
    record->ssid.push_back(' ');
  }
  in.consume(ssidBytes);

  if (!in.need(layout.fixedSize)) return false;
  const unsigned char* p = in.data();
  if (record != nullptr) {
    std::uint64_t mac = 0;
    for (std::size_t i = 0; i < 6; ++i) mac = mac << 8 | p[i];
    record->mac = mac;
  }
  p += 6 + 8;  // the BSSID, MaxSignal and MinNoise
  const std::int32_t maxSnr = i32At(p);
  p += 4;
  std::uint32_t channel = 0;
  if (layout.version <= 6) {
    channel = u32At(p);
    p += 4;
  }
  const std::uint32_t flags = u32At(p) & 0xFFFF;
  p += 8;
  const unsigned char* firstSeen = p;
  p += 2 * layout.timeSize;
  double latitude = 0, longitude = 0;
  if (layout.version >= 2) {
    latitude = f64At(p);
    longitude = f64At(p + 8);
    p += 16;
  }
  std::uint32_t samples = 0;
  if (layout.version >= 3) samples = u32At(p);

  if (record != nullptr) {
    record->position.reset();
    if (usablePosition(latitude, longitude)) {
      record->position = Position{latitude, longitude};
    }
    record->adHoc = (flags & 0x0002) != 0;
    record->firstSeenTime.reset();
    if (std::int64_t seconds = 0;
        secondsOf(layout, firstSeen, &seconds) && seconds <= kLastSecond) {
      record->firstSeenTime = UtcTime{seconds};
    }
    record->surveyDay.reset();
    if (record->firstSeenTime) {
      record->surveyDay = UtcTime{record->firstSeenTime->seconds -
                                  record->firstSeenTime->seconds % 86400};
    }
    record->snr = maxSnr;
    record->flags = static_cast<std::int32_t>(flags);
    record->security = securityOfFlags(record->flags);
    record->frequency = 0;
    record->rssi.reset();
    record->noise.reset();
    record->lastSeenTime.reset();
    record->channelMask = 0;
    record->channel = 0;
    if (layout.version <= 5) {
      record->channelMask = channel < 64 ? std::uint64_t{1} << channel : 0;
      record->channel = channelValue(channel);
    } else if (layout.version == 6) {
      record->channelMask = channel;
    }
  }
  in.consume(layout.fixedSize);

  // The samples: only their sizes matter here, but to a sink of sightings
  // and to the drive's fixes.
  for (std::uint32_t i = 0; i < samples; ++i) {
    if (!in.need(layout.sampleSize)) return false;
    const bool positioned = i32At(in.data() + layout.sampleSize - 4) != 0;
    if (sightings == nullptr && fixes == nullptr) {
      in.consume(layout.sampleSize);
      if (positioned && !in.skip(kGpsBlockSize)) return false;
      continue;
    }
    const std::size_t size =
        layout.sampleSize + (positioned ? kGpsBlockSize : 0);
    if (!in.need(size)) return false;
    const unsigned char* gps =
        positioned ? in.data() + layout.sampleSize : nullptr;
    if (sightings != nullptr) handSample(layout, in.data(), gps, *sightings);
    std::int64_t seconds = 0;
    if (fixes != nullptr && gps != nullptr &&
        secondsOf(layout, in.data(), &seconds) && seconds <= kLastSecond) {
      if (const std::optional<Position> at =
              fixPosition(f64At(gps), f64At(gps + 8))) {
        fixes->add(DriveFix{*at, UtcTime{seconds}});
      }
    }
    in.consume(size);
  }

  if (layout.version >= 4) {  // the Name, stepped over
    std::size_t nameLength = 0;
    bool wideName = false;
    if (!readStringLength(in, &nameLength, &wideName) ||
        !in.skip(wideName ? 2 * nameLength : nameLength)) {
      return false;
    }
  }

  if (layout.tailSize > 0) {
    if (!in.need(layout.tailSize)) return false;
    p = in.data();
    if (record != nullptr && layout.version >= 7) {
      record->channelMask = u64At(p);
      record->channel = channelValue(u32At(p + 8));
    }
    std::uint32_t ieLength =
        layout.version >= 12 ? u32At(p + layout.tailSize - 4) : 0;
    in.consume(layout.tailSize);
    // A log without elements for an access point tells only its privacy
    // bit.
    if (record != nullptr && ieLength > 0) {
      const std::size_t readable =
          std::min<std::size_t>(ieLength, kMostElementBytes);
      if (!in.need(readable)) return false;
      record->security =
          securityOfElements({in.data(), readable}, record->flags);
      in.consume(readable);
      ieLength -= static_cast<std::uint32_t>(readable);
    }
    if (!in.skip(ieLength)) return false;
  }
  if (record != nullptr) {
    makeTexts(*record);
    // A position the maps cannot show keeps the degrees the log holds.
    if (!record->position) setPositionTexts(*record, latitude, longitude);
  }
  return true;
}

// A log read from its start: the header, then one access point at a time.
class LogWalk {
 public:
  LogWalk(std::unique_ptr<ReadableFile> file, std::string_view head,
          const std::string& path)
      : in_(std::move(file), head), path_(path) {}

  // Reads the header; `version` and `count` are set when it is whole.
  Status readHeader(std::uint32_t* version, std::uint32_t* count) {
    if (!in_.need(kHeaderSize)) {
      return failed("ends inside the header at byte " +
                    std::to_string(in_.readTo()));
    }
    *version = u32At(in_.data() + 4);
    *count = u32At(in_.data() + 8);
    in_.consume(kHeaderSize);
    if (Status known = checkLogVersion(path_, *version); !known.isOk()) {
      return known;
    }
    layout_ = Layout(*version);
    return Status::ok();
  }

  // Access point number `number` (from 1).
  Status read(std::uint32_t number, AccessPointRecord* record,
              SightingSink* sightings = nullptr,
              TimeOrderedFixes* fixes = nullptr) {
    if (readAccessPoint(in_, layout_, record, sightings, fixes)) {
      return Status::ok();
    }
    return failed("ends inside access point " + std::to_string(number) +
                  " at byte " + std::to_string(in_.readTo()));
  }

 private:
  // A read error as the system gave it, else the log's own fault.
  Status failed(std::string reason) const {
    if (!in_.status().isOk()) return in_.status();
    return Status::error(path_, std::move(reason));
  }

  LogBytes in_;
  const std::string& path_;
  Layout layout_{1};
};

class NativeLogSource : public InputFileSource {
 public:
  NativeLogSource(FileSystem& files, std::string path,
                  std::unique_ptr<ReadableFile> file, std::string_view head,
                  const FileIdentity& identity)
      : InputFileSource(files, std::move(path), identity),
        counting_(std::move(file)),
        head_(head) {}

  Status count(std::int64_t* count) override {
    // Every access point and every sample is walked, so a bad log is found
    // before the first page is written.
    LogWalk walk(std::move(counting_), head_, path_);
    if (Status status = walk.readHeader(&version_, &count_); !status.isOk()) {
      return status;
    }
    // The log keeps its samples by access point: their fixes are put in
    // time order before they are handed on.
    std::optional<TimeOrderedFixes> fixes;
    if (driveFixSink() != nullptr) fixes.emplace();
    for (std::uint32_t i = 1; i <= count_; ++i) {
      if (Status status =
              walk.read(i, nullptr, nullptr, fixes ? &*fixes : nullptr);
          !status.isOk()) {
        return status;
      }
    }
    if (fixes) fixes->handTo(*driveFixSink());
    *count = count_;
    return Status::ok();
  }

  Status reopen(FileIdentity* identity) override {
    std::unique_ptr<ReadableFile> file;
    if (Status status = files_.openForReading(path_, &file, identity);
        !status.isOk()) {
      return status;
    }
    walk_ =
        std::make_unique<LogWalk>(std::move(file), std::string_view(), path_);
    next_ = 1;
    done_ = false;
    std::uint32_t version = 0, count = 0;
    if (reopenedSame(*identity)) {
      if (Status header = walk_->readHeader(&version, &count);
          !header.isOk() || version != version_ || count != count_) {
        status_ = header.isOk() ? changed() : changedOr(header);
      }
    }
    return Status::ok();
  }

  bool next(AccessPointRecord& record) override {
    if (!status_.isOk() || done_) return false;
    if (next_ > count_) {
      done_ = true;
      status_ = checkUnchanged();
      return false;
    }
    if (Status status = walk_->read(next_, &record, sightingSink());
        !status.isOk()) {
      status_ = changedOr(status);
      return false;
    }
    ++next_;
    return true;
  }

 private:
  // The counting pass read the whole log: what fails now is a read error,
  // or a log that changed since.
  Status changedOr(const Status& status) const {
    const Status unchanged = checkUnchanged();
    return unchanged.isOk() ? status : unchanged;
  }

  std::unique_ptr<ReadableFile> counting_;
  const std::string head_;
  std::uint32_t version_ = 0;
  std::uint32_t count_ = 0;
  std::unique_ptr<LogWalk> walk_;
  std::uint32_t next_ = 1;
  bool done_ = false;
};

}  // namespace

std::unique_ptr<RecordSource> makeNativeLogSource(
    FileSystem& files, std::string path, std::unique_ptr<ReadableFile> file,
    std::string_view head, const FileIdentity& identity) {
  return std::make_unique<NativeLogSource>(files, std::move(path),
                                           std::move(file), head, identity);
}

bool isNativeLogStart(std::string_view head) { return head == "NetS"; }

Status openNativeLog(OpenedInput& input,
                     std::unique_ptr<RecordSource>* source) {
  // A binary file: its text may start "NetS" after a byte order mark, but
  // its bytes must.
  if (!input.stored.starts_with("NetS")) {
    return Status::error(input.path,
                         "a byte order mark before a NetStumbler log's "
                         "\"NetS\": not a log");
  }
  // The version is checked here, before anything is counted.
  char head[OpenedInput::kStoredSize];
  std::copy(input.stored.begin(), input.stored.end(), head);
  std::size_t size = input.stored.size();
  if (size < 8) size += readUpTo(*input.file, head + size, 8 - size);
  if (size >= 8) {
    std::uint32_t version = 0;
    for (int i = 7; i >= 4; --i) {
      version = version << 8 | static_cast<unsigned char>(head[i]);
    }
    if (Status known = checkLogVersion(input.path, version); !known.isOk()) {
      return known;
    }
  }
  *source = makeNativeLogSource(input.files, input.path, std::move(input.file),
                                std::string_view(head, size), input.identity);
  return Status::ok();
}

Status checkLogVersion(const std::string& path, std::uint32_t version) {
  if (version >= 1 && version <= 12) return Status::ok();
  return Status::error(path, "NetStumbler log version " +
                                 std::to_string(version) + " is not supported");
}

}  // namespace quorvel
