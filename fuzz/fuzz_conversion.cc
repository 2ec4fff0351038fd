// A whole conversion over arbitrary bytes, on the in-memory file system.  The
// first byte chooses the outputs besides the pages, one bit each (see
// kOutputs); the rest is cut at "\n~~~~\n" into a title, a records-per-page
// text, a manufacturer table and a summary, log or WiGLE file (missing
// parts take defaults). The file names of the settings are fixed, so the input
// never chooses where pages are written.  What must hold for any input:
//  - every page ends with "</html>";
//  - the pages hold as many rows as the page pass yields records;
//  - inside a row, no cell but the two icon cells holds "<", ">" or '"';
//  - each output turned on is complete: the KML and GPX with every "&" a
//    reference, the GeoJSON without a raw control byte, the CSV one RFC
//    4180 record a row with no field a spreadsheet runs as a formula, the
//    overview with its data closed in its one JSON element; and the KML,
//    GPX and GeoJSON maps hold one point for each other.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "input/record_source.h"
#include "memory_file_system.h"
#include "recording_console.h"
#include "run/conversion_run.h"

namespace {

std::string oneLine(std::string_view text) {
  std::string line(text);
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return line;
}

// The records the page pass of the input's source yields, on a file
// system of its own.
std::int64_t recordsOf(std::string_view input) {
  quorvel::testing::MemoryFileSystem files;
  files.addFile("in.txt", std::string(input));
  std::unique_ptr<quorvel::RecordSource> source;
  std::int64_t count = 0;
  quorvel::FileIdentity identity;
  if (!quorvel::openRecordSource(files, "in.txt", &source).isOk() ||
      !source->count(&count).isOk() || !source->reopen(&identity).isOk()) {
    __builtin_trap();  // the run completed on this input
  }
  quorvel::AccessPointRecord record;
  std::int64_t records = 0;
  while (source->next(record)) ++records;
  if (!source->status().isOk()) __builtin_trap();
  return records;
}

// Checks the rows of one page and returns how many there are.
std::int64_t checkRows(const std::string& page) {
  const std::string rowOpen = "  <tr>\n", rowClose = "  </tr>\n";
  const std::string cellOpen = "    <td><div align=\"center\">";
  const std::string cellClose = "</div></td>\n";
  std::int64_t rows = 0;
  for (std::size_t at = page.find(rowOpen); at != std::string::npos;
       at = page.find(rowOpen, at + 1)) {
    ++rows;
    std::size_t end = page.find(rowClose, at);
    if (end == std::string::npos) __builtin_trap();
    std::size_t cell = at + rowOpen.size();
    for (int i = 0; i < 10; ++i) {
      if (page.compare(cell, cellOpen.size(), cellOpen) != 0) __builtin_trap();
      std::size_t contentStart = cell + cellOpen.size();
      std::size_t close = page.find(cellClose, contentStart);
      if (close == std::string::npos || close > end) __builtin_trap();
      std::string_view content(page.data() + contentStart,
                               close - contentStart);
      if (i != 0 && i != 4 &&
          content.find_first_of("<>\"") != std::string_view::npos) {
        __builtin_trap();
      }
      cell = close + cellClose.size();
    }
    if (cell != end) __builtin_trap();
  }
  return rows;
}

std::int64_t count(std::string_view text, std::string_view what) {
  std::int64_t n = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos;
       at = text.find(what, at + what.size())) {
    ++n;
  }
  return n;
}

// Every "&" of an XML text begins an entity or character reference.
bool referencesOnly(std::string_view xml) {
  for (std::size_t at = xml.find('&'); at != std::string_view::npos;
       at = xml.find('&', at + 1)) {
    const std::size_t end = xml.find(';', at);
    if (end == std::string_view::npos || end - at > 8) return false;
    const std::string_view name = xml.substr(at + 1, end - at - 1);
    if (name != "amp" && name != "lt" && name != "gt" && name != "quot" &&
        name != "apos" && (name.size() < 2 || name[0] != '#')) {
      return false;
    }
  }
  return true;
}

// No byte below 0x20 but the line feed: JSON escapes every control.
bool noRawControls(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 && c != '\n') return false;
  }
  return true;
}

// The records of an RFC 4180 text with CR LF line ends, header included,
// or -1 when it is not one; a field that a spreadsheet would take for a
// formula (its first byte one of = + - @ tab CR) is not one either.
std::int64_t csvRecords(std::string_view csv) {
  std::int64_t records = 0;
  std::size_t at = 0;
  while (at < csv.size()) {
    for (;;) {  // one field
      std::string field;
      if (at < csv.size() && csv[at] == '"') {
        for (++at;; ++at) {
          if (at >= csv.size()) return -1;
          if (csv[at] != '"') {
            field.push_back(csv[at]);
          } else if (at + 1 < csv.size() && csv[at + 1] == '"') {
            field.push_back('"');
            ++at;
          } else {
            ++at;
            break;
          }
        }
      } else {
        while (at < csv.size() && csv[at] != ',' && csv[at] != '\r' &&
               csv[at] != '"' && csv[at] != '\n') {
          field.push_back(csv[at++]);
        }
      }
      if (!field.empty() && std::string_view("=+-@\t\r").find(field[0]) !=
                                std::string_view::npos) {
        // Signed degrees are numbers, not formulas.
        if (field[0] != '-' ||
            field.find_first_not_of("-.0123456789") != std::string::npos) {
          return -1;
        }
      }
      if (at < csv.size() && csv[at] == ',') {
        ++at;
        continue;
      }
      if (csv.compare(at, 2, "\r\n") != 0) return -1;
      at += 2;
      break;
    }
    ++records;
  }
  return records;
}

// The overview's survey text stands only in escaped form: its data is in
// the one JSON element, which no text can end early, and no comment opens
// anywhere.
bool overviewWhole(std::string_view html) {
  return count(html, "<script") == 2 && count(html, "</script") == 2 &&
         count(html, "<!--") == 0 && count(html, "<noscript") == 1 &&
         count(html, "</noscript") == 1;
}

// The outputs a run may write besides the pages.  Bit i of the input's
// first byte turns on kOutputs[i]; a later output takes the next bit and a
// row here.
struct Output {
  void (*turnOn)(quorvel::RunOptions& options);
  const char* file;        // where the run writes it
  std::string_view end;    // how a complete file ends
  std::string_view point;  // what each map point begins with; empty: no map
  bool (*whole)(std::string_view text);  // what else must hold
};
const Output kOutputs[] = {
    {[](quorvel::RunOptions& o) { o.outputs["kml"] = ""; }, "out.kml",
     "</kml>\n", "<Placemark>", referencesOnly},
    {[](quorvel::RunOptions& o) { o.outputs["gpx"] = ""; }, "out.gpx",
     "</gpx>\n", "<wpt ", referencesOnly},
    {[](quorvel::RunOptions& o) { o.outputs["geojson"] = ""; }, "out.geojson",
     "\n]}\n", "{\"type\":\"Feature\",", noRawControls},
    {[](quorvel::RunOptions& o) { o.outputs["csv"] = ""; }, "out-networks.csv",
     "\r\n", "", [](std::string_view) { return true; }},
    {[](quorvel::RunOptions& o) { o.outputs["overview"] = ""; },
     "out-overview.html", "</html>\n", "", overviewWhole},
};

// Checks the outputs that `chosen` turned on against the `rows` of the
// pages; the maps must agree on their number of points.
void checkOutputs(quorvel::testing::MemoryFileSystem& files, unsigned chosen,
                  std::int64_t rows) {
  std::int64_t points = -1;
  for (std::size_t i = 0; i < std::size(kOutputs); ++i) {
    if ((chosen & (1u << i)) == 0) continue;
    const Output& output = kOutputs[i];
    if (!files.exists(output.file)) __builtin_trap();
    const std::string text = files.content(output.file);
    if (text.size() < output.end.size() ||
        text.compare(text.size() - output.end.size(), output.end.size(),
                     output.end) != 0) {
      __builtin_trap();
    }
    if (!output.whole(text)) __builtin_trap();
    if (output.point.empty()) continue;
    const std::int64_t n = count(text, output.point);
    if (points >= 0 && n != points) __builtin_trap();
    points = n;
  }
  if ((chosen & (1u << 3)) != 0 &&
      csvRecords(files.content("out-networks.csv")) != rows + 1) {
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const unsigned chosen =
      input.empty() ? 0 : static_cast<unsigned char>(input[0]);
  if (!input.empty()) input.remove_prefix(1);
  quorvel::RunOptions options;
  for (std::size_t i = 0; i < std::size(kOutputs); ++i) {
    if ((chosen & (1u << i)) != 0) kOutputs[i].turnOn(options);
  }
  std::vector<std::string_view> parts;
  const std::string_view separator = "\n~~~~\n";
  while (parts.size() < 3) {
    std::size_t at = input.find(separator);
    if (at == std::string_view::npos) break;
    parts.push_back(input.substr(0, at));
    input.remove_prefix(at + separator.size());
  }
  parts.push_back(input);
  while (parts.size() < 4) parts.insert(parts.begin(), "");
  const std::string title = oneLine(parts[0]);
  const std::string rowsPerPage = parts[1].empty() ? "3" : oneLine(parts[1]);

  quorvel::testing::MemoryFileSystem files;
  files.addFile("quorvel.ini",
                "in.txt\nout\nhtm\n" + rowsPerPage + "\n" + title + "\n");
  files.addFile("macs.dat", std::string(parts[2]));
  files.addFile("in.txt", std::string(parts[3]));

  quorvel::testing::RecordingConsole console;
  const quorvel::ExitStatus status =
      quorvel::runConversion(files, console, options);
  const std::string& transcript = console.transcript();
  if (status == quorvel::ExitStatus::kFailed) {
    // Only the records-per-page check, a UTF-16 text that does not decode,
    // and an input of a kind with a header of its own (every kind but the
    // summary and airodump-ng's, which hands a file that only begins like
    // one of its own on to the summary) may end the run.
    quorvel::InputKind kind = quorvel::InputKind::kSummary;
    std::unique_ptr<quorvel::RecordSource> source;
    (void)quorvel::openRecordSource(files, "in.txt", &source, false, nullptr,
                                    &kind);
    std::string_view text = parts[3];
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    const bool wide =
        text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF");
    const bool ownHeader = kind != quorvel::InputKind::kSummary &&
                           kind != quorvel::InputKind::kAirodump;
    if (transcript.find("Error 4:") == std::string::npos && !wide &&
        !ownHeader) {
      __builtin_trap();
    }
    return 0;
  }
  if (status != quorvel::ExitStatus::kComplete) __builtin_trap();

  std::int64_t rows = 0;
  for (int number = 1;; ++number) {
    std::string name =
        number == 1 ? "out.htm" : "out_" + std::to_string(number) + ".htm";
    if (!files.exists(name)) break;
    const std::string page = files.content(name);
    if (page.size() < 7 || page.compare(page.size() - 7, 7, "</html>") != 0) {
      __builtin_trap();
    }
    rows += checkRows(page);
  }
  if (rows != recordsOf(parts[3])) __builtin_trap();
  checkOutputs(files, chosen, rows);
  return 0;
}
