// The overview: one self-contained HTML5 page of a whole survey, with its
// totals, breakdowns, a map drawn from the positions, and a table of every
// access point that a small script sorts and filters.  It loads nothing
// (its styles, icons, script and data are inside, and its security policy
// forbids loading anything else), and without scripts it still shows the
// totals, the breakdowns, the map and the first kNoScriptRows rows.
//
// Rows arrive in file order while the counts they feed are written first,
// so the rows wait in temporary files beside the page (without a name:
// OutputFiles::createTemporary) until finish copies them in; memory holds
// only the counts.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "input/summary_reader.h"
#include "maps/map_writer.h"
#include "output/output_sink.h"
#include "platform/buffered_file.h"
#include "platform/file_system.h"
#include "platform/status.h"

namespace quorvel {

// What the page tells of the run besides its rows.
struct OverviewSetup {
  std::string title;                // shown as text, markup and all
  std::vector<std::string> inputs;  // the survey files read, as named
  std::string program;              // "Quorvel 1.2.0"
  // The links to the pages, relative to the overview's folder and already
  // percent-encoded: page 1 is `firstPage`, page k from 2 on `pageBefore` +
  // k + `pageAfter`.  An empty `firstPage`: no links at all.
  std::string firstPage;
  std::string pageBefore;
  std::string pageAfter;
};

// One sighting as the page holds it: 12 bytes, little-endian: latitude and
// longitude in units of 1e-7 degrees (INT32_MIN: no fix), the time as a
// count of the network's time unit since its base time in 24 bits
// (0xFFFFFF: no time), and the signal in dBm (-128: none).
constexpr std::size_t kPackedSightingSize = 12;

// The sightings kept of a network that has `sightings`: none for one or
// none; all of them up to `most`; else the strongest, and for each of
// most - 1 equal slices of its time from first to last the one nearest the
// slice's middle (each kept once), in order of time.  Indexes into
// `sightings`.
std::vector<std::size_t> chooseSightings(std::span<const Sighting> sightings,
                                         std::size_t most);

// The calls the run makes, as for every output: begin once, add for each
// record in file order, finish once.  After a failure every later call
// returns that failure and writes nothing more; the page is complete only
// when finish returns OK.
class OverviewWriter : public OutputSink {
 public:
  // Rows shown without scripts, inside the page's <noscript>.
  static constexpr std::int64_t kNoScriptRows = 10000;

  OverviewWriter(OutputFiles& files, std::string path);
  // A page begun and not finished keeps what was written; the temporary
  // files go.
  ~OverviewWriter();

  // Creates the page and the temporary file of its rows.
  Status begin(OverviewSetup setup);
  // begin with the run's heading, and the links to its pages from this
  // page's folder.
  Status begin(const OutputHeading& heading) override;
  // A row's maker is empty when unknown.
  Status add(const OutputRow& row) override;
  // Writes the page from the counts and the temporary files, and closes it.
  Status finish() override;

  // A piece of the drive's track, any time between begin and finish.
  Status addTrack(const TrackPiece& piece) override;
  // The sightings of the network added as the `network`th (from 0), any
  // time between begin and finish; a network given none has none.
  Status addSightings(std::int64_t network,
                      std::span<const Sighting> sightings);

  // The most sightings a network keeps and the most the page holds in
  // all; past the total, the networks with most sightings keep fewer.
  static constexpr std::size_t kSightingsPerNetwork = 64;
  static constexpr std::int64_t kSightingsInAll = 4000000;
  // A smaller total, for tests.
  void setSightingsInAll(std::int64_t most) { sightingsInAll_ = most; }

 private:
  struct Counts;
  // The fields of the script's rows.
  enum Field {
    kKindField,
    kSsidField,   // in the table of SSIDs
    kMacField,    // 48 bits
    kMakerField,  // in the table of makers
    kSnrField,
    kSeenField,      // seconds since 1970
    kLatitudeField,  // in units of 1e-7 degree
    kLongitudeField,
    kPageField,      // negative: not created
    kChannelsField,  // in the table of channel lists
    kLastSeenField,
    kInputField,
    kDayField,       // days since 1970
    kSecurityField,  // a Security value, in the table of their names
    kFields
  };
  // The map's dots by kind and size class, for one path each.
  static constexpr int kDotSizes = 4;
  static constexpr int kDotClasses = 3 * kDotSizes;

  Status writeRow(const OutputRow& row);
  Status writePage();
  Status copyIn(BufferedFile& part);
  Status writeTable(std::string& text);
  void addText(std::int64_t row, Field field, std::string_view text);
  Status writeSightings(std::string& text);
  std::size_t sightingsCap() const;
  Status writeTrack(std::string& text, double cosine, double left, double top,
                    double scale);

  using State = OutputStage;
  Status settle(Status status, State next) {
    return settleOutput(std::move(status), next, state_, failure_);
  }

  OutputFiles& files_;
  std::string path_;
  OverviewSetup setup_;
  std::unique_ptr<Counts> counts_;
  BufferedFile page_;
  // The script's rows: each field of each row as 8 bytes, until finish
  // knows how few bytes each field needs; and the texts that no field's
  // number gives (a MAC not in its usual form, a time seen without a date).
  BufferedFile rows_;
  BufferedFile texts_;
  bool anyText_ = false;
  BufferedFile noScript_;  // the first kNoScriptRows rows as table rows
  // The positions of each class of dots, each made at its first dot.
  std::array<BufferedFile, kDotClasses> dots_;
  std::array<bool, kDotClasses> dotsMade_{};
  // The sightings kept, each network's as its header and packed records.
  BufferedFile sightings_;
  bool sightingsMade_ = false;
  struct KeptSightings {
    std::uint32_t network;
    std::uint8_t kept;
  };
  std::vector<KeptSightings> kept_;
  std::int64_t sightingsInAll_ = kSightingsInAll;
  std::vector<TrackPiece> track_;
  State state_ = State::kNew;
  bool created_ = false;  // the page's file was created by this writer
  Status failure_;
};

}  // namespace quorvel
