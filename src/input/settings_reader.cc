/*
 * Fills the five settings by cycling through their fields in order, each content line read into
 * the next field, so a full later group overwrites every earlier value.
 */
#include "input/settings_reader.h"

#include "input/field_reader.h"

namespace quorvel {

RunSettings readSettings(InputStream& stream) {
  RunSettings settings;
  std::string* const fields[] = {&settings.inputPath, &settings.outputBase,
                                 &settings.outputExtension,
                                 &settings.recordsPerPage, &settings.pageTitle};
  while (!stream.atEnd() && !stream.failed()) {
    for (std::string* field : fields) {
      if (!readContentLine(stream, '/', *field)) return settings;
    }
  }
  return settings;
}

}  // namespace quorvel
