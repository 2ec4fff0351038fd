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

}  // namespace

ExitStatus runConversion(FileSystem& files, Console& console,
                         const RunOptions& options) {
  console.write(
      "Welcome to the NetStumbler Summary to HTML converter app by "
      "OSKAVIR\n");

  OutputGuard guard(files);
  RunSettings settings;
  {
    FileIdentity identity;
    InputStream file = InputStream::open(files, kSettingsFile, &identity);
    if (!file.opened()) {
      return fail(console, "Error 0: Unable to open quorvel.ini!",
                  file.status());
    }
    settings = readSettings(file);
    if (!file.status().isOk()) {
      return fail(console, "Error 0: Unable to open quorvel.ini!",
                  file.status());
    }
    guard.addInput(identity, "the settings file");
  }

  const std::int64_t rowsPerPage = decimalValue(settings.recordsPerPage);
  if (rowsPerPage < 1) {
    return fail(console, "Error 4: Records per page must be at least 1!",
                Status::error(kSettingsFile, "records per page is \"" +
                                                 settings.recordsPerPage +
                                                 "\", not a number from 1"));
  }

  // The counting pass, then the input opened again for the page pass.
  std::unique_ptr<RecordSource> source;
  if (Status opened = openRecordSource(files, settings.inputPath, &source);
      !opened.isOk()) {
    return fail(console, kNoInput, opened);
  }
  std::int64_t counted = 0;
  if (Status status = source->count(&counted); !status.isOk()) {
    return fail(console, kCannotRead, status);
  }
  const std::int64_t totalPages = totalPagesFor(counted, rowsPerPage);
  FileIdentity inputIdentity;
  if (Status reopened = source->reopen(&inputIdentity); !reopened.isOk()) {
    return fail(console, kNoInput, reopened);
  }
  if (!source->status().isOk()) {
    return fail(console, kCannotRead, source->status());
  }
  guard.addInput(inputIdentity, "the summary file");

  ManufacturerTable manufacturers(files, kManufacturerFile);
  guard.addInput([&manufacturers] { return manufacturers.identity(); },
                 "the manufacturer table");
  PageWriter pages(
      {settings.outputBase, settings.outputExtension, settings.pageTitle},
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
  if (Status begun = reports.begin(options, {settings.outputBase,
                                             settings.outputExtension,
                                             settings.pageTitle,
                                             {settings.inputPath}});
      !begun.isOk()) {
    (void)pages.abandon();  // the report's failure is the one reported
    return fail(console, kCannotWriteReport, begun);
  }

  AccessPointRecord record;
  std::array<char, 48> progress;
  std::string currentDate;
  bool pageMissing = false;
  bool pageCreated = true;  // the page that is open has a file
  while (source->next(record, currentDate)) {
    std::string_view maker;
    Status lookup = manufacturers.lookupManufacturer(record, &maker);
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
  }
  if (!source->status().isOk()) {
    // The pages keep what they have; the read failure is the one reported.
    (void)pages.abandon();
    return fail(console, kCannotRead, source->status());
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
  if (std::optional<std::string> line = maps.leftOffLine(reports.geojson())) {
    console.write(*line + "\n");
  }
  console.write("Log Parcing Complete!\n");
  console.write("Thanks for using Quorvel\n");
  console.write("For the latest version visit " + std::string(kProgramAddress) +
                "\n");
  console.write("\n");
  console.write("Press any key to continue.\n");
  if (options.waitForKey) console.waitForKey();
  return pageMissing ? ExitStatus::kPagesMissing : ExitStatus::kComplete;
}

}  // namespace quorvel
