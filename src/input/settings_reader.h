// The settings file: five values, one per content line, with "/" comment
// lines and empty lines allowed anywhere.  Values are whole lines, kept
// exactly as written.
#pragma once

#include <string>

#include "input/input_stream.h"

namespace quorvel {

struct RunSettings {
  std::string inputPath;        // summary file to convert, as written
  std::string outputBase;       // page file name without extension
  std::string outputExtension;  // page file extension, without the dot
  std::string recordsPerPage;   // rows per page, as decimal text
  std::string pageTitle;        // title of every page, written unescaped
};

// Reads groups of five content lines until the end of the file; a later
// group replaces an earlier one, and a group cut short by the end of the
// file keeps the earlier values for the fields it did not reach.
RunSettings readSettings(InputStream& stream);

}  // namespace quorvel
