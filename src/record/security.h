// What protects a network, read from what an input holds of it: a WiGLE
// AuthMode text (the WiGLE CSV's column, the WiGLE app's capabilities), or
// the 802.11 information elements of a beacon or probe response; and the
// one rule by which sightings of a network that disagree become one value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "record/access_point_record.h"

namespace quorvel {

// The number of Security values, kEncrypted the last.
inline constexpr std::size_t kSecurityKinds =
    static_cast<std::size_t>(Security::kEncrypted) + 1;

// The security an AuthMode text names: pieces such as "[WPA2-PSK-CCMP]",
// "[RSN-PSK+SAE-CCMP]", "[WPA-EAP-TKIP]", "[RSN-OWE-CCMP]", "[WEP]", also
// separated by spaces (Kismet) or in an ESP32 logger's words ("[WPA2_PSK]",
// "[WPA_WPA2_PSK]", "[WPA3_ENT_192]"), in any case.  kOpen where it names
// no encryption ("[ESS]", "[IBSS]", "[OPEN]", ""); kEncrypted where it
// names one of no kind listed ("[EAP]" alone).
Security securityOfAuthMode(std::string_view authMode);

// The security that a frame's information elements tell, with the
// capability bits of the same frame (0x0010 privacy).  `elements` is a run
// of elements, each an id byte, a length byte and that many bytes.  The
// RSN element (48) names WPA2 and WPA3 by its key management suites, the
// vendor element 00-50-F2 type 1 names WPA; without either the privacy bit
// means WEP.  An element that runs past the end, and what follows it, is
// not read; a field cut short counts for nothing.
Security securityOfElements(std::span<const unsigned char> elements,
                            std::int32_t capabilities);

// The value a network keeps when a sighting saying `added` joins those
// that said `kept`: an encrypted kind over kEncrypted, which tells less;
// else the stronger sighting's, as the flags are (so Open and kEncrypted,
// which disagree, give the stronger one's, and the padlock agrees).
constexpr Security mergedSecurity(Security kept, Security added,
                                  bool addedIsStronger) {
  if (kept == Security::kEncrypted && added != Security::kOpen) return added;
  if (added == Security::kEncrypted && kept != Security::kOpen) return kept;
  return addedIsStronger ? added : kept;
}

}  // namespace quorvel
