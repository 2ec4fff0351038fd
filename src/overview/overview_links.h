// How the overview links to the paged pages: by a relative link from the
// overview's own folder, so that the folder of pages and overview can be
// moved or copied whole.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

struct PageLinks {
  std::string firstPage;   // the link to page 1
  std::string pageBefore;  // page k from 2 on: pageBefore + k + pageAfter
  std::string pageAfter;
};

// The links from the file `overviewPath` to the pages `outputBase` +
// "." + `outputExtension` (and "_k"), both named as the run names them:
// relative to the working directory, or absolute.  The folder part goes
// up with ".." and down by the pages' folder names; every byte but an
// ASCII letter, a digit, "-", ".", "_" and "~" of a name is written as
// "%XX".  Pages named by an absolute path from an overview named by a
// relative one are linked as a file: URL.  Nothing when no relative link
// can be made: the overview's folder goes up ("..") past the pages', or
// the overview is absolute and the pages are not.
std::optional<PageLinks> pageLinksFor(std::string_view overviewPath,
                                      std::string_view outputBase,
                                      std::string_view outputExtension);

}  // namespace quorvel
