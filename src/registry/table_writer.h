// Writes a manufacturer table in the converter's own format: a comment
// header, then a key line and a name line for each assignment.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "registry/registry_reader.h"

namespace quorvel {

struct TableOptions {
  std::string sourceName;        // named in the header
  std::string sourceDate;        // the source's date, YYYY-MM-DD
  bool upperCaseCopies = false;  // also a pair with the key in capitals
};

// Writes the table and returns the number of pairs written.  Names are
// written in the registry's UTF-8 as they stand (the pages show each UTF-8
// character as a character reference); a name that would read as a
// comment gets a leading space, an empty one becomes a space.
std::size_t writeManufacturerTable(std::ostream& out,
                                   const std::vector<Assignment>& assignments,
                                   const TableOptions& options);

}  // namespace quorvel
