/*
 * Holds the table of optional outputs and three lookups over it: outputKinds hands out the whole
 * table in its order, findOutputKind picks a row by its option text, and outputPathOf turns a row
 * and a named file into the path a run writes. Each row's make pointer is one of the factories
 * here, which build the row's writer over the run's OutputFiles, so that the writer creates its
 * file through them.
 */
#include "run/output_table.h"

#include <algorithm>

#include "csv/network_csv.h"
#include "maps/geojson_writer.h"
#include "maps/gpx_writer.h"
#include "maps/kml_writer.h"
#include "overview/overview_writer.h"
#include "version.h"

namespace quorvel {
namespace {

// One factory serves every writer that needs only the files and the path; the GPX writer takes a
// third argument and so has its own.
template <typename Writer>
std::unique_ptr<OutputSink> make(OutputFiles& files, const std::string& path) {
  return std::make_unique<Writer>(files, path);
}

std::unique_ptr<OutputSink> makeGpx(OutputFiles& files,
                                    const std::string& path) {
  // The GPX writer is also given the program's version text.
  return std::make_unique<GpxWriter>(files, path, std::string(kVersion));
}

// The default names of the reports are ones no input of the run can have
// by accident: a survey may well be "drive.csv", never "drive-networks.csv"
// beside "drive.htm".
constexpr OutputKind kOutputKinds[] = {
    {"kml",
     "      --kml[=FILE]     also write a KML map, to FILE or else BASE.kml\n",
     ".kml", "the KML map", RunError::kMapWrite, true, make<KmlWriter>, true},
    {"gpx",
     "      --gpx[=FILE]     also write GPX waypoints, to FILE or else "
     "BASE.gpx\n",
     ".gpx", "the GPX map", RunError::kMapWrite, false, makeGpx, true},
    {"overview",
     "      --overview[=FILE]  also write one offline page of totals, a map\n"
     "                         and a searchable table, to FILE or else\n"
     "                         BASE-overview.html\n",
     "-overview.html", "the overview", RunError::kReportWrite, false,
     make<OverviewWriter>, true},
    {"csv",
     "      --csv[=FILE]     also write the networks as CSV, to FILE or else\n"
     "                         BASE-networks.csv\n",
     "-networks.csv", "the CSV table", RunError::kReportWrite, false,
     make<NetworkCsvWriter>},
    {"geojson",
     "      --geojson[=FILE] also write a GeoJSON map, to FILE or else\n"
     "                         BASE.geojson, and the track beside it\n"
     "                         (BASE-track.geojson)\n",
     ".geojson", "the GeoJSON map", RunError::kReportWrite, false,
     make<GeoJsonWriter>, true, geoJsonTrackPathOf, "the GeoJSON track",
     make<GeoJsonTrackWriter>},
};

}  // namespace

std::span<const OutputKind> outputKinds() { return kOutputKinds; }

const OutputKind* findOutputKind(std::string_view option) {
  // A linear search with an exact match, so an option given with its dashes or with an =FILE part
  // finds no row.
  const auto found = std::find_if(
      std::begin(kOutputKinds), std::end(kOutputKinds),
      [&](const OutputKind& kind) { return kind.option == option; });
  return found == std::end(kOutputKinds) ? nullptr : found;
}

std::string outputPathOf(const OutputKind& kind, const std::string& named,
                         const std::string& outputBase) {
  // An empty name takes the default: with base "drive", the CSV row gives "drive-networks.csv" and
  // the KML row "drive.kml". Any other name is used unchanged, whatever its extension.
  return named.empty() ? outputBase + std::string(kind.defaultSuffix) : named;
}

}  // namespace quorvel
