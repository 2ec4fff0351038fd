// The images the report pages name (the signal and type icons, the two
// banner pictures), built into the program from assets/ so that no page
// depends on copying them.  The table is written by cmake/embed_files.cmake.
#pragma once

#include <array>
#include <string_view>

namespace quorvel {

struct EmbeddedFile {
  std::string_view name;   // "wgreen.gif"
  std::string_view bytes;  // the file as it is
};

extern const std::array<EmbeddedFile, 14> kPageIcons;

// The icon named `name`, or null.
inline const EmbeddedFile* pageIcon(std::string_view name) {
  for (const EmbeddedFile& icon : kPageIcons) {
    if (icon.name == name) return &icon;
  }
  return nullptr;
}

}  // namespace quorvel
