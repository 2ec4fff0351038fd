/*
 * Keeps the order of calls that every map writer shares, so the subclasses only write: begin, then
 * add and addTrack, then finish. Each public call first returns a stored failure if there is one.
 * Otherwise it turns a call out of order into a new failure, or passes the subclass's status and
 * the next state to settle.
 */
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
  // The inputs are stored before beginning so that addTrack can later name each piece after its
  // input.
  inputs_ = heading.inputs;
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
  // No write and no change of state; the point only counts as left out.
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
  // A piece of fewer than two points draws no line; it returns before tracked_ is set, so points
  // may still be added after it.
  if (piece.points.size() < 2) return Status::ok();
  tracked_ = true;
  return settle(writeTrack(piece, trackNameOf(inputs_, piece.input)),
                State::kBegun);
}

std::string_view trackNameOf(const std::vector<std::string>& inputs,
                             std::int32_t input) {
  if (input < 0 || static_cast<std::size_t>(input) >= inputs.size()) {
    return "track";
  }
  const std::string_view path = inputs[static_cast<std::size_t>(input)];
  // Both separators count: "logs/a.ns1" gives "a.ns1", and a path with neither is returned whole.
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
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
