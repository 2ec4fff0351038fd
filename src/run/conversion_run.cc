#include "run/conversion_run.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "icons/icon_files.h"
#include "input/field_reader.h"
#include "input/input_stream.h"
#include "input/manufacturer_table.h"
#include "input/record_source.h"
#include "input/settings_reader.h"
#include "pages/page_template.h"
#include "pages/page_writer.h"
#include "run/map_exports.h"
#include "run/network_merge.h"
#include "run/output_guard.h"
#include "run/report_exports.h"

namespace quorvel {
namespace {

constexpr const char* kSettingsFile = "quorvel.ini";
constexpr const char* kManufacturerFile = "macs.dat";
constexpr std::string_view kNoInput = "Error 1: Unable to open input file!";
constexpr std::string_view kCannotWrite =
    "Error 5: Unable to write output file!";
constexpr std::string_view kCannotRead = "Error 6: Unable to read input file!";
constexpr std::string_view kCannotWriteMap =
    "Error 7: Unable to write map file!";
constexpr std::string_view kCannotWriteReport =
    "Error 8: Unable to write report file!";

// The console message of an error that ends the run, and the reason on
// standard error.
ExitStatus fail(Console& console, std::string_view message, const Status& why) {
  console.write(message);
  console.write("\n");
  console.flush();
  if (!why.isOk()) console.writeError("quorvel: " + why.toString());
  return ExitStatus::kFailed;
}

// The icons beside page 1 and beside the KML map when it is elsewhere,
// once every other file of the run stands, so none of them can be at an
// icon's name unseen: an icon is written only where nothing stands.
Status writeIconsBesideOutputs(OutputGuard& guard, Console& console,
                               const RunOptions& options,
                               const std::string& outputBase) {
  std::unique_ptr<FileSystem> files = guard.filesFor("an icon");
  std::vector<std::string> folders = {folderOf(outputBase)};
  if (options.kmlPath && !options.kmlPath->empty() &&
      folderOf(*options.kmlPath) != folders[0]) {
    folders.push_back(folderOf(*options.kmlPath));
  }
  for (const std::string& folder : folders) {
    std::vector<std::string> warnings;
    Status status = writeIcons(*files, folder, kPageIcons, &warnings);
    for (const std::string& warning : warnings) {
      console.writeError("quorvel: " + warning);
    }
    if (!status.isOk()) return status;
  }
  return Status::ok();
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

// A file named on the command line is a summary only when the survey
// tool's header names it one before its first data line.  `unreadable`
// tells a failure to read it (a read error, a line over the limit) from
// a file that is not one.
Status checkSummaryHeader(FileSystem& files, const std::string& path,
                          bool* unreadable) {
  InputStream stream = InputStream::open(files, path);
  std::string line;
  while (!stream.atEnd() && !stream.failed()) {
    readFieldInto(stream, '\n', line);
    if (line.empty()) continue;
    if (line.starts_with("# $Creator:") || line.starts_with("# $Format:")) {
      return Status::ok();
    }
    if (line.front() != '#') break;
  }
  *unreadable = stream.opened() && !stream.status().isOk();
  if (!stream.status().isOk()) return stream.status();
  return Status::error(path,
                       "not a survey file: no \"# $Creator:\" or \"# "
                       "$Format:\" line before its first data line");
}

// Creates the folders of `base` that are missing, outermost first, and
// says so on the console.
Status createFoldersOf(FileSystem& files, Console& console,
                       const std::string& base) {
  for (std::size_t at = base.find_first_of("/\\", 1); at != std::string::npos;
       at = base.find_first_of("/\\", at + 1)) {
    const std::string folder = base.substr(0, at);
    if (folder.empty() || folder.back() == ':' || folder == "." ||
        folder == "..") {
      continue;
    }
    bool created = false;
    if (Status status = files.createDirectory(folder, &created);
        !status.isOk()) {
      return status;
    }
    if (created) console.write("Created the folder " + folder + "\n");
  }
  return Status::ok();
}

std::string countOf(std::int64_t count, const char* one, const char* many) {
  return std::to_string(count) + (count == 1 ? one : many);
}

}  // namespace

ExitStatus runConversion(FileSystem& files, Console& console,
                         const RunOptions& options) {
  console.write(
      "Welcome to the NetStumbler Summary to HTML converter app by "
      "OSKAVIR\n");

  const bool onFiles = !options.inputs.empty();
  OutputGuard guard(files);
  RunSettings settings;
  bool haveSettings = false;
  {
    FileIdentity identity;
    InputStream file = InputStream::open(files, kSettingsFile, &identity);
    if (file.opened()) {
      settings = readSettings(file);
      if (!file.status().isOk()) {
        return fail(console, "Error 0: Unable to open quorvel.ini!",
                    file.status());
      }
      guard.addInput(identity, "the settings file");
      haveSettings = true;
    } else if (!onFiles || !file.status().isNotFound()) {
      const ExitStatus failed =
          fail(console, "Error 0: Unable to open quorvel.ini!", file.status());
      if (!onFiles && file.status().isNotFound()) {
        console.writeError(
            "quorvel: give a survey file (quorvel survey.txt) or write "
            "quorvel.ini (see man quorvel)");
      }
      return failed;
    }
  }
  if (onFiles && !haveSettings) {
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
  } else if (onFiles && !haveSettings) {
    settings.pageTitle = lastPartOf(settings.outputBase);
  }

  const std::int64_t rowsPerPage = decimalValue(settings.recordsPerPage);
  if (rowsPerPage < 1) {
    // Named after where the value came from: the option or the file.
    return fail(
        console, "Error 4: Records per page must be at least 1!",
        Status::error(options.recordsPerPage ? "--rows" : kSettingsFile,
                      "records per page is \"" + settings.recordsPerPage +
                          "\", not a whole number of 1 or more"));
  }
  if (!isPlainNumber(settings.recordsPerPage)) {
    console.writeError("quorvel: records per page \"" +
                       settings.recordsPerPage + "\" is read as " +
                       std::to_string(rowsPerPage));
  }

  Exclusions exclusions = options.exclusions;
  for (const std::string& path : options.exclusionFiles) {
    FileIdentity identity;
    InputStream rules = InputStream::open(files, path, &identity);
    if (!rules.opened()) return fail(console, kNoInput, rules.status());
    if (Status added = exclusions.addFrom(rules, path); !added.isOk()) {
      return fail(console, kNoInput, added);
    }
    guard.addInput(identity, "an exclusion file");
  }
  const bool excluding = !exclusions.empty();

  std::vector<RunOptions::Input> inputs = options.inputs;
  if (!onFiles) inputs.push_back({settings.inputPath, ""});
  std::vector<InputKind> kinds;
  bool unreadable = false;  // the last input opened failed in a read
  const auto open = [&](const RunOptions::Input& input,
                        std::unique_ptr<RecordSource>* source) {
    InputKind kind = InputKind::kSummary;
    Status opened = openRecordSource(files, input.path, source, &kind);
    kinds.push_back(kind);
    if (opened.isOk() && onFiles && kind == InputKind::kSummary) {
      opened = checkSummaryHeader(files, input.path, &unreadable);
    }
    if (!opened.isOk() && !unreadable && !input.afterOption.empty()) {
      opened = Status::error(opened.path(),
                             opened.reason() + " (to name the output, write " +
                                 input.afterOption + "=" + input.path + ")");
    }
    return opened;
  };

  // The counting pass: each input counted, or walked where the rules or
  // the merge need its records.
  std::vector<std::unique_ptr<RecordSource>> sources(inputs.size());
  std::vector<std::string> leftOutLines;
  NetworkMerge merge;
  std::int64_t counted = 0;
  std::int64_t excluded = 0;
  AccessPointRecord record;
  std::string currentDate;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    std::unique_ptr<RecordSource>& source = sources[i];
    if (Status opened = open(inputs[i], &source); !opened.isOk()) {
      return fail(console, unreadable ? kCannotRead : kNoInput, opened);
    }
    std::int64_t count = 0;
    if (Status status = source->count(&count); !status.isOk()) {
      return fail(console, kCannotRead, status);
    }
    if (const std::int64_t bad = source->unreadableCount(); bad > 0) {
      leftOutLines.push_back(
          countOf(bad, " row of ", " rows of ") + inputs[i].path +
          (bad == 1 ? " could not be read and was left out"
                    : " could not be read and were left out"));
      for (const UnreadableRow& row : source->unreadable()) {
        console.writeError("quorvel: " + inputs[i].path + ":" +
                           std::to_string(row.line) + ": " + row.reason);
      }
    }
    if (!options.merge && !excluding) {
      counted += count;
      continue;
    }
    FileIdentity identity;
    if (Status reopened = source->reopen(&identity); !reopened.isOk()) {
      return fail(console, kNoInput, reopened);
    }
    guard.addInput(identity, "an input file");
    currentDate.clear();
    while (source->next(record, currentDate)) {
      const bool leftOut = excluding && exclusions.excludes(record);
      if (options.merge) {
        merge.add(record, currentDate, leftOut);
      } else if (leftOut) {
        ++excluded;
      } else {
        ++counted;
      }
    }
    if (!source->status().isOk()) {
      return fail(console, kCannotRead, source->status());
    }
  }
  if (options.merge) {
    excluded = static_cast<std::int64_t>(merge.excludedCount());
    counted = static_cast<std::int64_t>(merge.size()) - excluded;
  }
  const std::int64_t totalPages = totalPagesFor(counted, rowsPerPage);
  // The page pass: each source opened again (walked again, when the rules
  // walked it above).
  if (!options.merge) {
    for (std::size_t i = 0; i < sources.size(); ++i) {
      FileIdentity identity;
      if (Status reopened = sources[i]->reopen(&identity); !reopened.isOk()) {
        return fail(console, kNoInput, reopened);
      }
      if (!sources[i]->status().isOk()) {
        return fail(console, kCannotRead, sources[i]->status());
      }
      guard.addInput(identity, onFiles ? "an input file" : "the summary file");
    }
  }

  if (options.outputBase) {
    if (Status made = createFoldersOf(files, console, settings.outputBase);
        !made.isOk()) {
      return fail(console, "Error 2: Unable to open output file!", made);
    }
  }
  ManufacturerTable manufacturers(files, kManufacturerFile);
  guard.addInput([&manufacturers] { return manufacturers.identity(); },
                 "the manufacturer table");
  PageWriter pages({settings.outputBase, settings.outputExtension,
                    settings.pageTitle, inputKindsInWords(kinds)},
                   rowsPerPage, totalPages);
  {
    std::unique_ptr<WritableFile> file;
    Status status =
        guard.createPage(pages.pageName(), pages.pageNumber(), &file);
    if (!status.isOk()) {
      return fail(console, "Error 2: Unable to open output file!", status);
    }
    pages.beginPage(std::move(file));
  }
  MapExports maps(guard);
  if (Status begun =
          maps.begin(options, settings.outputBase, settings.pageTitle);
      !begun.isOk()) {
    (void)pages.abandon();  // the map's failure is the one reported
    return fail(console, kCannotWriteMap, begun);
  }
  ReportExports reports(guard);
  ReportHeading heading{
      settings.outputBase, settings.outputExtension, settings.pageTitle, {}};
  for (const RunOptions::Input& input : inputs) {
    heading.inputs.push_back(input.path);
  }
  if (Status begun = reports.begin(options, heading); !begun.isOk()) {
    (void)pages.abandon();  // the report's failure is the one reported
    return fail(console, kCannotWriteReport, begun);
  }

  std::array<char, 48> progress;
  bool pageMissing = false;
  bool pageCreated = true;  // the page that is open has a file
  bool noMakers = false;
  // One row of the pages, the maps and the reports; a status to end the
  // run with, or nothing to go on.
  const auto writeRecord = [&]() -> std::optional<ExitStatus> {
    std::string_view maker;
    Status lookup = noMakers ? Status::ok()
                             : manufacturers.lookupManufacturer(record, &maker);
    if (!lookup.isOk() && onFiles && lookup.isNotFound()) {
      // Files named on the command line convert without the table.
      console.writeError("quorvel: " + lookup.toString() +
                         ": the Manufacturer cells are left empty (make one "
                         "with: quorvel-macs /usr/share/ieee-data/oui.txt)");
      noMakers = true;
      maker = {};
      lookup = Status::ok();
    }
    if (!lookup.isOk()) {
      // The page keeps what it has; the table's failure is the one reported.
      (void)pages.abandonAtMaker(record);
      if (lookup.isNotFound()) {
        lookup = Status::error(
            lookup.path(),
            lookup.reason() +
                " (make one with: quorvel-macs /usr/share/ieee-data/oui.txt)");
      }
      return fail(console, "Error 3: Unable to open macs.dat!", lookup);
    }
    if (Status written = pages.writeRow(record, currentDate, maker);
        !written.isOk()) {
      return fail(console, kCannotWrite, written);
    }
    if (Status mapped = maps.add(record, maker, currentDate); !mapped.isOk()) {
      (void)pages.abandon();  // the map's failure is the one reported
      return fail(console, kCannotWriteMap, mapped);
    }
    if (Status reported = reports.add(record, maker, currentDate,
                                      pages.pageNumber(), pageCreated);
        !reported.isOk()) {
      (void)pages.abandon();  // the report's failure is the one reported
      return fail(console, kCannotWriteReport, reported);
    }
    console.showProgress(progressLine(pages.processedCount(), progress));

    if (pages.pageFull()) {
      if (Status ended = pages.endPage(); !ended.isOk()) {
        return fail(console, kCannotWrite, ended);
      }
      std::unique_ptr<WritableFile> file;
      Status created =
          guard.createPage(pages.pageName(), pages.pageNumber(), &file);
      pageCreated = created.isOk();
      if (created.isOk()) {
        console.write(" Next File\n");
      } else {
        console.write("ERROR CREATING NEW FILE!\n");
        console.writeError("quorvel: " + created.toString());
        pageMissing = true;
      }
      pages.beginPage(std::move(file));
    }
    pages.nextRow();
    return std::nullopt;
  };

  if (options.merge) {
    for (std::size_t i = 0; i < merge.size(); ++i) {
      if (merge.excluded(i)) continue;
      merge.fill(i, record, currentDate);
      if (std::optional<ExitStatus> ended = writeRecord()) return *ended;
    }
  } else {
    for (std::unique_ptr<RecordSource>& source : sources) {
      currentDate.clear();
      while (source->next(record, currentDate)) {
        if (excluding && exclusions.excludes(record)) continue;
        if (std::optional<ExitStatus> ended = writeRecord()) return *ended;
      }
      if (!source->status().isOk()) {
        // The pages keep what they have; the read failure is the one
        // reported.
        (void)pages.abandon();
        return fail(console, kCannotRead, source->status());
      }
      source.reset();  // what it held in memory
    }
  }

  if (Status finished = pages.finish(); !finished.isOk()) {
    return fail(console, kCannotWrite, finished);
  }
  if (Status finished = maps.finish(); !finished.isOk()) {
    return fail(console, kCannotWriteMap, finished);
  }
  if (Status finished = reports.finish(); !finished.isOk()) {
    return fail(console, kCannotWriteReport, finished);
  }
  if (options.writeIcons) {
    if (Status written = writeIconsBesideOutputs(guard, console, options,
                                                 settings.outputBase);
        !written.isOk()) {
      return fail(console, kCannotWriteReport, written);
    }
  }

  console.clear();
  for (const std::string& line : leftOutLines) console.write(line + "\n");
  if (excluding) {
    console.write(countOf(excluded, " network", " networks") +
                  " left out by the exclusions\n");
  }
  if (std::optional<std::string> line = maps.leftOffLine(reports.geojson())) {
    console.write(*line + "\n");
  }
  console.write("Log Parcing Complete!\n");
  console.write("Thanks for using Quorvel\n");
  console.write("For the latest version visit " + std::string(kProgramAddress) +
                "\n");
  if (options.waitForKey) {
    console.write("\n");
    console.write("Press any key to continue.\n");
    console.waitForKey();
  }
  return pageMissing ? ExitStatus::kPagesMissing : ExitStatus::kComplete;
}

}  // namespace quorvel
