#include "record/security.h"

#include <cstddef>

namespace quorvel {
namespace {

// What a network offers, gathered from its texts or elements before one
// value is made of it.
struct Offered {
  bool wpa = false;  // WPA (the vendor element, or a "WPA" piece)
  bool wpaPsk = false;
  bool wpaEap = false;
  bool rsn = false;  // WPA2 or later (the RSN element)
  bool psk = false;  // the RSN's key management: PSK
  bool sae = false;
  bool eap = false;   // 802.1X, as WPA2-Enterprise
  bool eap3 = false;  // 802.1X Suite B, as WPA3-Enterprise
  bool owe = false;
  bool wep = false;
  bool other = false;  // encryption of no kind listed
};

// A personal kind over an enterprise one where an element offers both;
// key management of no kind known leaves the protocol's plain kind.
Security securityOf(const Offered& o) {
  if (o.rsn) {
    Security rsn = Security::kWpa2;
    if (o.psk && o.sae) {
      rsn = Security::kWpa2Wpa3;
    } else if (o.sae) {
      rsn = Security::kWpa3;
    } else if (o.psk) {
      rsn = Security::kWpa2;
    } else if (o.eap && o.eap3) {
      rsn = Security::kWpa2Wpa3Eap;
    } else if (o.eap3) {
      rsn = Security::kWpa3Eap;
    } else if (o.eap) {
      rsn = Security::kWpa2Eap;
    } else if (o.owe) {
      rsn = Security::kOwe;
    }
    if (o.wpa && rsn == Security::kWpa2) return Security::kWpaWpa2;
    if (o.wpa && rsn == Security::kWpa2Eap) return Security::kWpaWpa2Eap;
    return rsn;
  }
  if (o.wpa) {
    return o.wpaEap && !o.wpaPsk ? Security::kWpaEap : Security::kWpa;
  }
  if (o.wep) return Security::kWep;
  return o.other ? Security::kEncrypted : Security::kOpen;
}

char upper(char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

bool isWordChar(char c) {
  return (c >= '0' && c <= '9') || (upper(c) >= 'A' && upper(c) <= 'Z');
}

bool isPieceEnd(char c) {
  return c == '[' || c == ']' || c == ' ' || c == '\t' || c == ',' || c == ';';
}

bool startsWith(std::string_view word, std::string_view prefix) {
  if (word.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (upper(word[i]) != prefix[i]) return false;
  }
  return true;
}

bool is(std::string_view word, std::string_view name) {
  return word.size() == name.size() && startsWith(word, name);
}

// The words of one piece ("WPA2-PSK+SAE-CCMP", "WPA_WPA2_PSK").
struct Words {
  bool wpa = false, wpa2 = false, wpa3 = false;
  bool psk = false, sae = false, eap = false, enterprise = false;
  bool suiteB = false, owe = false, wep = false, other = false;
};

Words wordsOf(std::string_view piece) {
  Words w;
  std::size_t at = 0;
  while (at < piece.size()) {
    while (at < piece.size() && !isWordChar(piece[at])) ++at;
    std::size_t end = at;
    while (end < piece.size() && isWordChar(piece[end])) ++end;
    const std::string_view word = piece.substr(at, end - at);
    at = end;
    if (word.empty()) break;
    if (is(word, "WPA")) {
      w.wpa = true;
    } else if (is(word, "WPA2") || is(word, "RSN")) {
      w.wpa2 = true;
    } else if (is(word, "WPA3")) {
      w.wpa3 = true;
    } else if (startsWith(word, "WPA")) {
      w.other = true;
    } else if (startsWith(word, "WEP")) {
      w.wep = true;
    } else if (is(word, "PSK")) {
      w.psk = true;
    } else if (is(word, "SAE")) {
      w.sae = true;
    } else if (is(word, "EAP")) {
      w.eap = true;
    } else if (is(word, "ENT") || is(word, "ENTERPRISE")) {
      w.enterprise = true;
    } else if (is(word, "SUITE")) {
      w.suiteB = true;  // "EAP_SUITE_B_192"
    } else if (is(word, "OWE")) {
      w.owe = true;  // also "OWE_TRANSITION", and Kismet's "WPA3-OWE"
    }
  }
  return w;
}

void addPiece(Offered& o, std::string_view piece) {
  const Words w = wordsOf(piece);
  const bool enterprise = w.eap || w.enterprise || w.suiteB;
  o.wep = o.wep || w.wep;
  o.other = o.other || w.other;
  if (w.owe) {
    o.rsn = o.owe = true;
    return;
  }
  if (w.wpa) {
    o.wpa = true;
    o.wpaPsk = o.wpaPsk || w.psk;
    o.wpaEap = o.wpaEap || enterprise;
  }
  if (w.wpa2) {
    o.rsn = true;
    o.psk = o.psk || w.psk;
    o.sae = o.sae || w.sae;
    o.eap = o.eap || (enterprise && !w.suiteB);
    o.eap3 = o.eap3 || w.suiteB;
  }
  // WPA3 is SAE, or Suite B for enterprise ("[WPA3-SAE-CCMP]",
  // "[WPA3_PSK]" of an ESP32, "[WPA3_ENT_192]").
  if (w.wpa3) {
    o.rsn = true;
    if (enterprise) {
      o.eap3 = true;
    } else {
      o.sae = true;
    }
  }
  if (!w.wpa && !w.wpa2 && !w.wpa3) {
    if (w.sae) o.rsn = o.sae = true;
    if (w.eap) o.other = true;
  }
}

std::uint32_t u16At(const unsigned char* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8;
}

// Calls `take(suite)` for each whole key management suite of an RSN or WPA
// element's `body` from its group cipher suite on: the group suite, the
// pairwise count and suites, the AKM count and suites.
template <typename Take>
void forEachAkm(std::span<const unsigned char> body, Take take) {
  std::size_t at = 4;
  if (body.size() < at + 2) return;
  at += 2 + 4 * std::size_t{u16At(&body[at])};
  if (body.size() < at + 2) return;
  const std::size_t count = u16At(&body[at]);
  at += 2;
  for (std::size_t i = 0; i < count && body.size() - at >= 4; ++i, at += 4) {
    take(&body[at]);
  }
}

bool hasOui(const unsigned char* p, unsigned char a, unsigned char b,
            unsigned char c) {
  return p[0] == a && p[1] == b && p[2] == c;
}

void addRsnElement(Offered& o, std::span<const unsigned char> body) {
  if (body.size() < 2 || u16At(body.data()) != 1) return;  // the version
  o.rsn = true;
  forEachAkm(body.subspan(2), [&](const unsigned char* suite) {
    if (!hasOui(suite, 0x00, 0x0F, 0xAC)) return;
    switch (suite[3]) {
      case 1:  // 802.1X
      case 3:  // FT over 802.1X
      case 5:  // 802.1X with SHA-256
        o.eap = true;
        break;
      case 2:  // PSK
      case 4:  // FT with PSK
      case 6:  // PSK with SHA-256
        o.psk = true;
        break;
      case 8:   // SAE
      case 9:   // FT with SAE
      case 24:  // SAE with a group-dependent hash
      case 25:  // FT with it
        o.sae = true;
        break;
      case 12:  // 802.1X Suite B, 192 bits
      case 13:  // FT with it
        o.eap3 = true;
        break;
      case 18:
        o.owe = true;
        break;
      default:
        break;
    }
  });
}

void addVendorElement(Offered& o, std::span<const unsigned char> body) {
  // The WPA element: OUI 00-50-F2, type 1, version 1.
  if (body.size() < 6 || !hasOui(body.data(), 0x00, 0x50, 0xF2) ||
      body[3] != 1 || u16At(&body[4]) != 1) {
    return;
  }
  o.wpa = true;
  forEachAkm(body.subspan(6), [&](const unsigned char* suite) {
    if (!hasOui(suite, 0x00, 0x50, 0xF2)) return;
    if (suite[3] == 1) o.wpaEap = true;
    if (suite[3] == 2) o.wpaPsk = true;
  });
}

}  // namespace

Security securityOfAuthMode(std::string_view authMode) {
  Offered offered;
  std::size_t at = 0;
  while (at < authMode.size()) {
    while (at < authMode.size() && isPieceEnd(authMode[at])) ++at;
    std::size_t end = at;
    while (end < authMode.size() && !isPieceEnd(authMode[end])) ++end;
    if (end > at) addPiece(offered, authMode.substr(at, end - at));
    at = end;
  }
  return securityOf(offered);
}

Security securityOfElements(std::span<const unsigned char> elements,
                            std::int32_t capabilities) {
  constexpr unsigned char kRsn = 48;
  constexpr unsigned char kVendor = 221;
  Offered offered;
  std::size_t at = 0;
  while (elements.size() - at >= 2) {
    const unsigned char id = elements[at];
    const std::size_t length = elements[at + 1];
    if (elements.size() - at - 2 < length) break;
    const std::span<const unsigned char> body =
        elements.subspan(at + 2, length);
    if (id == kRsn) addRsnElement(offered, body);
    if (id == kVendor) addVendorElement(offered, body);
    at += 2 + length;
  }
  offered.wep = (capabilities & 0x0010) != 0;
  return securityOf(offered);
}

}  // namespace quorvel
