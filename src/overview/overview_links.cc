/*
 * Makes the overview's links to the paged pages from the two paths as the run names them. Both are
 * cut to folder names: the link climbs out of the overview's folders that the pages do not share
 * and goes down the pages' own, or starts from the root as a file: URL when only the pages are
 * absolute. Page 2's link is then split around its number, so any page's link is two texts with
 * its number between.
 */
#include "overview/overview_links.h"

#include <vector>

#include "pages/page_sequence.h"
#include "platform/paths.h"

namespace quorvel {
namespace {

// Absolute when it starts with a separator; on Windows also when a drive such as "C:" leads it.
bool isAbsolute(std::string_view path) {
  if (!path.empty() && isPathSeparator(path[0])) return true;
#ifdef _WIN32
  return path.size() >= 2 && path[1] == ':';
#else
  return false;
#endif
}

// The folder names of the folder that holds `path`, with "." left out and
// "name/.." taken away.
std::vector<std::string_view> folderNamesOf(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && !isPathSeparator(path[i])) continue;
    parts.emplace_back(path.substr(start, i - start));
    start = i + 1;
  }
  // The loop yields one part more than there are separators, so there is always a last part to
  // drop, even for an empty path.
  parts.pop_back();  // the file's own name
  std::vector<std::string_view> folder;
  for (std::string_view part : parts) {
    if (part.empty() || part == ".") continue;
    // "a/./b/../c/f.htm" gives a, c; a leading ".." has no name before it to cancel and stays, so
    // "../../f" gives "..", "..".
    if (part == ".." && !folder.empty() && folder.back() != "..") {
      folder.pop_back();
    } else {
      folder.push_back(part);
    }
  }
  return folder;
}

}  // namespace

std::optional<PageLinks> pageLinksFor(std::string_view overviewPath,
                                      std::string_view outputBase,
                                      std::string_view outputExtension) {
  const std::string page1 = pageFileName(outputBase, outputExtension, 1);
  std::string prefix;
  const std::vector<std::string_view> pages = folderNamesOf(page1);
  if (isAbsolute(page1) && !isAbsolute(overviewPath)) {
    prefix = "file://";
    if (page1.size() >= 2 && page1[1] == ':') {
      prefix += "/" + page1.substr(0, 2);  // the drive, as the URL keeps it
    }
    for (std::string_view name : pages) {
      if (name.size() == 2 && name[1] == ':') continue;
      prefix += "/" + pageLinkTarget(name);
    }
    prefix += "/";
  } else if (isAbsolute(page1) != isAbsolute(overviewPath)) {
    return std::nullopt;
  } else {
    const std::vector<std::string_view> from = folderNamesOf(overviewPath);
    std::size_t common = 0;
    while (common < from.size() && common < pages.size() &&
           from[common] == pages[common]) {
      ++common;
    }
    for (std::size_t i = common; i < from.size(); ++i) {
      // A ".." among the overview's own folders names no folder that could be climbed back out of
      // by name, so no relative link can be made.
      if (from[i] == "..") return std::nullopt;
      prefix += "../";
    }
    for (std::size_t i = common; i < pages.size(); ++i) {
      prefix += pageLinkTarget(pages[i]) + "/";
    }
  }
  // pageLinkTarget keeps "_", digits and ".", so the later pages' links
  // differ from each other in the number alone.
  PageLinks links;
  links.firstPage = prefix + pageLinkTarget(page1);
  const std::string page2 =
      pageLinkTarget(pageFileName(outputBase, outputExtension, 2));
  const std::string stem = pageLinkTarget(std::string(outputBase) + "_");
  if (page2.compare(0, stem.size() + 1, stem + "2") != 0) return std::nullopt;
  links.pageBefore = prefix + stem;
  links.pageAfter = page2.substr(stem.size() + 1);
  return links;
}

}  // namespace quorvel
