#include "registry/macs_run.h"

#include <chrono>
#include <cstdio>
#include <sstream>

#include "registry/registry_reader.h"
#include "registry/table_writer.h"
#include "version.h"

namespace quorvel {
namespace {

constexpr const char* kUsage =
    "Usage: quorvel-macs [--upper] SOURCE [OUTPUT]\n"
    "\n"
    "Writes the manufacturer table that quorvel reads (OUTPUT, macs.dat\n"
    "unless named; - for standard output) from SOURCE, one of:\n"
    "  the IEEE MA-L registry as text, e.g. /usr/share/ieee-data/oui.txt\n"
    "  the IEEE MA-L registry as CSV,  e.g. /usr/share/ieee-data/oui.csv\n"
    "  Wireshark's manuf file,          e.g. /usr/share/wireshark/manuf\n"
    "\n"
    "Keys are written in lower case, as the survey writes MAC addresses.\n"
    "  --upper   also write a copy of every pair with its key in capitals\n"
    "  --help    show this text\n"
    "  --version show the version\n"
    "\n"
    "An existing OUTPUT is replaced only once the new table is complete.\n";

Status readWhole(FileSystem& files, const std::string& path, std::string& text,
                 FileIdentity* identity) {
  std::unique_ptr<ReadableFile> file;
  Status status = files.openForReading(path, &file, identity);
  if (!status.isOk()) return status;
  std::string buffer(1 << 16, '\0');
  for (;;) {
    std::size_t got = 0;
    status = file->read(buffer.data(), buffer.size(), &got);
    if (!status.isOk()) return status;
    if (got == 0) return Status::ok();
    text.append(buffer.data(), got);
  }
}

std::string dateOf(const FileIdentity& identity) {
  using namespace std::chrono;
  const year_month_day day(floor<days>(
      sys_time<nanoseconds>(nanoseconds(identity.modifiedNanoseconds))));
  char date[32];
  std::snprintf(date, sizeof date, "%04d-%02u-%02u", int(day.year()),
                unsigned(day.month()), unsigned(day.day()));
  return date;
}

int fail(MacsOutput& output, const std::string& message) {
  output.errors += "quorvel-macs: " + message + "\n";
  return 1;
}

// The new table is written beside the old one and takes its place whole.
Status writeReplacing(FileSystem& files, const std::string& output,
                      const std::string& table) {
  const std::string temporary =
      output + ".tmp-" +
      std::to_string(
          std::chrono::steady_clock::now().time_since_epoch().count());
  std::unique_ptr<WritableFile> file;
  Status status = files.createForWriting(temporary, &file);
  if (!status.isOk()) return status;
  status = file->append(table);
  Status closed = file->close();
  if (status.isOk()) status = closed;
  if (status.isOk()) status = files.replace(temporary, output);
  // The temporary file goes either way; the failure reported is the first.
  if (!status.isOk()) (void)files.remove(temporary);
  return status;
}

}  // namespace

int runMacs(const std::vector<std::string>& args, FileSystem& files,
            MacsOutput& output) {
  TableOptions options;
  std::vector<std::string> paths;
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      output.out += kUsage;
      return 0;
    } else if (arg == "--version") {
      output.out += "quorvel-macs " + std::string(kVersion) + "\n" +
                    std::string(kVersionNotice);
      return 0;
    } else if (arg == "--upper") {
      options.upperCaseCopies = true;
    } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
      output.errors += "quorvel-macs: unknown option " + arg + "\n\n" + kUsage;
      return 1;
    } else {
      paths.push_back(arg);
    }
  }
  if (paths.empty() || paths.size() > 2) {
    output.errors += kUsage;
    return 1;
  }
  const std::string source = paths[0];
  const std::string target = paths.size() == 2 ? paths[1] : "macs.dat";

  std::string text;
  FileIdentity identity;
  if (Status read = readWhole(files, source, text, &identity); !read.isOk()) {
    return fail(output, "cannot read " + read.toString());
  }
  RegistryFormat format = detectRegistryFormat(text);
  if (format == RegistryFormat::kUnknown) {
    return fail(output, source +
                            " is neither an IEEE registry (oui.txt, oui.csv) "
                            "nor a Wireshark manuf file");
  }
  if (format == RegistryFormat::kBlockRegistry) {
    return fail(output, source +
                            " is an IEEE registry of blocks smaller than a "
                            "three-octet prefix (MA-M, MA-S or IAB), which "
                            "macs.dat cannot hold; use the MA-L registry "
                            "(oui.txt, oui.csv) or a Wireshark manuf file");
  }
  std::vector<Assignment> assignments = readRegistry(text, format);
  if (assignments.empty())
    return fail(output, "no assignments found in " + source);

  options.sourceName = source;
  for (char& c : options.sourceName) {
    if (c == '\n' || c == '\r') c = '?';
  }
  options.sourceDate = dateOf(identity);

  std::ostringstream table;
  const std::size_t pairs = writeManufacturerTable(table, assignments, options);
  if (target == "-") {
    output.out += table.str();
    output.errors += "Wrote " + std::to_string(pairs) + " pairs\n";
    return 0;
  }
  if (Status written = writeReplacing(files, target, table.str());
      !written.isOk()) {
    return fail(output, "cannot write the table: " + written.toString());
  }
  output.out += "Wrote " + std::to_string(pairs) + " pairs to " + target + "\n";
  return 0;
}

}  // namespace quorvel
