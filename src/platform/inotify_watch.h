// Linux: a FileWatch through inotify that answers without a system call
// while nothing changes.  It watches the file and each folder its name
// passes through, and declines (null) wherever a change could escape the
// kernel's notice.
#pragma once

#include <memory>
#include <string>

#include "platform/file_system.h"

namespace quorvel {

// A watch on what `path` reaches, or null when it cannot be watched
// exactly: inotify missing or out of watches, nothing at `path`, a name
// that passes through a symbolic link or "..", a file system whose files
// can change without this kernel seeing it (network and FUSE file systems
// among them), or SIGIO blocked or taken by other code.  The watch takes
// SIGIO for itself; it must be asked on the thread that made it.
std::unique_ptr<FileWatch> makeInotifyWatch(const std::string& path);

}  // namespace quorvel
