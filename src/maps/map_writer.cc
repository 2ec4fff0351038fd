#include "maps/map_writer.h"

namespace quorvel {

Status MapWriter::begin(std::string_view title) {
  if (state_ == State::kFailed) return failure_;
  if (state_ != State::kNew) {
    return settle(Status::error("map", "begun twice"), State::kFailed);
  }
  return settle(writeBegin(title), State::kBegun);
}

Status MapWriter::begin(const OutputHeading& heading) {
  inputNames_.clear();
  for (const std::string& input : heading.inputs) {
    inputNames_.push_back(trackNameOf(input));
  }
  return begin(heading.title);
}

Status MapWriter::add(const AccessPointRecord& record, std::string_view maker,
                      std::string_view currentDate) {
  if (state_ == State::kFailed) return failure_;
  if (state_ != State::kBegun || tracked_) {
    return settle(
        Status::error("map", tracked_ ? "point added after the track"
                                      : "point added outside begin and "
                                        "finish"),
        State::kFailed);
  }
  const std::optional<Position>& position = record.position;
  if (!position) {
    ++leftOut_;
    return Status::ok();
  }
  ++written_;
  return settle(writePoint(MapPoint{record, *position, kindOf(record),
                                    record.ssidName(), maker, currentDate}),
                State::kBegun);
}

Status MapWriter::addTrack(const TrackPiece& piece) {
  if (state_ == State::kFailed) return failure_;
  if (state_ != State::kBegun) {
    return settle(Status::error("map", "track added outside begin and finish"),
                  State::kFailed);
  }
  if (piece.points.size() < 2) return Status::ok();
  tracked_ = true;
  const bool known = piece.input >= 0 &&
                     static_cast<std::size_t>(piece.input) < inputNames_.size();
  return settle(
      writeTrack(piece,
                 known ? std::string_view(
                             inputNames_[static_cast<std::size_t>(piece.input)])
                       : std::string_view("track")),
      State::kBegun);
}

std::string trackNameOf(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? path
                                                     : path.substr(slash + 1));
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
