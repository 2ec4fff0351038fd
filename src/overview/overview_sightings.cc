/*
 * Holds the sightings a source hands over for the record it is about to give, and passes them to
 * the OverviewWriter under that record's row number. Without a merge handTo passes them at once.
 * With a merge keepFor turns them into fixed-size Kept entries tagged with the merge's network
 * index, and each filled batch is sorted by network and written to a temporary file as a run. In
 * the page pass handKeptTo reads every run forward in step, each through a RunReader, taking the
 * asked network's entries from each run's front.
 */
#include "overview/overview_sightings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace quorvel {

// A sighting as it waits for the page pass: the merge's index of its
// network, the position in units of 1e-7 degree, the signal and the time.
// The overview shows nothing finer.
struct OverviewSightings::Kept {
  std::uint32_t network = 0;
  std::int32_t latitude = 0;
  std::int32_t longitude = 0;
  std::int16_t dBm = 0;
  std::uint8_t has = 0;  // kHasTime, kHasPosition, kHasSignal
  std::uint8_t unused = 0;
  // writeRun asserts this struct is kKeptSize bytes; entries go to the run files and come back as
  // raw bytes, so both sides share one layout in one process.
  std::int64_t seconds = 0;

  static constexpr std::uint8_t kHasTime = 1;
  static constexpr std::uint8_t kHasPosition = 2;
  static constexpr std::uint8_t kHasSignal = 4;

  static Kept of(std::uint32_t network, const Sighting& s) {
    Kept k;
    k.network = network;
    if (s.time) {
      k.seconds = s.time->seconds;
      k.has |= kHasTime;
    }
    if (s.position) {
      k.latitude = units(s.position->latitude, 90);
      k.longitude = units(s.position->longitude, 180);
      k.has |= kHasPosition;
    }
    if (s.dBm) {
      k.dBm = static_cast<std::int16_t>(std::clamp(*s.dBm, -32000, 32000));
      k.has |= kHasSignal;
    }
    return k;
  }
  Sighting sighting() const {
    Sighting s;
    if (has & kHasTime) s.time = UtcTime{seconds};
    if (has & kHasPosition)
      s.position = Position{latitude / 1e7, longitude / 1e7};
    if (has & kHasSignal) s.dBm = dBm;
    return s;
  }

 private:
  // Non-finite degrees become 0; others are clamped to ±most, so the units stay within ±1.8e9 and
  // fit an int32: 47.5 is kept as 475000000.
  static std::int32_t units(double degrees, double most) {
    if (!std::isfinite(degrees)) return 0;
    return static_cast<std::int32_t>(
        std::lround(std::clamp(degrees, -most, most) * 1e7));
  }
};

// One sorted run read back from the front, a buffer at a time.
class OverviewSightings::RunReader {
 public:
  explicit RunReader(std::unique_ptr<ReadableFile> file)
      : file_(std::move(file)) {}

  // The sighting at the front, or null at the end or after a failed read
  // (then status() says why).
  const Kept* front() {
    if (at_ == held_.size() && !fill()) return nullptr;
    return &held_[at_];
  }
  void pop() { ++at_; }
  const Status& status() const { return status_; }

 private:
  static constexpr std::size_t kBufferCount = 2048;

  // Reads until the buffer of 2048 entries is full or the file ends, as a read may return fewer
  // bytes than asked; a trailing part of an entry is an error, and after any error nothing is
  // held.
  bool fill() {
    if (ended_ || !status_.isOk()) return false;
    held_.resize(kBufferCount);
    char* const out = reinterpret_cast<char*>(held_.data());
    const std::size_t room = held_.size() * sizeof(Kept);
    std::size_t got = 0;
    while (got < room) {
      std::size_t piece = 0;
      status_ = file_->read(out + got, room - got, &piece);
      if (!status_.isOk()) break;
      if (piece == 0) {
        ended_ = true;
        break;
      }
      got += piece;
    }
    if (status_.isOk() && got % sizeof(Kept) != 0) {
      status_ = Status::error("the overview's sightings", "cut short");
    }
    held_.resize(status_.isOk() ? got / sizeof(Kept) : 0);
    at_ = 0;
    // An empty buffer means the run is used up or failed, and the file is let go at once rather
    // than when the reader goes.
    if (held_.empty()) file_.reset();
    return !held_.empty();
  }

  std::unique_ptr<ReadableFile> file_;
  std::vector<Kept> held_;
  std::size_t at_ = 0;
  bool ended_ = false;
  Status status_;
};

OverviewSightings::OverviewSightings(OutputFiles& files, std::string besidePath)
    : files_(files), besidePath_(std::move(besidePath)) {}

OverviewSightings::~OverviewSightings() = default;

void OverviewSightings::take(const Sighting& sighting) {
  held_.push_back(sighting);
}

// rows_ counts every call, even one with no sightings, so the number stays that of the row just
// added as long as handTo follows each add; held_ is emptied even when the writer fails.
Status OverviewSightings::handTo(OverviewWriter& writer) {
  Status status = writer.addSightings(rows_++, held_);
  held_.clear();
  return status;
}

Status OverviewSightings::keepFor(const AccessPointRecord& record,
                                  std::size_t networks) {
  if (!failure_.isOk()) return failure_;
  if (reading_ || networks == 0 || networks > UINT32_MAX) {
    failure_ = Status::error(besidePath_, "sightings of no network");
    return failure_;
  }
  // The record just taken is the newest network when it is new, at index networks - 1; a MAC
  // already seen keeps the index it first got. Records A, B, A with counts 1, 2, 2 give indices 0,
  // 1 and 0, as the third finds A at 0.
  std::uint32_t network = static_cast<std::uint32_t>(networks - 1);
  if (record.mac) {
    bool isNew = false;
    std::uint32_t& known = networkOfMac_.find(*record.mac, &isNew);
    if (isNew) known = network;
    network = known;
  }
  for (const Sighting& s : held_) filling_.push_back(Kept::of(network, s));
  held_.clear();
  // The check follows a whole record's sightings, so a run can pass runBytes_ by up to one
  // record's entries before it is written.
  if (filling_.size() * sizeof(Kept) >= runBytes_) return writeRun();
  return Status::ok();
}

Status OverviewSightings::writeRun() {
  static_assert(sizeof(Kept) == kKeptSize);
  // In order of network, each network's in the order taken; a later run
  // holds later sightings, so reading the runs in turn keeps that order.
  std::stable_sort(
      filling_.begin(), filling_.end(),
      [](const Kept& a, const Kept& b) { return a.network < b.network; });
  std::unique_ptr<WritableFile> file;
  Status status = files_.createTemporary(besidePath_, &file);
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  const char* const bytes = reinterpret_cast<const char*>(filling_.data());
  const std::size_t size = filling_.size() * sizeof(Kept);
  for (std::size_t at = 0; status.isOk() && at < size; at += kPiece) {
    status =
        file->append(std::string_view(bytes + at, std::min(kPiece, size - at)));
  }
  std::unique_ptr<ReadableFile> reader;
  if (status.isOk()) status = file->readBack(&reader);
  if (file) {
    Status closed = file->close();
    if (status.isOk()) status = closed;
  }
  filling_.clear();
  if (!status.isOk()) {
    failure_ = status;
    return status;
  }
  readers_.push_back(std::make_unique<RunReader>(std::move(reader)));
  return Status::ok();
}

Status OverviewSightings::startReading() {
  reading_ = true;
  if (!filling_.empty()) {
    if (Status status = writeRun(); !status.isOk()) return status;
  }
  // Swapping with an empty vector gives back the buffer's memory; the MAC table is no longer
  // needed once networks are asked by index.
  std::vector<Kept>().swap(filling_);
  networkOfMac_.clear();
  return Status::ok();
}

Status OverviewSightings::handKeptTo(OverviewWriter& writer,
                                     std::size_t network) {
  if (!failure_.isOk()) return failure_;
  if (!reading_) {
    if (Status status = startReading(); !status.isOk()) return status;
  }
  // Each run is sorted by network and networks are asked in ascending order, so a reader only
  // moves forward: entries of lower networks, never asked, are dropped, and those of the asked one
  // are taken. Runs are visited in the order written, so a network's sightings keep the order they
  // were kept in.
  for (const std::unique_ptr<RunReader>& reader : readers_) {
    const Kept* k = reader->front();
    while (k != nullptr && k->network < network) {
      reader->pop();
      k = reader->front();
    }
    while (k != nullptr && k->network == network) {
      held_.push_back(k->sighting());
      reader->pop();
      k = reader->front();
    }
    // A null front is the end of the run or a failed read; the status tells them apart, and on
    // failure the partial set is dropped rather than handed on.
    if (!reader->status().isOk()) {
      failure_ = reader->status();
      held_.clear();
      return failure_;
    }
  }
  return handTo(writer);
}

}  // namespace quorvel
