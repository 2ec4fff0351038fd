// The page icons the program carries inside itself: the files of assets/,
// turned into a source file at build time (cmake/embed_files.cmake), so
// `--icons` can put them beside the pages with nothing else installed.
#pragma once

#include <span>
#include <string_view>

namespace quorvel {

struct BuiltInFile {
  std::string_view name;   // the file name the pages use: "ap.gif"
  std::string_view bytes;  // the whole file
};

// Every icon, sorted by name.
std::span<const BuiltInFile> builtInIcons();

}  // namespace quorvel
