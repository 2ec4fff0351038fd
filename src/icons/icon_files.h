// Puts the built-in page icons into a folder for `--icons`, without ever
// replacing a file: each icon goes only where nothing stands at its name,
// and a file that stands there is left as it is, which is all that is
// needed when it holds the same bytes.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pages/page_icons.h"
#include "platform/file_system.h"
#include "platform/status.h"

namespace quorvel {

// Writes each of `icons` into `folder` (a prefix such as "pages/", or empty
// for the working directory) through `outputs` where nothing at all stands
// at its name: whole into a temporary file that is then given the name in
// one step (OutputFiles::nameTemporary), or where the system cannot name
// one, straight into a file made in one step (OutputFiles::createNew).  A
// file that stands there is read through `files`.  A file at the name with
// other bytes, or one that cannot be read or is no regular file (a link to
// nothing included), is left as it is, and one line naming it and the
// reason is added to `warnings`.  Fails, naming the file, only when an icon
// cannot be created or written, leaving nothing at its name; the icons
// written before stay.
Status writeIcons(OutputFiles& outputs, FileSystem& files,
                  std::string_view folder, std::span<const EmbeddedFile> icons,
                  std::vector<std::string>* warnings);

}  // namespace quorvel
