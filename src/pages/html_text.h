// Writing outside text into a page.  Survey texts and maker names come from
// anybody's radio, so they are escaped; bytes above 127 pass unchanged.
#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// Appends `text` to `out` with & < > " ' as character references.
void appendEscaped(std::string& out, std::string_view text);

}  // namespace quorvel
