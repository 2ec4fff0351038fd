// What every output of a run (the pages, the maps, the CSV table, the
// overview) is handed: begin once with what the run tells of itself, add
// each record of the page pass in order, finish once.  After a failure
// every later call returns that same failure; an output is complete only
// when finish returns OK.  A run that ends early finishes nothing, and
// each output keeps what it wrote.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "input/summary_reader.h"
#include "platform/status.h"
#include "record/drive_track.h"

namespace quorvel {

// What the outputs tell of the run besides its records.
struct OutputHeading {
  std::string outputBase;           // the pages' base name, folder included
  std::string outputExtension;      // the pages' extension, without the dot
  std::string title;                // the pages' title, markup and all
  std::vector<std::string> inputs;  // the survey files read, as named
  std::string program;              // "Quorvel 1.2.0"
  // What the inputs were, in words: "a WiGLE CSV file".
  std::string surveyData;
};

// One record of the page pass, with what the run knows of it.
struct OutputRow {
  const AccessPointRecord& record;
  // The maker's name, empty when the table does not know it or the run
  // has no table.
  std::string_view maker;
  std::string_view date;        // the survey date it was seen on
  std::int64_t pageNumber = 0;  // the page that holds its row
  bool pageCreated = false;     // whether that page's file was created
  bool withMakers = true;       // false: the run has no manufacturer table
  // The index of the input it came from among the run's inputs; -1 when
  // it is made of several (merged).
  std::int32_t input = -1;
};

// A stretch of the drive as an input recorded it, drawn under the
// networks: `input` is the index of its file among the run's inputs (-1:
// none), its points in drive order, each with its time where the input
// has one.
struct TrackPiece {
  std::int32_t input = -1;
  std::vector<TrackPoint> points;
};

// Where an output stands between its begin and its finish.
enum class OutputStage { kNew, kBegun, kFinished, kFailed };

// Moves `stage` on to `next` when `status` is OK; else to kFailed, with
// `status` kept in `failure` for every later call to return.  Gives back
// `status`.
inline Status settleOutput(Status status, OutputStage next, OutputStage& stage,
                           Status& failure) {
  if (status.isOk()) {
    stage = next;
  } else {
    stage = OutputStage::kFailed;
    failure = status;
  }
  return status;
}

class OutputSink {
 public:
  virtual ~OutputSink() = default;

  // Creates the output's file and writes its opening.
  virtual Status begin(const OutputHeading& heading) = 0;
  virtual Status add(const OutputRow& row) = 0;
  // A piece of the drive's track.  The run hands every piece after the
  // last record and before finish, those of one input one after another
  // and the inputs in their order; an output that draws no track takes
  // them as nothing.
  virtual Status addTrack(const TrackPiece& piece) {
    (void)piece;
    return Status::ok();
  }
  // Writes the end of the output and closes its file.
  virtual Status finish() = 0;

  // A map's count of the records it left off for want of a usable
  // position; nothing for an output that is not a map.
  virtual std::optional<std::int64_t> pointsLeftOff() const {
    return std::nullopt;
  }
};

}  // namespace quorvel
