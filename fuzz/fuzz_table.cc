// The manufacturer table over arbitrary bytes: the index parsed from them
// answers every key, whole or in three pieces, as a plain map of the same
// pairs does.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "input/field_reader.h"
#include "input/manufacturer_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  quorvel::InputStream stream = quorvel::InputStream::fromText(text);
  quorvel::ManufacturerTable::Index index;
  // Checked below only through its two find calls.
  quorvel::ManufacturerTable::parse(stream, index);

  std::map<std::string, std::string> pairs;
  quorvel::InputStream again = quorvel::InputStream::fromText(text);
  std::string key, name;
  // Expected pairs: content lines read as key then name; a repeated key keeps its last name, which
  // the index must match.
  while (quorvel::readContentLine(again, '/', key) &&
         quorvel::readContentLine(again, '/', name)) {
    pairs[key] = name;
  }
  // Both lookups must find k exactly when the map holds it and give its name; needs cut1 <= cut2
  // <= k.size().
  const auto check = [&](std::string_view k, std::size_t cut1,
                         std::size_t cut2) {
    auto expected = pairs.find(std::string(k));
    auto found = index.find(k);
    auto pieces = index.find(k.substr(0, cut1), k.substr(cut1, cut2 - cut1),
                             k.substr(cut2));
    const bool known = expected != pairs.end();
    if (found.has_value() != known || pieces.has_value() != known ||
        (known &&
         (*found != expected->second || *pieces != expected->second))) {
      __builtin_trap();
    }
  };
  for (const auto& [k, n] : pairs) {
    // A 7-byte key is cut at 2 and 4, into pieces of 2, 2 and 3 bytes.
    check(k, k.size() / 3, 2 * k.size() / 3);
    if (k.size() >= 4) check(k, 2, 4);
  }
  // Up to 11 six-byte windows of the raw input (offsets 0 to 60) probe keys the map may lack,
  // which both lookups must then miss.
  for (std::size_t i = 0; i + 6 <= size && i < 64; i += 6) {
    check(text.substr(i, 6), 2, 4);
  }
  return 0;
}
