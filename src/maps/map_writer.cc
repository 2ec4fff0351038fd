#include "maps/map_writer.h"

#include <utility>

namespace quorvel {

Status BufferedFile::create(FileSystem& files, const std::string& path) {
  buffer_.clear();
  buffer_.reserve(kFlushSize + kFlushSize / 4);
  return files.createForWriting(path, &file_);
}

Status BufferedFile::flush() {
  if (buffer_.empty()) return Status::ok();
  Status status = file_->append(buffer_);
  buffer_.clear();
  return status;
}

Status BufferedFile::appendAllOf(ReadableFile& source) {
  for (;;) {
    const std::size_t size = buffer_.size();
    buffer_.resize(size + kFlushSize);
    std::size_t got = 0;
    Status status = source.read(buffer_.data() + size, kFlushSize, &got);
    buffer_.resize(size + got);
    if (!status.isOk() || got == 0) return status;
    if (status = flushIfFull(); !status.isOk()) return status;
  }
}

Status BufferedFile::close() {
  Status status = flush();
  if (status.isOk()) status = file_->close();
  file_.reset();
  return status;
}

void BufferedFile::abandon() {
  if (file_ != nullptr) file_->close();  // its failure is moot now
  file_.reset();
  buffer_.clear();
  buffer_.shrink_to_fit();
}

Status MapWriter::settle(Status status, State next) {
  if (status.isOk()) {
    state_ = next;
  } else {
    state_ = State::kFailed;
    failure_ = status;
  }
  return status;
}

Status MapWriter::begin(std::string_view title) {
  if (state_ == State::kFailed) return failure_;
  if (state_ != State::kNew) {
    return settle(Status::error("map", "begun twice"), State::kFailed);
  }
  return settle(writeBegin(title), State::kBegun);
}

Status MapWriter::add(const AccessPointRecord& record, std::string_view maker,
                      std::string_view currentDate) {
  if (state_ == State::kFailed) return failure_;
  if (state_ != State::kBegun) {
    return settle(Status::error("map", "point added outside begin and finish"),
                  State::kFailed);
  }
  std::optional<Position> position = positionOf(record);
  if (!position) {
    ++leftOut_;
    return Status::ok();
  }
  ++written_;
  return settle(writePoint(MapPoint{record, *position, kindOf(record),
                                    ssidOf(record), maker, currentDate}),
                State::kBegun);
}

Status MapWriter::finish() {
  if (state_ == State::kFailed) return failure_;
  if (state_ != State::kBegun) {
    return settle(
        Status::error("map", state_ == State::kNew ? "finished without begin"
                                                   : "finished twice"),
        State::kFailed);
  }
  return settle(writeFinish(), State::kFinished);
}

}  // namespace quorvel
