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

// The way from the folder `from` to the folder `to` (each as folderOf
// gives it: empty, or ending in a separator) as a relative name's start:
// empty for the same folder, "../out/" from "maps/" to "out/".  Where
// there is no such way to tell (one absolute and one not, or ".." left in
// `from`), `to` itself.
std::string relativeFolder(std::string_view from, std::string_view to);

// Creates, outermost first, each folder of `path` that is missing: every
// name before a "/" or "\" but the root, "." and "..", and a drive
// ("C:").  Each folder it created is added to `created` as it is made, so
// a failure part way leaves there the ones it made before.  Fails, naming
// the folder, when one cannot be created.
Status createFoldersOf(FileSystem& files, const std::string& path,
                       std::vector<std::string>* created);

// Where the package puts a data file of the program's (the maker table),
// from the program's own folder (FileSystem::programFolder): beside the
// program on Windows, where the zip holds everything in one folder; in
// the share folder beside bin/ elsewhere ("/usr/bin/" gives
// "/usr/share/quorvel/macs.dat", "/opt/q/" "/opt/q/../share/quorvel/...").
std::string installedDataPath(std::string_view programFolder,
                              std::string_view name);

// The IEEE registry of three-octet assignments as the system installs it
// (Debian's ieee-data), or empty where systems have none.
std::string_view systemOuiRegistry();

}  // namespace quorvel
