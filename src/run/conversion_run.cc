#include "run/conversion_run.h"

#include <array>
#include <string>

#include "input/field_reader.h"
#include "input/input_stream.h"
#include "input/manufacturer_table.h"
#include "input/settings_reader.h"
#include "input/summary_reader.h"
#include "pages/access_point_row.h"
#include "pages/page_file.h"
#include "pages/page_sequence.h"
#include "pages/page_template.h"

namespace quorvel {
namespace {

constexpr const char* kSettingsFile = "quorvel.ini";
constexpr const char* kManufacturerFile = "macs.dat";
constexpr std::string_view kNoInput = "Error 1: Unable to open input file!";

int fail(Console& console, std::string_view message) {
  console.write(message);
  console.write("\n");
  console.flush();
  return kRunFailed;
}

}  // namespace

int runConversion(Console& console) {
  console.write(
      "Welcome to the NetStumbler Summary to HTML converter app by "
      "OSKAVIR\n");

  RunSettings settings;
  {
    InputStream file = InputStream::openFile(kSettingsFile);
    if (!file.opened()) {
      return fail(console, "Error 0: Unable to open quorvel.ini!");
    }
    settings = readSettings(file);
  }

  PageSequence pages;
  pages.rowsPerPage = decimalValue(settings.recordsPerPage);
  if (pages.rowsPerPage < 1) {
    return fail(console, "Error 4: Records per page must be at least 1!");
  }

  {
    InputStream summary = InputStream::openFile(settings.inputPath);
    if (!summary.opened()) {
      return fail(console, kNoInput);
    }
    if (isNativeSurveyLog(summary)) {
      console.write(kNoInput);
      console.write("\n");
      return fail(console,
                  "This is a NetStumbler log (.ns1), not a text summary: "
                  "export it from NetStumbler as a text summary first.");
    }
    pages.totalPages = totalPagesFor(countDataLines(summary), pages.rowsPerPage);
  }

  InputStream summary = InputStream::openFile(settings.inputPath);
  if (!summary.opened()) {
    return fail(console, kNoInput);
  }

  // Page files never replace the run's own inputs.
  const std::array<std::string, 3> inputs = {settings.inputPath, kSettingsFile,
                                             kManufacturerFile};
  PageFile page;
  if (!page.create(pageFileName(settings.outputBase, settings.outputExtension,
                                pages.pageNumber),
                   inputs)) {
    return fail(console, "Error 2: Unable to open output file!");
  }
  writePageHead(page.stream(), settings.pageTitle, true);

  ManufacturerTable manufacturers(kManufacturerFile);
  AccessPointRecord record;
  std::string currentDate;
  bool pageMissing = false;
  for (;;) {
    LineKind kind = readNextLine(summary, currentDate, record);
    if (kind == LineKind::kEnd) break;
    if (kind == LineKind::kHeader) continue;

    if (!writeAccessPointRow(page.stream(), record, currentDate,
                             manufacturers)) {
      page.close();  // the page keeps what was written up to here
      return fail(console, "Error 3: Unable to open macs.dat!");
    }
    console.clear();
    console.write(std::to_string(pages.processedCount) +
                  " Access Points Processed");

    if (pageBreakDue(pages)) {
      writePageBreakBlock(page.stream(), pages, settings.outputBase,
                          settings.outputExtension);
      page.close();
      ++pages.pageNumber;
      if (page.create(pageFileName(settings.outputBase,
                                   settings.outputExtension, pages.pageNumber),
                      inputs)) {
        console.write(" Next File\n");
        writePageHead(page.stream(), settings.pageTitle, false);
      } else {
        console.write("ERROR CREATING NEW FILE!\n");
        pageMissing = true;
      }
    }
    ++pages.processedCount;
  }

  writeClosingBlock(page.stream());
  page.close();

  console.clear();
  console.write("Log Parcing Complete!\n");
  console.write("Thanks for using Quorvel\n");
  console.write("For the latest version visit " + std::string(kProgramAddress) +
                "\n");
  console.write("\n");
  console.write("Press any key to continue.\n");
  console.readCharacter();
  return pageMissing ? kRunPagesMissing : kRunComplete;
}

}  // namespace quorvel
