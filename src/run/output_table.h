// The outputs a run may write beside its pages, one row each: the option
// that asks for it, its file's default name, how a refusal names it, the
// error its failure ends the run with, and how to make it.  The command
// line, the run options and the outputs of a run all come from this table,
// in its order: the order in which a run creates, feeds and finishes them.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "output/output_sink.h"
#include "platform/file_system.h"
#include "run/run_error.h"

namespace quorvel {

struct OutputKind {
  // The option, without its dashes: "--kml" or "--kml=FILE" asks for it.
  std::string_view option;
  // Its lines in the usage, line ends included.
  std::string_view usage;
  // The file without a FILE: the pages' base name and this.
  std::string_view defaultSuffix;
  // The output in the guard's refusals ("refused: it is the KML map of
  // this run") and in its own.
  std::string_view description;
  RunError failure;
  // Whether it names the page icons by a relative name, so that --icons
  // writes them into its folder too.
  bool usesIcons;
  // The writer of the file at `path`, which creates it through `files`.
  std::unique_ptr<OutputSink> (*make)(OutputFiles& files,
                                      const std::string& path);
  // Whether it draws the drive's track (in its own file or in a file of
  // the track beside it).
  bool drawsTrack = false;
  // The file of the track beside it, where its own holds none: its name
  // from the output's, how a refusal names it, and its writer; null for
  // none.
  std::string (*trackPathOf)(const std::string& outputPath) = nullptr;
  std::string_view trackDescription = {};
  std::unique_ptr<OutputSink> (*makeTrack)(OutputFiles& files,
                                           const std::string& path) = nullptr;
};

std::span<const OutputKind> outputKinds();

// The row of the option `option`, or null.
const OutputKind* findOutputKind(std::string_view option);

// The file of `kind` for a run whose pages are `outputBase`: `named`, or
// the default beside page 1 when it is empty.
std::string outputPathOf(const OutputKind& kind, const std::string& named,
                         const std::string& outputBase);

}  // namespace quorvel
