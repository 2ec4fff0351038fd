/*
 * Works on file names as text with the platform's separators: cuts a name to its folder, finds the
 * relative way between two folders from their shared leading parts, creates missing folders
 * outermost first through the FileSystem, and builds the installed data path.
 */
#include "platform/paths.h"

namespace quorvel {

bool isPathSeparator(char c) {
#ifdef _WIN32
  return c == '/' || c == '\\';
#else
  return c == '/';
#endif
}

// Walks back from the end, so the last separator, or on Windows a drive's colon, ends the result:
// "a/b/c" gives "a/b/".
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

namespace {

// The names between separators, without "." and empty ones; a leading
// separator (or a drive on Windows) makes `*absolute` true.
std::vector<std::string_view> partsOf(std::string_view folder, bool* absolute) {
  *absolute = !folder.empty() && isPathSeparator(folder.front());
#ifdef _WIN32
  if (folder.size() >= 2 && folder[1] == ':') *absolute = true;
#endif
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // Letting i reach size() treats the end as one more separator, so the final name is kept:
  // "/a//./b" gives "a", "b".
  for (std::size_t i = 0; i <= folder.size(); ++i) {
    if (i < folder.size() && !isPathSeparator(folder[i])) continue;
    const std::string_view part = folder.substr(start, i - start);
    if (!part.empty() && part != ".") parts.push_back(part);
    start = i + 1;
  }
  return parts;
}

}  // namespace

std::string relativeFolder(std::string_view from, std::string_view to) {
  bool fromAbsolute = false;
  bool toAbsolute = false;
  const std::vector<std::string_view> fromParts = partsOf(from, &fromAbsolute);
  const std::vector<std::string_view> toParts = partsOf(to, &toAbsolute);
  if (fromAbsolute != toAbsolute) return std::string(to);
  std::size_t same = 0;
  while (same < fromParts.size() && same < toParts.size() &&
         fromParts[same] == toParts[same]) {
    ++same;
  }
  std::string way;
  for (std::size_t i = same; i < fromParts.size(); ++i) {
    // A ".." left in from names a folder the text does not show, so no count of "../" steps can
    // undo it.
    if (fromParts[i] == "..") return std::string(to);
    way += "../";
  }
  for (std::size_t i = same; i < toParts.size(); ++i) {
    way.append(toParts[i]).push_back('/');
  }
  return way;
}

Status createFoldersOf(FileSystem& files, const std::string& path,
                       std::vector<std::string>* created) {
  // Searching from the second character skips a leading separator, so the root is never created:
  // "/a/b/c" makes "/a" then "/a/b".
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

std::string installedDataPath(std::string_view programFolder,
                              std::string_view name) {
  std::string path(programFolder);
#ifndef _WIN32
  constexpr std::string_view kBin = "bin/";
  // The length check keeps a folder that is just "bin/" from being cut to nothing; it gets "../"
  // like any other.
  if (path.size() > kBin.size() &&
      std::string_view(path).substr(path.size() - kBin.size()) == kBin) {
    path.resize(path.size() - kBin.size());
  } else {
    path += "../";
  }
  path += "share/quorvel/";
#endif
  return path.append(name);
}

std::string_view systemOuiRegistry() {
#ifdef _WIN32
  return {};
#else
  return "/usr/share/ieee-data/oui.txt";
#endif
}

}  // namespace quorvel
