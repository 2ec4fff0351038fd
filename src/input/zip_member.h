// One member of a zip archive, read as a file of its own while the archive
// is read once from its first byte to its last: the local headers lead to
// the member (members before it are skipped), its bytes are inflated with
// zlib as they are asked for, and once they are all read the rest of the
// archive is checked: the data descriptor, the member's CRC-32 and sizes,
// its entry in the central directory and the end record.  So no more of
// the archive is held than a buffer and zlib's window, and a broken archive
// (cut short, a wrong CRC, a central directory that disagrees) fails a
// read instead of ending the member early.
//
// Limits: stored (0) and deflated (8) members only, no encryption, no
// ZIP64 (a member or archive beyond 4 GiB), and a member before the one
// wanted must tell its size in its local header unless it is deflated.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/status.h"

namespace quorvel {

// True for the first bytes of a zip archive ("PK\3\4", a local header).
bool isZipStart(std::string_view head);

// Reads `archive` (whose first bytes `head` were already taken from it) up
// to the member named `member` (compared ignoring ASCII case) and sets
// `*file` to a reader of its content.  Fails, naming `path`, when the
// archive cannot be read, holds no such member before its central
// directory, or the member is one the reader cannot inflate.
Status openZipMember(std::unique_ptr<ReadableFile> archive,
                     std::string_view head, const std::string& path,
                     std::string_view member,
                     std::unique_ptr<ReadableFile>* file);

}  // namespace quorvel
