// What the run gathers of each network's sightings for the overview: a
// SightingSink that a run's sources hand the sightings of the record they
// are about to give, and that passes them on to the OverviewWriter as the
// sightings of that record's row.
//
// Without --merge a record's sightings go with its row as it is written.
// With --merge the sightings of one network across every file are one set,
// known only once the counting pass has walked all the files: they wait in
// temporary files (OutputFiles::createTemporary), each a run of records
// sorted by network, and the page pass gathers each network's from the
// front of every run.  Memory holds one run being filled (kRunBytes) and a
// small buffer a run, whatever the number of sightings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "input/network_table.h"
#include "overview/overview_writer.h"
#include "platform/file_system.h"
#include "platform/status.h"
#include "record/access_point_record.h"

namespace quorvel {

class OverviewSightings : public SightingSink {
 public:
  // The bytes of sightings held before they go to a temporary file.
  static constexpr std::size_t kRunBytes = std::size_t{4} << 20;

  // Temporary files are made through `files` beside `besidePath`.
  OverviewSightings(OutputFiles& files, std::string besidePath);
  ~OverviewSightings() override;

  // Holds a sighting of the record the source is about to give.
  void take(const Sighting& sighting) override;
  // A source that groups its rows (a WiGLE file) keeps no list of them:
  // the overview has none of its sightings to draw.
  void takeGrouped(const SightingStats&) override {}
  // The sightings held belong to a record that is left out.
  void drop() { held_.clear(); }

  // Without --merge: the sightings held go to `writer` as those of the
  // row just added to it (rows counted from 0 by the calls).
  Status handTo(OverviewWriter& writer);

  // With --merge, in the counting pass: the sightings held belong to
  // `record`, which the merge just took; `networks` is the count of its
  // networks after taking it.  Networks are told apart as the merge tells
  // them: by MAC, each record without one a network of its own.
  Status keepFor(const AccessPointRecord& record, std::size_t networks);
  // With --merge, in the page pass: every sighting kept of the merge's
  // network `network` goes to `writer` as those of the row just added.
  // Networks are asked in ascending order; those never asked are skipped.
  Status handKeptTo(OverviewWriter& writer, std::size_t network);

  // Sightings take this much room in a temporary file.
  static constexpr std::size_t kKeptSize = 24;
  // Smaller runs, for tests.
  void setRunBytes(std::size_t bytes) { runBytes_ = bytes; }

 private:
  struct Kept;
  class RunReader;

  Status writeRun();
  Status startReading();

  OutputFiles& files_;
  const std::string besidePath_;
  std::vector<Sighting> held_;  // of the record being given
  std::int64_t rows_ = 0;       // rows handed to the writer so far
  // The merge's index of each network with a MAC.
  NetworkTable<std::uint32_t> networkOfMac_;
  std::vector<Kept> filling_;  // the run being filled
  std::size_t runBytes_ = kRunBytes;
  std::vector<std::unique_ptr<WritableFile>> runFiles_;
  std::vector<std::unique_ptr<RunReader>> readers_;
  bool reading_ = false;
  Status failure_;
};

}  // namespace quorvel
