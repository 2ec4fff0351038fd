// The manufacturer table over arbitrary bytes: parsing, then lookups of
// keys taken from the same bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "input/manufacturer_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  quorvel::InputStream stream = quorvel::InputStream::fromText(text);
  quorvel::ManufacturerTable::Index index;
  quorvel::ManufacturerTable::parse(stream, index);
  for (const auto& [key, name] : index) {
    // Keys and names are content lines: not empty, no line break, and not
    // a comment.
    if (key.empty() || key.front() == '/' || name.empty() ||
        name.front() == '/' || key.find('\n') != std::string::npos ||
        name.find('\n') != std::string::npos) {
      __builtin_trap();
    }
  }
  for (std::size_t i = 0; i + 6 <= size && i < 64; i += 6) {
    (void)index.find(text.substr(i, 6));
  }
  return 0;
}
