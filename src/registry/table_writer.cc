#include "registry/table_writer.h"

#include <cctype>

namespace quorvel {
namespace {

// The length of the UTF-8 sequence starting at text[i] and its code point,
// or 0 when no well-formed sequence starts there.
std::size_t utf8Sequence(std::string_view text, std::size_t i, char32_t& cp) {
  const auto byte = [&](std::size_t k) {
    return static_cast<unsigned char>(text[k]);
  };
  unsigned char lead = byte(i);
  std::size_t length = lead >= 0xF0 && lead <= 0xF4   ? 4
                       : lead >= 0xE0 && lead <= 0xEF ? 3
                       : lead >= 0xC2 && lead <= 0xDF ? 2
                                                      : 0;
  if (length == 0 || i + length > text.size()) return 0;
  cp = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  return length;
}

std::string nameLine(std::string_view name) {
  std::string line = latin1FromUtf8(name);
  if (line.empty()) return " ";
  if (line.front() == '/') line.insert(line.begin(), ' ');
  return line;
}

}  // namespace

std::string latin1FromUtf8(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    std::size_t length =
        static_cast<unsigned char>(text[i]) < 0x80 ? 0 : utf8Sequence(text, i, cp);
    if (length == 0) {
      result.push_back(text[i++]);
      continue;
    }
    result.push_back(cp <= 0xFF ? static_cast<char>(cp) : '?');
    i += length;
  }
  return result;
}

std::size_t writeManufacturerTable(std::ostream& out,
                                   const std::vector<Assignment>& assignments,
                                   const TableOptions& options) {
  out << "// Manufacturer table for quorvel, written by quorvel-macs\n"
      << "// Source: " << options.sourceName << ", dated "
      << options.sourceDate << "\n"
      << "// Each key line holds the first three octets of a MAC address as\n"
      << "// the survey writes them; the line after it names the maker.\n\n";
  std::size_t pairs = 0;
  for (const Assignment& a : assignments) {
    const std::string name = nameLine(a.name);
    out << a.prefix << '\n' << name << '\n';
    ++pairs;
    if (options.upperCaseCopies) {
      std::string upper = a.prefix;
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (upper != a.prefix) {
        out << upper << '\n' << name << '\n';
        ++pairs;
      }
    }
  }
  return pairs;
}

}  // namespace quorvel
