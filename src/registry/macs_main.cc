// quorvel-macs: writes the manufacturer table macs.dat from the IEEE MA-L
// registry (oui.txt or oui.csv) or from Wireshark's manuf file.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "registry/registry_reader.h"
#include "registry/table_writer.h"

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
    "\n"
    "An existing OUTPUT is replaced only once the new table is complete.\n";

bool readWhole(const std::string& path, std::string& text) {
  int fd = quorvel::openForReading(path);
  if (fd < 0) return false;
  char buffer[1 << 16];
  for (;;) {
    long n = quorvel::readFile(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  quorvel::closeFile(fd);
  return true;
}

std::string dateOf(const std::string& path) {
  std::optional<quorvel::FileIdentity> id = quorvel::identityOfPath(path);
  if (!id) return "unknown";
  using namespace std::chrono;
  const year_month_day day(
      floor<days>(sys_seconds(seconds(id->modifiedSeconds))));
  char date[32];
  std::snprintf(date, sizeof date, "%04d-%02u-%02u", int(day.year()),
                unsigned(day.month()), unsigned(day.day()));
  return date;
}

int fail(const std::string& message) {
  std::cerr << "quorvel-macs: " << message << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  quorvel::TableOptions options;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (arg == "--upper") {
      options.upperCaseCopies = true;
    } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
      std::cerr << "quorvel-macs: unknown option " << arg << "\n\n" << kUsage;
      return 1;
    } else {
      paths.push_back(arg);
    }
  }
  if (paths.empty() || paths.size() > 2) {
    std::cerr << kUsage;
    return 1;
  }
  const std::string source = paths[0];
  const std::string output = paths.size() == 2 ? paths[1] : "macs.dat";

  std::string text;
  if (!readWhole(source, text)) return fail("cannot read " + source);
  quorvel::RegistryFormat format = quorvel::detectRegistryFormat(text);
  if (format == quorvel::RegistryFormat::kUnknown) {
    return fail(source +
                " is neither an IEEE registry (oui.txt, oui.csv) nor a "
                "Wireshark manuf file");
  }
  if (format == quorvel::RegistryFormat::kBlockRegistry) {
    return fail(source +
                " is an IEEE registry of blocks smaller than a three-octet "
                "prefix (MA-M, MA-S or IAB), which macs.dat cannot hold; use "
                "the MA-L registry (oui.txt, oui.csv) or a Wireshark manuf "
                "file");
  }
  std::vector<quorvel::Assignment> assignments =
      quorvel::readRegistry(text, format);
  if (assignments.empty()) return fail("no assignments found in " + source);

  options.sourceName = source;
  for (char& c : options.sourceName) {
    if (c == '\n' || c == '\r') c = '?';
  }
  options.sourceDate = dateOf(source);

  std::size_t pairs = 0;
  if (output == "-") {
    pairs = quorvel::writeManufacturerTable(std::cout, assignments, options);
    std::cout.flush();
    if (!std::cout) return fail("cannot write the table");
    std::cerr << "Wrote " << pairs << " pairs\n";
    return 0;
  }

  // The new table takes the old one's place only once it is whole.
  const std::string temporary =
      output + ".tmp-" +
      std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return fail("cannot write " + temporary);
    pairs = quorvel::writeManufacturerTable(out, assignments, options);
    out.close();
    if (!out) {
      std::remove(temporary.c_str());
      return fail("cannot write " + temporary);
    }
  }
  if (std::rename(temporary.c_str(), output.c_str()) != 0) {
    std::remove(temporary.c_str());
    return fail("cannot replace " + output);
  }
  std::cout << "Wrote " << pairs << " pairs to " << output << "\n";
  return 0;
}
