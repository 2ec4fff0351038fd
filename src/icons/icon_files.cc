#include "icons/icon_files.h"

#include <memory>

namespace quorvel {
namespace {

// Whether the file at `path` holds exactly `bytes`; a failed status when
// it cannot be read.
Status holdsSameBytes(FileSystem& files, const std::string& path,
                      std::string_view bytes, bool* same) {
  std::unique_ptr<ReadableFile> file;
  if (Status status = files.openForReading(path, &file); !status.isOk()) {
    return status;
  }
  // One byte more than the icon, to tell a longer file.
  std::string content(bytes.size() + 1, '\0');
  std::size_t total = 0;
  for (;;) {
    std::size_t got = 0;
    if (Status status =
            file->read(content.data() + total, content.size() - total, &got);
        !status.isOk()) {
      return status;
    }
    total += got;
    if (got == 0 || total == content.size()) break;
  }
  *same = std::string_view(content.data(), total) == bytes;
  return Status::ok();
}

Status writeWhole(std::unique_ptr<WritableFile> file, std::string_view bytes) {
  Status status = file->append(bytes);
  Status closed = file->close();
  return status.isOk() ? closed : status;
}

// Writes `bytes` as a new file at `path` where nothing stands, and sets
// `*created`: into a temporary file given the name only once whole, so a
// write that fails (a full disk) leaves nothing at the name; where the
// system cannot name a temporary file, straight into the new file.
Status writeNew(OutputFiles& outputs, const std::string& path,
                std::string_view bytes, bool* created) {
  *created = false;
  std::unique_ptr<WritableFile> temporary;
  if (outputs.createTemporary(path, &temporary).isOk()) {
    if (Status status = temporary->append(bytes); !status.isOk()) {
      return status;
    }
    if (outputs.nameTemporary(*temporary, path, created).isOk()) {
      return temporary->close();
    }
  }
  std::unique_ptr<WritableFile> file;
  if (Status status = outputs.createNew(path, &file, created);
      !status.isOk() || !*created) {
    return status;
  }
  return writeWhole(std::move(file), bytes);
}

}  // namespace

Status writeIcons(OutputFiles& outputs, FileSystem& files,
                  std::string_view folder, std::span<const EmbeddedFile> icons,
                  std::vector<std::string>* warnings) {
  for (const EmbeddedFile& icon : icons) {
    const std::string path = std::string(folder) + std::string(icon.name);
    bool created = false;
    if (Status status = writeNew(outputs, path, icon.bytes, &created);
        !status.isOk()) {
      return status;
    }
    if (created) continue;
    bool same = false;
    if (Status read = holdsSameBytes(files, path, icon.bytes, &same);
        !read.isOk()) {
      warnings->push_back(path + ": left as it is: " + read.reason());
    } else if (!same) {
      warnings->push_back(path +
                          ": left as it is: it is not the built-in icon");
    }
  }
  return Status::ok();
}

}  // namespace quorvel
