// Writes a manufacturer table in the converter's own format: a comment
// header, then a key line and a name line for each assignment.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "registry/registry_reader.h"

namespace quorvel {

struct TableOptions {
  std::string sourceName;     // named in the header
  std::string sourceDate;     // the source's date, YYYY-MM-DD
  bool upperCaseCopies = false;  // also a pair with the key in capitals
};

// Writes the table and returns the number of pairs written.  Names are
// turned from UTF-8 into the ISO-8859-1 of the pages; a name that would
// read as a comment gets a leading space, an empty one becomes a space.
std::size_t writeManufacturerTable(std::ostream& out,
                                   const std::vector<Assignment>& assignments,
                                   const TableOptions& options);

// `text` with its UTF-8 sequences for U+0080 to U+00FF as single bytes and
// other characters as "?"; bytes that are not UTF-8 stay as they are.
std::string latin1FromUtf8(std::string_view text);

}  // namespace quorvel
