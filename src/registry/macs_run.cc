/*
 * Runs the table tool with file access and output passed in. It parses the options, reads the
 * whole source, and settles where the table goes before writing anything. It then detects and
 * reads the registry format and builds the table in memory. Finally it puts the table on standard
 * output or writes a temporary file that replaces the target. Text for both streams is gathered in
 * MacsOutput, and the exit status is returned.
 */
#include "registry/macs_run.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <sstream>

#include "registry/registry_reader.h"
#include "registry/table_writer.h"
#include "version.h"

namespace quorvel {
namespace {

// Printed for --help, after an unknown option, and for a wrong number of paths.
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
    "An existing OUTPUT is replaced only once the new table is complete;\n"
    "a symbolic link keeps pointing at it, and it keeps its rights.\n";

// The source's modification time floored to its UTC day, printed as year-month-day.
std::string dateOf(const FileIdentity& identity) {
  using namespace std::chrono;
  const year_month_day day(floor<days>(
      sys_time<nanoseconds>(nanoseconds(identity.modifiedNanoseconds))));
  char date[32];
  std::snprintf(date, sizeof date, "%04d-%02u-%02u", int(day.year()),
                unsigned(day.month()), unsigned(day.day()));
  return date;
}

// Adds one prefixed error line and returns 1, the exit status callers pass on.
int fail(MacsOutput& output, const std::string& message) {
  output.errors += "quorvel-macs: " + message + "\n";
  return 1;
}

// The new table is written beside `output` under a name nobody holds,
// given the rights of the table it replaces (`old`, when there is one),
// and takes its place whole.  The temporary file is removed on failure
// only while its name still reaches the file made here.
Status writeReplacing(FileSystem& files, const std::string& output,
                      const std::string& table,
                      const std::optional<FileIdentity>& old) {
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch();
  std::string temporary;
  std::unique_ptr<WritableFile> file;
  FileIdentity made;
  // While createIfAbsent leaves file null, the next attempt number is tried; an error status ends
  // the loop at once, and after 100 names it gives up.
  for (int attempt = 0; file == nullptr; ++attempt) {
    if (attempt == 100) {
      return Status::error(output, "no free name for the new table beside it");
    }
    temporary = output + ".tmp-" + std::to_string(stamp.count()) + "-" +
                std::to_string(attempt);
    bool created = false;
    Status status = files.createIfAbsent(temporary, &file, &made, &created);
    if (!status.isOk()) return status;
  }
  // Each step runs only while all before it succeeded, except close, which always runs so the file
  // is closed even after a failed append. The first failure is the one returned, and the replace
  // comes only after a clean close.
  Status status = old ? file->setPermissions(old->permissions) : Status::ok();
  if (status.isOk()) status = file->append(table);
  Status closed = file->close();
  if (status.isOk()) status = closed;
  if (status.isOk()) status = files.replace(temporary, output);
  if (!status.isOk()) {
    FileIdentity now;
    // The temporary is removed only while its name still reaches the file made above, so a file
    // that has taken that name since is left alone.
    if (files.identityOf(temporary, &now).isOk() && now.sameFileAs(made)) {
      (void)files.remove(temporary);  // the failure above is the one to tell
    }
  }
  return status;
}

// Where the table goes: the final target of `target` through its links,
// which must be no other kind of file than a regular one and not the
// source.
Status placeOfTable(FileSystem& files, const std::string& target,
                    const FileIdentity& source, std::string* place,
                    std::optional<FileIdentity>* old) {
  if (Status status = files.resolveLinks(target, place); !status.isOk()) {
    return status;
  }
  FileIdentity existing;
  // A target that cannot be looked up counts as absent: there is no old table and no rights to
  // copy.
  if (!files.identityOf(*place, &existing).isOk()) return Status::ok();
  // Compared by identity, which catches the source under another name or behind a link.
  if (existing.sameFileAs(source)) {
    return Status::error(target, "refused: it is the source");
  }
  if (existing.kind != FileKind::kRegular) {
    return Status::error(target, "not a regular file");
  }
  *old = existing;
  return Status::ok();
}

}  // namespace

int runMacs(const std::vector<std::string>& args, FileSystem& files,
            MacsOutput& output) {
  TableOptions options;
  std::vector<std::string> paths;
  // Options may come anywhere among the arguments; --help and --version answer at once, ignoring
  // the rest, and a lone - counts as a path.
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
  if (Status read = readWholeFile(files, source, text, &identity);
      !read.isOk()) {
    return fail(output, "cannot read " + read.toString());
  }
  // Settled before anything is written: the output is never the source
  // (under any name), and a link gets its final target replaced.
  std::string place;
  std::optional<FileIdentity> old;
  // A target of - means standard output, with no place to settle.
  if (target != "-") {
    if (Status status = placeOfTable(files, target, identity, &place, &old);
        !status.isOk()) {
      return fail(output, "cannot write the table: " + status.toString());
    }
  }
  // The target is checked before the format, so a bad target is reported even for a source that
  // would be refused.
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
  // Line breaks in the source name become ?, keeping the name on one line.
  for (char& c : options.sourceName) {
    if (c == '\n' || c == '\r') c = '?';
  }
  options.sourceDate = dateOf(identity);

  std::ostringstream table;
  const std::size_t pairs = writeManufacturerTable(table, assignments, options);
  // To standard output only the table goes; the count of pairs goes to errors.
  if (target == "-") {
    output.out += table.str();
    output.errors += "Wrote " + std::to_string(pairs) + " pairs\n";
    return 0;
  }
  // Written at the resolved place, so a link keeps pointing at the new table; messages name the
  // target as given.
  if (Status written = writeReplacing(files, place, table.str(), old);
      !written.isOk()) {
    return fail(output, "cannot write the table: " + written.toString());
  }
  output.out += "Wrote " + std::to_string(pairs) + " pairs to " + target + "\n";
  return 0;
}

}  // namespace quorvel
