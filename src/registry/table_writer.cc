/*
 * Writes the manufacturer table: first a comment header naming the source and its date, then for
 * each assignment a key line followed by a name line. When upper-case copies are asked for, a
 * second pair with the key in capitals follows. The return value counts every pair written.
 */
#include "registry/table_writer.h"

#include <cctype>

namespace quorvel {
namespace {

// An empty name becomes a single space so the name line is not empty. A name starting with '/'
// gets a space in front, which the reader keeps, as the round-trip test shows.
std::string nameLine(std::string_view name) {
  std::string line(name);
  if (line.empty()) return " ";
  if (line.front() == '/') line.insert(line.begin(), ' ');
  return line;
}

}  // namespace

std::size_t writeManufacturerTable(std::ostream& out,
                                   const std::vector<Assignment>& assignments,
                                   const TableOptions& options) {
  out << "// Manufacturer table for quorvel, written by quorvel-macs\n"
      << "// Source: " << options.sourceName << ", dated " << options.sourceDate
      << "\n"
      << "// Each key line holds the first three octets of a MAC address as\n"
      << "// the survey writes them; the line after it names the maker.\n\n";
  std::size_t pairs = 0;
  for (const Assignment& a : assignments) {
    const std::string name = nameLine(a.name);
    out << a.prefix << '\n' << name << '\n';
    ++pairs;
    // A copy is written only when capitals change the key. For example "a4b1c2" gains "A4B1C2",
    // but "123456" gains nothing.
    if (options.upperCaseCopies) {
      std::string upper = a.prefix;
      for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (upper != a.prefix) {
        out << upper << '\n' << name << '\n';
        ++pairs;
      }
    }
  }
  return pairs;
}

}  // namespace quorvel
