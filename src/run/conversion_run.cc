#include "run/conversion_run.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <string>
#include <utility>

#include "input/field_reader.h"
#include "input/input_stream.h"
#include "input/manufacturer_table.h"
#include "input/record_source.h"
#include "input/settings_reader.h"
#include "pages/page_template.h"
#include "pages/page_writer.h"
#include "run/map_exports.h"
#include "run/protected_files.h"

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

// The console message of an error that ends the run, and the reason on
// standard error.
ExitStatus fail(Console& console, std::string_view message, const Status& why) {
  console.write(message);
  console.write("\n");
  console.flush();
  if (!why.isOk()) console.writeError("quorvel: " + why.toString());
  return ExitStatus::kFailed;
}

// Creates a page file, unless the name reaches a protected file.  A new
// file at a free name cannot be one; for a name that is taken, the one
// status check of the name happens before anything is emptied.
Status createPage(FileSystem& files, ProtectedFiles& protectedFiles,
                  ManufacturerTable& table, const PageWriter& pages,
                  std::unique_ptr<WritableFile>* file) {
  const std::string name = pages.pageName();
  FileIdentity created;
  bool isNew = false;
  if (Status status = files.createIfAbsent(name, file, &created, &isNew);
      !status.isOk() || isNew) {
    if (isNew) protectedFiles.addPage(created, pages.pageNumber());
    return status;
  }
  if (Status refused = protectedFiles.check(files, name, table);
      !refused.isOk()) {
    return refused;
  }
  Status status = files.createForWriting(name, file, &created);
  if (status.isOk()) protectedFiles.addPage(created, pages.pageNumber());
  return status;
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

  ProtectedFiles protectedFiles;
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
    protectedFiles.addInput(identity, "the settings file");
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
  protectedFiles.addInput(inputIdentity, "the summary file");

  ManufacturerTable manufacturers(files, kManufacturerFile);
  PageWriter pages(
      {settings.outputBase, settings.outputExtension, settings.pageTitle},
      rowsPerPage, totalPages);
  {
    std::unique_ptr<WritableFile> file;
    Status status =
        createPage(files, protectedFiles, manufacturers, pages, &file);
    if (!status.isOk()) {
      return fail(console, "Error 2: Unable to open output file!", status);
    }
    pages.beginPage(std::move(file));
  }
  MapExports maps(files, protectedFiles, manufacturers);
  if (Status begun =
          maps.begin(options, settings.outputBase, settings.pageTitle);
      !begun.isOk()) {
    pages.abandon();
    return fail(console, kCannotWriteMap, begun);
  }

  AccessPointRecord record;
  std::array<char, 48> progress;
  std::string currentDate;
  bool pageMissing = false;
  while (source->next(record, currentDate)) {
    std::string_view maker;
    Status lookup = manufacturers.lookupManufacturer(record, &maker);
    if (!lookup.isOk()) {
      pages.abandonAtMaker(record);  // the page keeps what it has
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
      pages.abandon();
      return fail(console, kCannotWriteMap, mapped);
    }
    console.showProgress(progressLine(pages.processedCount(), progress));

    if (pages.pageFull()) {
      if (Status ended = pages.endPage(); !ended.isOk()) {
        return fail(console, kCannotWrite, ended);
      }
      std::unique_ptr<WritableFile> file;
      Status created =
          createPage(files, protectedFiles, manufacturers, pages, &file);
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
    pages.abandon();  // the pages keep what they have
    return fail(console, kCannotRead, source->status());
  }

  if (Status finished = pages.finish(); !finished.isOk()) {
    return fail(console, kCannotWrite, finished);
  }
  if (Status finished = maps.finish(); !finished.isOk()) {
    return fail(console, kCannotWriteMap, finished);
  }

  console.clear();
  if (std::optional<std::string> line = maps.leftOffLine()) {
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
