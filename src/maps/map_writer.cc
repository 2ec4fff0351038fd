#include "maps/map_writer.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace quorvel {

Status BufferedFile::create(FileSystem& files, const std::string& path) {
  used_ = 0;
  return files.createForWriting(path, &file_);
}

void BufferedFile::grow(std::size_t size) {
  // Room for a whole buffer and the largest point besides, so that a point
  // rarely makes it grow; only a point of huge texts does.
  const std::size_t capacity =
      std::max(used_ + size, 2 * std::max(capacity_, kFlushSize));
  std::unique_ptr<char[]> larger(new char[capacity]);
  if (used_ > 0) std::memcpy(larger.get(), buffer_.get(), used_);
  buffer_ = std::move(larger);
  capacity_ = capacity;
}

Status BufferedFile::flush() {
  if (used_ == 0) return Status::ok();
  Status status = file_->append(std::string_view(buffer_.get(), used_));
  used_ = 0;
  return status;
}

Status BufferedFile::appendAllOf(ReadableFile& source) {
  for (;;) {
    char* at = reserve(kFlushSize);
    std::size_t got = 0;
    Status status = source.read(at, kFlushSize, &got);
    commit(at + got);
    if (!status.isOk() || got == 0) return status;
    if (status = flushIfFull(); !status.isOk()) return status;
  }
}

void BufferedFile::moveBufferTo(BufferedFile& other) {
  other.append(std::string_view(buffer_.get(), used_));
  used_ = 0;
}

Status BufferedFile::close() {
  Status status = flush();
  if (status.isOk()) status = file_->close();
  file_.reset();
  return status;
}

void BufferedFile::abandon() {
  // The map failed already; a close failure now would add nothing.
  if (file_ != nullptr) (void)file_->close();
  file_.reset();
  used_ = 0;
  buffer_.reset();
  capacity_ = 0;
}

TextCursor& TextCursor::xml(std::string_view text) {
  at_ = writeXmlText(at_, text);
  return *this;
}

TextCursor& TextCursor::degrees(double value) {
  at_ = writeDegrees(at_, value);
  return *this;
}

TextCursor& TextCursor::channels(std::string_view channelBits) {
  at_ = writeChannelList(at_, channelBits);
  return *this;
}

TextCursor& TextCursor::isoTime(std::string_view date,
                                std::string_view firstSeen) {
  at_ = writeIsoTime(at_, date, firstSeen);
  return *this;
}

TextCursor& TextCursor::mac(const AccessPointRecord& record) {
  for (std::size_t i = 0; i < record.macOctets.size(); ++i) {
    if (i > 0) *at_++ = ':';
    at_ = writeXmlText(at_, record.macOctets[i]);
  }
  return *this;
}

std::size_t macRoom(const AccessPointRecord& record) {
  std::size_t room = record.macOctets.size();
  for (const std::string& octet : record.macOctets) room += xmlRoom(octet);
  return room;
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
