#include "maps/map_writer.h"

namespace quorvel {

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
