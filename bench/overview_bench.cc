// Writes the overview of a survey with made-up sightings and a made-up
// track, the way a run hands them to the writer, and tells what that
// costs: the file's size, the sightings it holds and the program's peak
// resident memory.  Each network gets SIGHTINGS sightings two seconds
// apart around its position, their signal rising and falling; the track is
// TRACK points through the networks' positions in file order.
//
//   quorvel_overview_bench SURVEY MACS OUT SIGHTINGS TRACK
//
// Prints "networks N", "sightings N" (kept in the page), "track N",
// "seconds S" and "peak_kib K".
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "input/manufacturer_table.h"
#include "input/record_source.h"
#include "overview/overview_writer.h"
#include "platform/file_system.h"

namespace {

using namespace quorvel;

int fail(const Status& status) {
  std::fprintf(stderr, "quorvel_overview_bench: %s\n",
               status.toString().c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr,
                 "usage: quorvel_overview_bench SURVEY MACS OUT SIGHTINGS "
                 "TRACK\n");
    return 2;
  }
  const std::string survey = argv[1];
  const std::int64_t perNetwork = std::atoll(argv[4]);
  const std::int64_t trackPoints = std::atoll(argv[5]);
  const auto start = std::chrono::steady_clock::now();

  SystemFileSystem files;
  std::unique_ptr<RecordSource> source;
  if (Status s = openRecordSource(files, survey, &source); !s.isOk()) {
    return fail(s);
  }
  std::int64_t networks = 0;
  if (Status s = source->count(&networks); !s.isOk()) return fail(s);
  FileIdentity identity;
  if (Status s = source->reopen(&identity); !s.isOk()) return fail(s);
  ManufacturerTable makers(files, argv[2]);

  OverviewWriter writer(files, argv[3]);
  if (Status s = writer.begin(OverviewSetup{"Benchmark survey",
                                            {survey},
                                            "Quorvel benchmark",
                                            "out.htm",
                                            "out_",
                                            ".htm"});
      !s.isOk()) {
    return fail(s);
  }
  const std::int64_t every = std::max<std::int64_t>(
      1, networks / std::max<std::int64_t>(1, trackPoints));
  TrackPiece track;
  track.input = 0;
  std::vector<Sighting> sightings(static_cast<std::size_t>(perNetwork));
  AccessPointRecord record;
  std::int64_t number = 0;
  while (source->next(record)) {
    std::string_view maker;
    if (Status s = makers.lookupManufacturer(record, &maker); !s.isOk()) {
      return fail(s);
    }
    const OutputRow row{record, maker, record.date, number / 25 + 1, true,
                        true,   0};
    if (Status s = writer.add(row); !s.isOk()) return fail(s);
    const std::int64_t base =
        record.firstSeenTime ? record.firstSeenTime->seconds : 1086444000;
    for (std::int64_t k = 0; k < perNetwork; ++k) {
      Sighting& s = sightings[static_cast<std::size_t>(k)];
      s.time = UtcTime{base + 2 * k};
      s.dBm = static_cast<std::int32_t>(
          -90 + 30 * std::sin(3.14159 * static_cast<double>(k) /
                              static_cast<double>(perNetwork)));
      if (record.position) {
        const double d = (static_cast<double>(k) - perNetwork / 2.0) * 2e-5;
        s.position = Position{record.position->latitude + d,
                              record.position->longitude - d};
      } else {
        s.position.reset();
      }
    }
    if (Status s = writer.addSightings(number, sightings); !s.isOk()) {
      return fail(s);
    }
    if (record.position && number % every == 0 &&
        static_cast<std::int64_t>(track.points.size()) < trackPoints) {
      track.points.push_back({*record.position, std::nullopt});
    }
    ++number;
  }
  if (!source->status().isOk()) return fail(source->status());
  const auto trackSize = static_cast<std::int64_t>(track.points.size());
  if (Status s = writer.addTrack(track); !s.isOk()) return fail(s);
  if (Status s = writer.finish(); !s.isOk()) return fail(s);

  // Every network keeps as many: past the page's total, each keeps its
  // share of it.
  std::int64_t kept =
      perNetwork < 2 ? 0
                     : std::min<std::int64_t>(
                           perNetwork, OverviewWriter::kSightingsPerNetwork);
  if (number > 0 && kept * number > OverviewWriter::kSightingsInAll) {
    kept = OverviewWriter::kSightingsInAll / number;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
          .count();
  std::printf(
      "networks %lld\nsightings %lld\ntrack %lld\nseconds %.3f\n"
      "peak_kib %ld\n",
      static_cast<long long>(number), static_cast<long long>(kept * number),
      static_cast<long long>(trackSize), seconds, usage.ru_maxrss);
  return 0;
}
