#include "registry/registry_reader.h"

#include <cctype>

#include "input/text.h"

namespace quorvel {
namespace {

bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// The registry's names are padded with any kind of space.
std::string_view trimmedName(std::string_view text) {
  return trimmed(text, kWhiteSpace);
}

// "00-22-72", "00:22:72" or "002272" at the start of `text`, as six lower
// case digits; empty when it is none of these.
std::string prefixAt(std::string_view text) {
  std::string digits;
  std::size_t i = 0;
  while (digits.size() < 6 && i < text.size()) {
    char c = text[i];
    if (isHex(c)) {
      digits.push_back(asciiLower(c));
    } else if (!((c == '-' || c == ':') && digits.size() % 2 == 0 &&
                 !digits.empty())) {
      return {};
    }
    ++i;
  }
  if (digits.size() != 6) return {};
  // A longer address or a seventh digit is not a three-octet prefix.
  if (i < text.size() && (isHex(text[i]) || text[i] == '-' || text[i] == ':'))
    return {};
  return digits;
}

// "900000-9FFFFF": the block range that the "(base 16)" lines of the
// MA-M, MA-S and IAB registries carry where oui.txt has the prefix.
bool isBlockRange(std::string_view text) {
  if (text.size() != 13 || text[6] != '-') return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i != 6 && !isHex(text[i])) return false;
  }
  return true;
}

// Lines without their line ends; a UTF-8 byte order mark is dropped.
std::vector<std::string_view> linesOf(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// One organisation name as a single line: each run of inner line breaks
// and tabs becomes one space.
std::string oneLine(std::string_view name) {
  std::string result;
  bool inBreak = false;
  for (char c : trimmedName(name)) {
    bool isBreak = c == '\r' || c == '\n' || c == '\t';
    if (!isBreak) {
      result.push_back(c);
    } else if (!inBreak) {
      result.push_back(' ');
    }
    inBreak = isBreak;
  }
  return result;
}

std::vector<Assignment> readOuiText(std::string_view text) {
  // Each entry names the organisation twice, on its "(hex)" line and its
  // "(base 16)" line; the "(base 16)" lines are taken, the others only
  // when a list has none of them.
  std::vector<Assignment> base16, hex;
  for (std::string_view line : linesOf(text)) {
    for (auto [marker, list] :
         {std::pair{std::string_view("(base 16)"), &base16},
          std::pair{std::string_view("(hex)"), &hex}}) {
      std::size_t at = line.find(marker);
      if (at == std::string_view::npos) continue;
      std::string prefix = prefixAt(trimmedName(line.substr(0, at)));
      if (prefix.empty() || trimmedName(line.substr(0, at)).size() > 8)
        continue;
      list->push_back({prefix, oneLine(line.substr(at + marker.size()))});
    }
  }
  return base16.empty() ? hex : base16;
}

std::vector<Assignment> readOuiCsv(std::string_view text) {
  std::vector<Assignment> result;
  for (const auto& fields : csvRecords(text)) {
    if (fields.size() < 3 || fields[0] == "Registry") continue;
    std::string_view assignment = trimmedName(fields[1]);
    if (assignment.size() != 6) continue;  // MA-M and MA-S are longer
    std::string prefix = prefixAt(assignment);
    if (prefix.empty()) continue;
    result.push_back({prefix, oneLine(fields[2])});
  }
  return result;
}

std::vector<Assignment> readManuf(std::string_view text) {
  std::vector<Assignment> result;
  for (std::string_view line : linesOf(text)) {
    if (line.empty() || line.front() == '#') continue;
    std::size_t tab = line.find_first_of("\t ");
    std::string_view address = line.substr(0, tab);
    // Masked entries ("/28", "/36") name blocks inside a prefix.
    if (address.find('/') != std::string_view::npos || address.size() != 8)
      continue;
    std::string prefix = prefixAt(address);
    if (prefix.empty() || tab == std::string_view::npos) continue;
    std::string_view rest = trimmedName(line.substr(tab));
    // "Short<TAB>Full name", or an older "Short # Full name", or just the
    // short name.
    std::string_view name = rest;
    std::size_t split = rest.find('\t');
    if (split != std::string_view::npos) {
      name = trimmedName(rest.substr(split + 1));
    } else if ((split = rest.find(" # ")) != std::string_view::npos) {
      name = trimmedName(rest.substr(split + 3));
    }
    if (name.empty()) name = rest;
    result.push_back({prefix, oneLine(name)});
  }
  return result;
}

}  // namespace

std::vector<std::vector<std::string>> csvRecords(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> fields;
  std::string field;
  bool quoted = false, fieldStarted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field.push_back('"');
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field.push_back(c);
      }
    } else if (c == '"') {
      quoted = true;
      fieldStarted = true;
    } else if (c == ',') {
      fields.push_back(std::move(field));
      field.clear();
      fieldStarted = true;
    } else if (c == '\n' || c == '\r') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      if (fieldStarted || !field.empty()) {
        fields.push_back(std::move(field));
        records.push_back(std::move(fields));
      }
      fields.clear();
      field.clear();
      fieldStarted = false;
    } else {
      field.push_back(c);
      fieldStarted = true;
    }
  }
  if (fieldStarted || !field.empty()) {
    fields.push_back(std::move(field));
    records.push_back(std::move(fields));
  }
  return records;
}

RegistryFormat detectRegistryFormat(std::string_view text) {
  std::vector<std::string_view> lines = linesOf(text.substr(0, 1 << 20));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (trimmedName(lines[i]).empty()) continue;
    if (lines[i].rfind("Registry,Assignment", 0) != 0) break;
    // The first record's registry names the list's kind.
    for (std::size_t k = i + 1; k < lines.size(); ++k) {
      if (trimmedName(lines[k]).empty()) continue;
      for (std::string_view block : {"MA-M,", "MA-S,", "IAB,"}) {
        if (lines[k].rfind(block, 0) == 0)
          return RegistryFormat::kBlockRegistry;
      }
      break;
    }
    return RegistryFormat::kOuiCsv;
  }
  // Each entry's "(base 16)" line follows its "(hex)" line and tells the
  // two text kinds apart: a prefix in oui.txt, a block range otherwise.
  bool manuf = false, hexLines = false;
  for (std::string_view line : lines) {
    std::size_t at = line.find("(base 16)");
    if (at != std::string_view::npos) {
      return isBlockRange(trimmedName(line.substr(0, at)))
                 ? RegistryFormat::kBlockRegistry
                 : RegistryFormat::kOuiText;
    }
    if (line.find("(hex)") != std::string_view::npos) hexLines = true;
    if (!manuf && line.size() > 9 && line[2] == ':' && line[5] == ':' &&
        line[8] == '\t' && !prefixAt(line.substr(0, 8)).empty()) {
      manuf = true;
    }
  }
  if (hexLines) return RegistryFormat::kOuiText;
  return manuf ? RegistryFormat::kManuf : RegistryFormat::kUnknown;
}

std::vector<Assignment> readRegistry(std::string_view text,
                                     RegistryFormat format) {
  switch (format) {
    case RegistryFormat::kOuiText:
      return readOuiText(text);
    case RegistryFormat::kOuiCsv:
      return readOuiCsv(text);
    case RegistryFormat::kManuf:
      return readManuf(text);
    case RegistryFormat::kUnknown:
    case RegistryFormat::kBlockRegistry:
      break;
  }
  return {};
}

}  // namespace quorvel
