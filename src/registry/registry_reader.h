// Reads the published lists of MAC address assignments: the IEEE MA-L
// registry as text (oui.txt, "(hex)" and "(base 16)" lines) or as CSV
// (oui.csv, with quoted fields that may hold commas, quotes and line
// breaks), and Wireshark's manuf file (three-octet entries only).  The
// registries of smaller blocks (MA-M, MA-S, IAB) are told apart, to be
// refused: a three-octet table cannot hold them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

struct Assignment {
  std::string prefix;  // six hex digits, lower case
  std::string name;    // the organisation, trimmed of the list's padding
};

// kBlockRegistry: the IEEE MA-M, MA-S or IAB registry, text or CSV, whose
// blocks lie inside three-octet prefixes that many assignees share.
enum class RegistryFormat {
  kUnknown,
  kOuiText,
  kOuiCsv,
  kManuf,
  kBlockRegistry
};

// The fields of every record of a CSV text; quoted fields may hold commas,
// doubled quotes and line breaks.  Empty lines hold no record; a UTF-8
// byte order mark is dropped.
std::vector<std::vector<std::string>> csvRecords(std::string_view text);

// Tells the format from the content.
RegistryFormat detectRegistryFormat(std::string_view text);

// The three-octet assignments in the list's order.  Nothing for a text of
// an unknown format or a block registry.
std::vector<Assignment> readRegistry(std::string_view text,
                                     RegistryFormat format);

}  // namespace quorvel
