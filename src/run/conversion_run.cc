#include "run/conversion_run.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "input/field_reader.h"
#include "input/input_stream.h"
#include "input/manufacturer_table.h"
#include "input/settings_reader.h"
#include "input/summary_reader.h"
#include "pages/page_template.h"
#include "pages/page_writer.h"

namespace quorvel {
namespace {

constexpr const char* kSettingsFile = "quorvel.ini";
constexpr const char* kManufacturerFile = "macs.dat";
constexpr std::string_view kNoInput = "Error 1: Unable to open input file!";
constexpr std::string_view kCannotWrite =
    "Error 5: Unable to write output file!";
constexpr std::string_view kCannotRead = "Error 6: Unable to read input file!";

// The console message of an error that ends the run, and the reason on
// standard error.
ExitStatus fail(Console& console, std::string_view message, const Status& why) {
  console.write(message);
  console.write("\n");
  console.flush();
  if (!why.isOk()) console.writeError("quorvel: " + why.toString());
  return ExitStatus::kFailed;
}

// The files a page must never replace: the run's inputs, and the pages
// the run has already written.
class ProtectedFiles {
 public:
  void addInput(const FileIdentity& identity, std::string what) {
    inputs_.push_back({identity, std::move(what)});
  }
  void addPage(const FileIdentity& identity, std::int64_t pageNumber) {
    pages_.insert({{identity.device, identity.inode}, pageNumber});
  }

  // Why `target` may not be written, or nothing.  `table` is the
  // manufacturer table as it is now.
  std::optional<std::string> refusal(
      const FileIdentity& target,
      const std::optional<FileIdentity>& table) const {
    for (const auto& [identity, what] : inputs_) {
      if (identity.sameFileAs(target)) return "refused: it is " + what;
    }
    if (table && table->sameFileAs(target)) {
      return "refused: it is the manufacturer table";
    }
    auto page = pages_.find({target.device, target.inode});
    if (page != pages_.end()) {
      return "refused: it is page " + std::to_string(page->second) +
             " of this run";
    }
    return std::nullopt;
  }

 private:
  std::vector<std::pair<FileIdentity, std::string>> inputs_;
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::int64_t> pages_;
};

// Creates a page file, unless the name reaches a protected file.  The one
// status check of the name happens before anything is emptied.
Status createPage(FileSystem& files, ProtectedFiles& protectedFiles,
                  ManufacturerTable& table, const PageWriter& pages,
                  std::unique_ptr<WritableFile>* file) {
  const std::string name = pages.pageName();
  FileIdentity existing;
  if (files.identityOf(name, &existing).isOk()) {
    if (std::optional<std::string> why =
            protectedFiles.refusal(existing, table.identity())) {
      return Status::error(name, *why);
    }
  }
  FileIdentity created;
  Status status = files.createForWriting(name, file, &created);
  if (status.isOk()) protectedFiles.addPage(created, pages.pageNumber());
  return status;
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

  std::int64_t totalPages = 0;
  {
    InputStream summary = InputStream::open(files, settings.inputPath);
    if (!summary.opened()) return fail(console, kNoInput, summary.status());
    if (isNativeSurveyLog(summary)) {
      console.write(kNoInput);
      console.write("\n");
      return fail(console,
                  "This is a NetStumbler log (.ns1), not a text summary: "
                  "export it from NetStumbler as a text summary first.",
                  Status::error(settings.inputPath,
                                "a NetStumbler log, not a text summary"));
    }
    totalPages = totalPagesFor(countDataLines(summary), rowsPerPage);
    if (!summary.status().isOk()) {
      return fail(console, kCannotRead, summary.status());
    }
  }

  FileIdentity summaryIdentity;
  InputStream summary =
      InputStream::open(files, settings.inputPath, &summaryIdentity);
  if (!summary.opened()) return fail(console, kNoInput, summary.status());
  protectedFiles.addInput(summaryIdentity, "the summary file");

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

  AccessPointRecord record;
  std::string currentDate;
  bool pageMissing = false;
  for (;;) {
    LineKind kind = readNextLine(summary, currentDate, record);
    if (kind == LineKind::kEnd) break;
    if (kind == LineKind::kHeader) continue;

    std::string_view maker;
    Status lookup =
        manufacturers.lookupManufacturer(manufacturerKey(record), &maker);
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
    console.showProgress(std::to_string(pages.processedCount()) +
                         " Access Points Processed");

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
  if (!summary.status().isOk()) {
    pages.abandon();  // the pages keep what they have
    return fail(console, kCannotRead, summary.status());
  }

  if (Status finished = pages.finish(); !finished.isOk()) {
    return fail(console, kCannotWrite, finished);
  }

  console.clear();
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
