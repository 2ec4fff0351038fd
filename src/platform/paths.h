// What the program does with the names of files, beside the file system:
// the folder part of a name, and the folders a name needs made.  The
// separators are the platform's: "/", and on Windows also "\".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/status.h"

namespace quorvel {

// "/", and on Windows also "\".
bool isPathSeparator(char c);

// The folder part of `path`, up to and including its last separator (on
// Windows also a drive's ":"); empty for a bare name.
std::string folderOf(std::string_view path);

// Creates, outermost first, each folder of `path` that is missing: every
// name before a "/" or "\" but the root, "." and "..", and a drive
// ("C:").  Each folder it created is added to `created` as it is made, so
// a failure part way leaves there the ones it made before.  Fails, naming
// the folder, when one cannot be created.
Status createFoldersOf(FileSystem& files, const std::string& path,
                       std::vector<std::string>* created);

}  // namespace quorvel
