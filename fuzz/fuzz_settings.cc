// The settings reader over arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "input/settings_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  quorvel::InputStream stream = quorvel::InputStream::fromText(
      std::string_view(reinterpret_cast<const char*>(data), size));
  quorvel::RunSettings settings = quorvel::readSettings(stream);
  // No value can hold a line break or begin with the comment character.
  for (const std::string* value :
       {&settings.inputPath, &settings.outputBase, &settings.outputExtension,
        &settings.recordsPerPage, &settings.pageTitle}) {
    if (value->find('\n') != std::string::npos) __builtin_trap();
    if (!value->empty() && value->front() == '/') __builtin_trap();
  }
  return 0;
}
