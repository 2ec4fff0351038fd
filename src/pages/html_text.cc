#include "pages/html_text.h"

namespace quorvel {
namespace {

std::string_view referenceFor(char c) {
  switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    case '\'': return "&#39;";
    default: return {};
  }
}

}  // namespace

void appendEscaped(std::string& out, std::string_view text) {
  std::size_t runStart = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::string_view reference = referenceFor(text[i]);
    if (reference.empty()) continue;
    out.append(text, runStart, i - runStart);
    out.append(reference);
    runStart = i + 1;
  }
  out.append(text, runStart);
}

}  // namespace quorvel
