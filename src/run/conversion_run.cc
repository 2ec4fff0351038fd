#include "run/conversion_run.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "icons/icon_files.h"
#include "input/field_reader.h"
#include "input/input_stream.h"
#include "input/manufacturer_table.h"
#include "input/network_table.h"
#include "input/record_source.h"
#include "input/settings_reader.h"
#include "overview/overview_sightings.h"
#include "pages/page_sequence.h"
#include "pages/page_template.h"
#include "platform/paths.h"
#include "record/network_groups.h"
#include "run/output_guard.h"
#include "run/output_table.h"
#include "run/page_output.h"
#include "run/run_error.h"
#include "run/run_sightings.h"
#include "run/track_store.h"
#include "version.h"

namespace quorvel {
namespace {

constexpr const char* kSettingsFile = "quorvel.ini";
constexpr const char* kManufacturerFile = "macs.dat";

// A place the maker table may be: a table of pairs (macs.dat), or the
// IEEE registry itself.
struct MakerTablePlace {
  std::string path;
  bool registry = false;
};

// Where a run looks for its maker table, in order: macs.dat in the working
// folder; with files named, also macs.dat beside the first of them, the
// table the package installs, and the system's IEEE registry.
std::vector<MakerTablePlace> makerTablePlaces(
    FileSystem& files, const std::vector<RunOptions::Input>& named) {
  std::vector<MakerTablePlace> places = {{kManufacturerFile}};
  if (named.empty()) return places;
  const auto add = [&places](std::string path, bool registry) {
    for (const MakerTablePlace& place : places) {
      if (place.path == path) return;
    }
    places.push_back({std::move(path), registry});
  };
  const std::string beside = folderOf(named.front().path);
  if (!beside.empty()) add(beside + kManufacturerFile, false);
  std::string program;
  if (files.programFolder(&program).isOk()) {
    add(installedDataPath(program, kManufacturerFile), false);
  }
  if (!systemOuiRegistry().empty()) {
    add(std::string(systemOuiRegistry()), true);
  }
  return places;
}

// An output of the output table that the run made.
struct MadeOutput {
  const OutputKind* kind;
  std::string_view description;  // the kind's, or that of its track's file
  std::string path;
  std::unique_ptr<OutputFiles> files;  // the guard's, for its writer alone
  std::unique_ptr<OutputSink> sink;
};

// Everything one run holds, from the settings to the farewell; each step
// below takes it on from the step before.
struct RunState {
  RunState(FileSystem& files, Console& console, const RunOptions& options)
      : files(files),
        console(console),
        options(options),
        onFiles(!options.inputs.empty()),
        guard(files),
        exclusions(options.exclusions) {}

  FileSystem& files;
  Console& console;
  const RunOptions& options;
  const bool onFiles;  // the inputs were named on the command line
  OutputGuard guard;

  // The settings, with the options that win over them.
  RunSettings settings;
  std::int64_t rowsPerPage = 0;
  Exclusions exclusions;
  bool excluding = false;
  // What the sources hand on of each record's sightings, where the run
  // needs them: for the estimate, the outputs beyond the pages, or the
  // places of the exclusions.  None in a run of the pages alone.
  std::optional<RunSightings> sightings;

  // The inputs, opened and counted.
  std::vector<RunOptions::Input> inputs;
  RunInputs together;
  std::vector<std::unique_ptr<RecordSource>> sources;
  std::vector<InputKind> kinds;  // of the inputs opened, in order
  std::vector<std::string> leftOutLines;
  NetworkGroups merge;
  // With two or more inputs and no merge: the file each MAC was first
  // written from (its index + 1), the top bit once it was counted as in
  // more than one file.
  NetworkTable<std::uint32_t> fileOfMac;
  std::int64_t inSeveralFiles = 0;
  // What the counting pass found in every input: networks (before any
  // rule), rows left out as unreadable, rows and devices that are no
  // networks.
  std::int64_t found = 0;
  std::int64_t unreadable = 0;
  std::int64_t notNetworks = 0;
  std::int64_t counted = 0;
  std::int64_t excluded = 0;

  // The places a maker table is looked for, in order; a run on quorvel.ini
  // has only macs.dat in the working folder.
  std::vector<MakerTablePlace> makerTables;

  // The outputs, and the record of the page pass they are handed.
  std::optional<ManufacturerTable> manufacturers;
  bool noMakers = false;  // the run goes on without macs.dat
  std::optional<PageOutput> pages;
  std::vector<MadeOutput> outputs;
  AccessPointRecord record;
  std::int32_t recordInput = -1;  // the input `record` came from; -1: merged
  std::size_t recordNetwork = 0;  // with --merge: its index in `merge`
  // Where an overview is asked: each record's sightings, for it.
  std::unique_ptr<OutputFiles> sightingFiles;
  std::unique_ptr<OverviewSightings> overviewSightings;
  OverviewWriter* overview = nullptr;
  // The drive's track, when an output asked for draws it.
  bool tracking = false;
  TrackStore track;
  std::array<char, 48> progress;
};

// What a step gives: nothing to go on, or the status the run ends with.
using StepEnd = std::optional<ExitStatus>;

// The console line of an error that ends the run, and the reason on
// standard error.
ExitStatus fail(Console& console, RunError error, const Status& why) {
  console.write(consoleLineOf(error));
  console.write("\n");
  console.flush();
  if (!why.isOk()) console.writeError("quorvel: " + why.toString());
  return ExitStatus::kFailed;
}

// "N Access Points Processed", in `buffer`.
std::string_view progressLine(std::int64_t count,
                              std::array<char, 48>& buffer) {
  constexpr std::string_view kText = " Access Points Processed";
  char* end = std::to_chars(buffer.data(), buffer.data() + 20, count).ptr;
  end = std::copy(kText.begin(), kText.end(), end);
  return std::string_view(buffer.data(), end - buffer.data());
}

// The last part of `path` without its final extension: the default base
// of a run on files.
std::string nameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name.empty() ? "survey" : name;
}

// The name after the last folder of a base: the default title.
std::string lastPartOf(const std::string& base) {
  const std::size_t slash = base.find_last_of("/\\");
  if (slash == std::string::npos || slash + 1 == base.size()) return base;
  return base.substr(slash + 1);
}

// Digits only, within the range they are read in.
bool isPlainNumber(const std::string& text) {
  if (text.empty() || text.size() > 10) return false;
  if (text.find_first_not_of("0123456789") != std::string::npos) return false;
  return std::stoll(text) <= 0x7FFFFFFF;
}

std::string countOf(std::int64_t count, const char* one, const char* many) {
  return std::to_string(count) + (count == 1 ? one : many);
}

// The settings and the options merged: quorvel.ini (needed without inputs
// on the command line), the options that win over it, the rows a page and
// the exclusion rules.
StepEnd mergeSettings(RunState& run) {
  const RunOptions& options = run.options;
  RunSettings& settings = run.settings;
  bool haveSettings = false;
  // No output may be made where a later run would read its settings or
  // its maker table, there or not.
  run.guard.reserveName(kSettingsFile, "the settings file");
  run.makerTables = makerTablePlaces(run.files, options.inputs);
  for (const MakerTablePlace& place : run.makerTables) {
    run.guard.reserveName(place.path, "the manufacturer table");
  }
  {
    FileIdentity identity;
    InputStream file = InputStream::open(run.files, kSettingsFile, &identity);
    if (file.opened()) {
      settings = readSettings(file);
      if (!file.status().isOk()) {
        return fail(run.console, RunError::kSettings, file.status());
      }
      run.guard.addInput(identity, "the settings file");
      haveSettings = true;
    } else if (!run.onFiles || !file.status().isNotFound()) {
      const ExitStatus failed =
          fail(run.console, RunError::kSettings, file.status());
      if (!run.onFiles && file.status().isNotFound()) {
        run.console.writeError(
            "quorvel: give a survey file (quorvel survey.txt) or write "
            "quorvel.ini (see man quorvel)");
      }
      return failed;
    }
  }
  if (run.onFiles && !haveSettings) {
    settings.outputBase = nameOf(options.inputs.front().path);
    settings.outputExtension = "html";
    settings.recordsPerPage = "25";
  }
  if (options.outputBase) settings.outputBase = *options.outputBase;
  if (options.outputExtension) {
    settings.outputExtension = *options.outputExtension;
  }
  if (options.recordsPerPage) settings.recordsPerPage = *options.recordsPerPage;
  if (options.pageTitle) {
    settings.pageTitle = *options.pageTitle;
  } else if (run.onFiles && !haveSettings) {
    settings.pageTitle = lastPartOf(settings.outputBase);
  }

  run.rowsPerPage = decimalValue(settings.recordsPerPage);
  if (run.rowsPerPage < 1) {
    // Named after where the value came from: the option or the file.
    return fail(
        run.console, RunError::kRecordsPerPage,
        Status::error(run.options.recordsPerPage ? "--rows" : kSettingsFile,
                      "records per page is \"" + settings.recordsPerPage +
                          "\", not a whole number of 1 or more"));
  }
  if (!isPlainNumber(settings.recordsPerPage)) {
    run.console.writeError("quorvel: records per page \"" +
                           settings.recordsPerPage + "\" is read as " +
                           std::to_string(run.rowsPerPage));
  }

  for (const std::string& path : options.exclusionFiles) {
    FileIdentity identity;
    InputStream rules = InputStream::open(run.files, path, &identity);
    if (!rules.opened()) {
      return fail(run.console, RunError::kInput, rules.status());
    }
    if (Status added = run.exclusions.addFrom(rules, path); !added.isOk()) {
      return fail(run.console, RunError::kInput, added);
    }
    run.guard.addInput(identity, "an exclusion file");
  }
  run.excluding = !run.exclusions.empty();
  for (const OutputKind& kind : outputKinds()) {
    if (kind.drawsTrack && options.track &&
        options.outputs.contains(kind.option)) {
      run.tracking = true;
    }
  }
  run.inputs = options.inputs;
  if (!run.onFiles) run.inputs.push_back({run.settings.inputPath, ""});
  std::vector<std::string> named;
  for (const RunOptions::Input& input : options.inputs) {
    named.push_back(input.path);
  }
  run.together = RunInputs(options.inputUtcOffsetMinutes, std::move(named));
  return std::nullopt;
}

// Opens one input by its content; a failure that may come of a file name
// meant as an output's says how to write that.
Status openInput(RunState& run, const RunOptions::Input& input,
                 std::unique_ptr<RecordSource>* source) {
  InputKind kind = InputKind::kSummary;
  Status opened = openRecordSource(run.files, input.path, source, run.onFiles,
                                   &run.together, &kind);
  run.kinds.push_back(kind);
  if (!opened.isOk() && !input.afterOption.empty()) {
    opened = Status::error(opened.path(),
                           opened.reason() + " (to name the output, write " +
                               input.afterOption + "=" + input.path + ")");
  }
  return opened;
}

// The unreadable rows of a counted input: a line for the farewell, and each
// row kept on standard error.
void noteUnreadable(RunState& run, const std::string& path,
                    const RecordSource& source) {
  const std::int64_t bad = source.unreadableCount();
  if (bad <= 0) return;
  run.leftOutLines.push_back(countOf(bad, " row of ", " rows of ") + path +
                             (bad == 1
                                  ? " could not be read and was left out"
                                  : " could not be read and were left out"));
  for (const UnreadableRow& row : source.unreadable()) {
    run.console.writeError("quorvel: " + path + ":" + std::to_string(row.line) +
                           ": " + row.reason);
  }
}

// The rows of other radios and the clients a counted input left out: one
// line for the farewell, in the one form every reader's count is told in
// ("120 clients and 8 rows of other radios (Bluetooth) of drive.kismet
// were left out").
void noteOtherRows(RunState& run, const std::string& path,
                   const RecordSource& source) {
  const OtherRows& other = source.otherRows();
  run.notNetworks += other.clients + other.otherRadios;
  if (other.clients <= 0 && other.otherRadios <= 0) return;
  std::string line;
  if (other.clients > 0) line = countOf(other.clients, " client", " clients");
  if (other.otherRadios > 0) {
    if (!line.empty()) line += " and ";
    line += countOf(other.otherRadios, " row of other radios",
                    " rows of other radios");
    std::string names;
    for (const std::string& radio : other.radios) {
      names += (names.empty() ? "" : ", ") + radio;
    }
    if (!names.empty()) line += " (" + names + ")";
  }
  const bool one = other.clients + other.otherRadios == 1;
  run.leftOutLines.push_back(line + " of " + path +
                             (one ? " was left out" : " were left out"));
}

// Inputs whose rows were all unreadable end the run before any output is
// opened: an empty report would look like a survey that found nothing.
// Rows of other radios are rows read, so their inputs go on.
StepEnd checkSomethingRead(RunState& run) {
  if (run.unreadable == 0 || run.found > 0 || run.notNetworks > 0) {
    return std::nullopt;
  }
  const bool oneInput = run.inputs.size() == 1;
  return fail(
      run.console, RunError::kInputRead,
      Status::error(oneInput ? run.inputs.front().path : "the inputs",
                    "no row could be read (" +
                        countOf(run.unreadable, " row was", " rows were") +
                        " left out as unreadable)"));
}

// The nearest folder of `path` that stands, as a path inside it: where the
// temporary files of an output go before the run has made its folders.
std::string besideStandingFolder(FileSystem& files, const std::string& path) {
  std::string folder = folderOf(path);
  while (!folder.empty()) {
    FileIdentity identity;
    if (files.identityOf(folder, &identity).isOk() &&
        identity.kind == FileKind::kDirectory) {
      return folder + "x";
    }
    folder.pop_back();
    folder = folderOf(folder);
  }
  return "x";
}

// Where the overview is asked, the gatherer of its sightings, which the
// sources are handed in the pass that gives each network's sightings: the
// walk of a merge, else the page pass.
void gatherOverviewSightings(RunState& run) {
  const OutputKind* kind = findOutputKind("overview");
  const auto asked = run.options.outputs.find("overview");
  if (kind == nullptr || asked == run.options.outputs.end()) return;
  const std::string path =
      outputPathOf(*kind, asked->second, run.settings.outputBase);
  run.sightingFiles = run.guard.filesFor(std::string(kind->description));
  run.overviewSightings = std::make_unique<OverviewSightings>(
      *run.sightingFiles, besideStandingFolder(run.files, path));
}

// The next record of `source` with what its sightings tell (see
// applySightings): the estimate under --position=estimated, except in a
// merge, whose networks are estimated from all their files' sightings.
bool nextRecord(RunState& run, RecordSource& source) {
  if (!run.sightings) return source.next(run.record);
  run.sightings->clear();
  if (!source.next(run.record)) return false;
  applySightings(
      run.sightings->stats(),
      run.options.merge ? PositionRule::kStrongest : run.options.position,
      run.record);
  return true;
}

// Whether the rules leave out the record at hand: by its values and
// position, or by any of its sightings with a fix.
bool leavesOut(const RunState& run) {
  if (!run.excluding) return false;
  return run.exclusions.excludes(run.record) ||
         (run.sightings && run.sightings->stats().marked());
}

// The merged network at `i` as the record at hand, with what all its
// sightings tell.
void fillMerged(RunState& run, std::size_t i) {
  run.merge.fill(i, run.record);
  if (!run.sightings) return;
  const SightingStats* stats = run.merge.sightingsOf(i);
  applySightings(stats != nullptr ? *stats : SightingStats(),
                 run.options.position, run.record);
}

// Leaves out the merged networks whose estimate lies within a place of
// the exclusions.
void excludeByEstimate(RunState& run) {
  for (std::size_t i = 0; i < run.merge.size(); ++i) {
    if (run.merge.excluded(i)) continue;
    fillMerged(run, i);
    if (run.record.positionEstimated && run.exclusions.excludes(run.record)) {
      run.merge.exclude(i);
    }
  }
}

// Counts input number `index`, taking the drive's fixes it hands on
// meanwhile into the run's track: none inside a place the exclusions name.
Status countWithTrack(RunState& run, std::size_t index, RecordSource& source,
                      std::int64_t* count) {
  if (!run.tracking) return source.count(count);
  const auto input = static_cast<std::int32_t>(index);
  DriveTrack::Zone zone;
  if (run.excluding) {
    zone = [&run](const Position& at) {
      return run.exclusions.nearAnyPlace(at);
    };
  }
  DriveTrack track(
      [&run, input](std::span<const TrackPoint> piece) {
        run.track.add(input, piece);
      },
      std::move(zone));
  source.handDriveFixesTo(&track);
  Status status = source.count(count);
  source.handDriveFixesTo(nullptr);
  track.finish();
  return status;
}

// The counting pass: each input opened and counted, or walked where the
// rules or the merge need its records; then each source opened again for
// the page pass (walked again, when the rules walked it).
StepEnd countInputs(RunState& run) {
  const bool walk = run.options.merge || run.excluding;
  if (run.options.position == PositionRule::kEstimated ||
      !run.options.outputs.empty() || run.exclusions.hasPlaces()) {
    run.sightings.emplace(&run.exclusions);
  }
  gatherOverviewSightings(run);
  OverviewSightings* const sightings = run.overviewSightings.get();
  run.sources.resize(run.inputs.size());
  for (std::size_t i = 0; i < run.inputs.size(); ++i) {
    std::unique_ptr<RecordSource>& source = run.sources[i];
    if (Status opened = openInput(run, run.inputs[i], &source);
        !opened.isOk()) {
      return fail(run.console, RunError::kInput, opened);
    }
    if (run.sightings) source->handSightingsTo(&*run.sightings);
    std::int64_t count = 0;
    if (Status status = countWithTrack(run, i, *source, &count);
        !status.isOk()) {
      return fail(run.console, RunError::kInputRead, status);
    }
    for (const std::string& notice : source->notices()) {
      run.console.write(notice + "\n");
    }
    noteUnreadable(run, run.inputs[i].path, *source);
    noteOtherRows(run, run.inputs[i].path, *source);
    run.found += count;
    run.unreadable += source->unreadableCount();
    if (!walk) {
      run.counted += count;
      continue;
    }
    FileIdentity identity;
    if (Status reopened = source->reopen(&identity); !reopened.isOk()) {
      return fail(run.console, RunError::kInput, reopened);
    }
    run.guard.addInput(identity, "an input file");
    // The overview gathers a merged network's sightings in this walk.
    if (sightings != nullptr) {
      run.sightings->forwardTo(run.options.merge ? sightings : nullptr);
    }
    while (nextRecord(run, *source)) {
      const bool leftOut = leavesOut(run);
      if (run.options.merge) {
        run.merge.add(run.record, run.record.snr, /*keepTexts=*/true, leftOut,
                      run.sightings ? &run.sightings->stats() : nullptr);
        if (sightings == nullptr) continue;
        if (Status kept = sightings->keepFor(run.record, run.merge.size());
            !kept.isOk()) {
          return fail(run.console, RunError::kReportWrite, kept);
        }
      } else if (leftOut) {
        ++run.excluded;
      } else {
        ++run.counted;
      }
    }
    if (!source->status().isOk()) {
      return fail(run.console, RunError::kInputRead, source->status());
    }
    // Merged, a source has given all it has: what it holds (a WiGLE
    // file's grouped table) goes before the next is read.
    if (run.options.merge) source.reset();
  }
  if (StepEnd ended = checkSomethingRead(run)) return ended;
  if (run.options.merge) {
    if (run.excluding && run.options.position == PositionRule::kEstimated) {
      excludeByEstimate(run);
    }
    run.excluded = static_cast<std::int64_t>(run.merge.excludedCount());
    run.counted = static_cast<std::int64_t>(run.merge.size()) - run.excluded;
    return std::nullopt;
  }
  for (std::unique_ptr<RecordSource>& source : run.sources) {
    FileIdentity identity;
    if (Status reopened = source->reopen(&identity); !reopened.isOk()) {
      return fail(run.console, RunError::kInput, reopened);
    }
    if (!source->status().isOk()) {
      return fail(run.console, RunError::kInputRead, source->status());
    }
    if (sightings != nullptr) run.sightings->forwardTo(sightings);
    run.guard.addInput(identity,
                       run.onFiles ? "an input file" : "the summary file");
  }
  return std::nullopt;
}

// Whether the output of `kind` has a file of the track beside it: only
// where the inputs held a track.
bool hasTrackFile(const RunState& run, const OutputKind& kind) {
  return run.tracking && kind.trackPathOf != nullptr &&
         !run.track.pieces().empty();
}

// The outputs made: the folders of the pages, the manufacturer table, page
// 1 and the outputs of the table the options ask for, each begun.
StepEnd makeOutputs(RunState& run) {
  const RunSettings& settings = run.settings;
  // The first place that holds a file; without one, lookups in the first
  // fail as not found and the run says so once.
  const MakerTablePlace* table = nullptr;
  for (const MakerTablePlace& place : run.makerTables) {
    FileIdentity identity;
    if (run.files.identityOf(place.path, &identity).isOk() &&
        identity.kind == FileKind::kRegular) {
      table = &place;
      break;
    }
  }
  if (run.onFiles && table != nullptr) {
    run.console.write("Makers from " + table->path +
                      (table->registry ? " (the IEEE registry)\n" : "\n"));
  }
  if (table == nullptr) table = &run.makerTables.front();
  ManufacturerTable& manufacturers =
      run.manufacturers.emplace(run.files, table->path);
  if (table->registry) manufacturers.readAsRegistry();
  run.guard.addInput([&manufacturers] { return manufacturers.identity(); },
                     "the manufacturer table");
  // Every output is judged before any is created or emptied, so a run
  // refused for one of them leaves the others as they were.
  std::vector<OutputGuard::PlannedOutput> planned = {
      {pageFileName(settings.outputBase, settings.outputExtension, 1),
       "page 1"}};
  std::vector<RunError> failures = {RunError::kPageCreate};
  for (const OutputKind& kind : outputKinds()) {
    const auto asked = run.options.outputs.find(kind.option);
    if (asked == run.options.outputs.end()) continue;
    const std::string path =
        outputPathOf(kind, asked->second, settings.outputBase);
    planned.push_back({path, std::string(kind.description)});
    failures.push_back(kind.failure);
    if (hasTrackFile(run, kind)) {
      planned.push_back(
          {kind.trackPathOf(path), std::string(kind.trackDescription)});
      failures.push_back(kind.failure);
    }
  }
  std::size_t refused = 0;
  if (Status judged = run.guard.checkBeforeCreating(planned, &refused);
      !judged.isOk()) {
    return fail(run.console, failures[refused], judged);
  }
  if (run.options.outputBase) {
    std::vector<std::string> created;
    Status made = createFoldersOf(run.files, settings.outputBase, &created);
    for (const std::string& folder : created) {
      run.console.write("Created the folder " + folder + "\n");
    }
    if (!made.isOk()) {
      return fail(run.console, RunError::kPageCreate, made);
    }
  }
  OutputHeading heading{settings.outputBase,
                        settings.outputExtension,
                        settings.pageTitle,
                        {},
                        "Quorvel " + std::string(kVersion),
                        inputKindsInWords(run.kinds)};
  for (const RunOptions::Input& input : run.inputs) {
    heading.inputs.push_back(input.path);
  }
  PageOutput& pages =
      run.pages.emplace(run.guard, run.console, run.rowsPerPage,
                        totalPagesFor(run.counted, run.rowsPerPage));
  if (Status begun = pages.begin(heading); !begun.isOk()) {
    return fail(run.console, RunError::kPageCreate, begun);
  }
  for (const OutputKind& kind : outputKinds()) {
    const auto asked = run.options.outputs.find(kind.option);
    if (asked == run.options.outputs.end()) continue;
    const std::string path =
        outputPathOf(kind, asked->second, settings.outputBase);
    const bool withTrackFile = hasTrackFile(run, kind);
    for (bool trackFile : {false, true}) {
      if (trackFile && !withTrackFile) break;
      MadeOutput& made = run.outputs.emplace_back();
      made.kind = &kind;
      made.description = trackFile ? kind.trackDescription : kind.description;
      made.path = trackFile ? kind.trackPathOf(path) : path;
      made.files = run.guard.filesFor(std::string(made.description));
      made.sink =
          (trackFile ? kind.makeTrack : kind.make)(*made.files, made.path);
      if (Status begun = made.sink->begin(heading); !begun.isOk()) {
        pages.abandon();
        return fail(run.console, kind.failure, begun);
      }
      if (run.overviewSightings && kind.option == "overview" && !trackFile) {
        run.overview = dynamic_cast<OverviewWriter*>(made.sink.get());
      }
    }
  }
  return std::nullopt;
}

// One record of the page pass, to the pages and every other output.
StepEnd writeRecord(RunState& run) {
  PageOutput& pages = *run.pages;
  std::string_view maker;
  Status lookup =
      run.noMakers ? Status::ok()
                   : run.manufacturers->lookupManufacturer(run.record, &maker);
  if (!lookup.isOk() && run.onFiles && lookup.isNotFound()) {
    // Files named on the command line convert without the table.
    run.console.writeError("quorvel: " + lookup.toString() +
                           ": the Manufacturer cells are left empty (make "
                           "one with: quorvel-macs "
                           "/usr/share/ieee-data/oui.txt)");
    run.noMakers = true;
    maker = {};
    lookup = Status::ok();
  }
  if (!lookup.isOk()) {
    pages.abandonAtMaker(run.record);
    if (lookup.isNotFound()) {
      lookup = Status::error(
          lookup.path(),
          lookup.reason() +
              " (make one with: quorvel-macs /usr/share/ieee-data/oui.txt)");
    }
    return fail(run.console, RunError::kTable, lookup);
  }
  const OutputRow row{
      run.record,          maker,         run.record.date, pages.pageNumber(),
      pages.pageCreated(), !run.noMakers, run.recordInput};
  if (Status written = pages.add(row); !written.isOk()) {
    return fail(run.console, RunError::kPageWrite, written);
  }
  for (MadeOutput& output : run.outputs) {
    if (Status added = output.sink->add(row); !added.isOk()) {
      pages.abandon();
      return fail(run.console, output.kind->failure, added);
    }
  }
  if (run.overview != nullptr) {
    OverviewSightings& sightings = *run.overviewSightings;
    Status given = run.options.merge
                       ? sightings.handKeptTo(*run.overview, run.recordNetwork)
                       : sightings.handTo(*run.overview);
    if (!given.isOk()) {
      pages.abandon();
      return fail(run.console, RunError::kReportWrite, given);
    }
  }
  run.console.showProgress(progressLine(pages.processedCount(), run.progress));
  if (Status turned = pages.nextRow(); !turned.isOk()) {
    return fail(run.console, RunError::kPageWrite, turned);
  }
  return std::nullopt;
}

// Counts the record's network once when an earlier file held it too.
void noteFileOfMac(RunState& run, std::size_t file) {
  constexpr std::uint32_t kCounted = 0x80000000u;
  const std::uint32_t number = static_cast<std::uint32_t>(file + 1);
  bool isNew = false;
  std::uint32_t& first = run.fileOfMac.find(*run.record.mac, &isNew);
  if (isNew) {
    first = number;
  } else if ((first & kCounted) == 0 && first != number) {
    first |= kCounted;
    ++run.inSeveralFiles;
  }
}

// The page pass: the merged networks, or each source's records in turn,
// without those the rules leave out.
StepEnd pagePass(RunState& run) {
  if (run.options.merge) {
    for (std::size_t i = 0; i < run.merge.size(); ++i) {
      if (run.merge.excluded(i)) continue;
      fillMerged(run, i);
      run.recordNetwork = i;
      if (StepEnd ended = writeRecord(run)) return ended;
    }
    return std::nullopt;
  }
  const bool severalFiles = run.sources.size() >= 2;
  for (std::size_t i = 0; i < run.sources.size(); ++i) {
    std::unique_ptr<RecordSource>& source = run.sources[i];
    run.recordInput = static_cast<std::int32_t>(i);
    while (nextRecord(run, *source)) {
      if (leavesOut(run)) {
        if (run.overviewSightings) run.overviewSightings->drop();
        continue;
      }
      if (severalFiles && run.record.mac) noteFileOfMac(run, i);
      if (StepEnd ended = writeRecord(run)) return ended;
    }
    if (!source->status().isOk()) {
      run.pages->abandon();
      return fail(run.console, RunError::kInputRead, source->status());
    }
    source.reset();  // what it held in memory
  }
  if (run.inSeveralFiles > 0) {
    run.console.writeError(
        "quorvel: " +
        countOf(run.inSeveralFiles, " network is", " networks are") +
        " in more than one file; --merge gives one row per network");
  }
  return std::nullopt;
}

// The icons beside the pages (the maps elsewhere name them there), once
// every other file of the run stands, so none of them can be at an icon's
// name unseen: an icon is written only where nothing stands.
Status writeIconsBesidePages(RunState& run) {
  std::unique_ptr<OutputFiles> outputs = run.guard.filesFor("an icon");
  std::vector<std::string> warnings;
  Status status =
      writeIcons(*outputs, run.files, folderOf(run.settings.outputBase),
                 kPageIcons, &warnings);
  for (const std::string& warning : warnings) {
    run.console.writeError("quorvel: " + warning);
  }
  return status;
}

// Every output ended and closed, pages first, then the icons.
StepEnd finishOutputs(RunState& run) {
  if (Status finished = run.pages->finish(); !finished.isOk()) {
    return fail(run.console, RunError::kPageWrite, finished);
  }
  for (MadeOutput& output : run.outputs) {
    if (!output.kind->drawsTrack) continue;
    for (const TrackPiece& piece : run.track.pieces()) {
      if (Status added = output.sink->addTrack(piece); !added.isOk()) {
        return fail(run.console, output.kind->failure, added);
      }
    }
  }
  for (MadeOutput& output : run.outputs) {
    if (Status finished = output.sink->finish(); !finished.isOk()) {
      return fail(run.console, output.kind->failure, finished);
    }
  }
  if (run.options.writeIcons || (run.onFiles && !run.options.noIcons)) {
    if (Status written = writeIconsBesidePages(run); !written.isOk()) {
      return fail(run.console, RunError::kReportWrite, written);
    }
  }
  return std::nullopt;
}

// What a run that was given options or files wrote, one line an output:
// "Wrote 3 pages: out/drive.html to out/drive_3.html", "Wrote the
// overview: out/drive-overview.html".
void tellWhatWasWritten(RunState& run) {
  const PageOutput& pages = *run.pages;
  std::string line = "Wrote " +
                     countOf(pages.pagesCreated(), " page: ", " pages: ") +
                     pages.firstPageName();
  if (pages.pagesCreated() > 1) line += " to " + pages.lastPageName();
  run.console.write(line + "\n");
  for (const MadeOutput& output : run.outputs) {
    run.console.write("Wrote " + std::string(output.description) + ": " +
                      output.path + "\n");
  }
}

// What was left out, and the farewell with its wait for a key.
ExitStatus farewell(RunState& run) {
  Console& console = run.console;
  console.clear();
  for (const std::string& line : run.leftOutLines) console.write(line + "\n");
  if (run.excluding) {
    console.write(countOf(run.excluded, " network", " networks") +
                  " left out by the exclusions\n");
  }
  // Every map leaves off the same records: the first map tells.
  for (const MadeOutput& output : run.outputs) {
    const std::optional<std::int64_t> count = output.sink->pointsLeftOff();
    if (!count) continue;
    if (*count > 0) {
      console.write(countOf(*count, " access point", " access points") +
                    " without a position left off the maps\n");
    }
    break;
  }
  if (run.options.changeTheRun()) tellWhatWasWritten(run);
  console.write("Log Parcing Complete!\n");
  console.write("Thanks for using Quorvel\n");
  console.write("For the latest version visit " + std::string(kProgramAddress) +
                "\n");
  if (run.options.waitForKey) {
    console.write("\n");
    console.write("Press any key to continue.\n");
    console.waitForKey();
  }
  return run.pages->pageMissing() ? ExitStatus::kPagesMissing
                                  : ExitStatus::kComplete;
}

}  // namespace

ExitStatus runConversion(FileSystem& files, Console& console,
                         const RunOptions& options) {
  console.write(
      "Welcome to the NetStumbler Summary to HTML converter app by "
      "OSKAVIR\n");
  RunState run(files, console, options);
  for (StepEnd (*step)(RunState&) :
       {mergeSettings, countInputs, makeOutputs, pagePass, finishOutputs}) {
    if (StepEnd ended = step(run)) return *ended;
  }
  return farewell(run);
}

}  // namespace quorvel
