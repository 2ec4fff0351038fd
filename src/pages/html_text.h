// Writing outside text into a page.  Survey texts and maker names come from
// anybody's radio, so they are escaped; bytes above 127 pass unchanged.
#pragma once

#include <ostream>
#include <string_view>

namespace quorvel {

// Writes `text` with & < > " ' as character references.
void writeEscaped(std::ostream& out, std::string_view text);

}  // namespace quorvel
