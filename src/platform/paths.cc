#include "platform/paths.h"

namespace quorvel {

bool isPathSeparator(char c) {
#ifdef _WIN32
  return c == '/' || c == '\\';
#else
  return c == '/';
#endif
}

std::string folderOf(std::string_view path) {
  for (std::size_t i = path.size(); i > 0; --i) {
    const char c = path[i - 1];
#ifdef _WIN32
    if (c == ':') return std::string(path.substr(0, i));
#endif
    if (isPathSeparator(c)) return std::string(path.substr(0, i));
  }
  return {};
}

Status createFoldersOf(FileSystem& files, const std::string& path,
                       std::vector<std::string>* created) {
  for (std::size_t at = path.find_first_of("/\\", 1); at != std::string::npos;
       at = path.find_first_of("/\\", at + 1)) {
    const std::string folder = path.substr(0, at);
    if (folder.empty() || folder.back() == ':' || folder == "." ||
        folder == "..") {
      continue;
    }
    bool made = false;
    if (Status status = files.createDirectory(folder, &made); !status.isOk()) {
      return status;
    }
    if (made) created->push_back(folder);
  }
  return Status::ok();
}

}  // namespace quorvel
