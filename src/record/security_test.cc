/*
 * Checks the reading of a network's security by table. The tables cover auth mode texts in several
 * writers' styles, information element runs including hostile and cut-short ones, every prefix of
 * one real run, and the rule for merging sightings that disagree. Results are compared through
 * nameOf, so a failure prints names. bytesOf turns space-separated hex pairs into bytes, so
 * element runs are written as text. kHead puts unrelated elements before the security ones, which
 * shows that those are skipped.
 */
#include "record/security.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace quorvel {
namespace {

std::string_view nameOf(Security security) { return securityName(security); }

TEST(SecurityTest, FromAuthModeTexts) {
  static const struct {
    const char* text;
    const char* security;
  } kCases[] = {
      // The WiGLE app's capabilities, as Android writes them.
      {"[WPA2-PSK-CCMP][ESS]", "WPA2"},
      {"[WPA2-PSK-CCMP][RSN-PSK-CCMP][ESS][WPS]", "WPA2"},
      {"[WPA-PSK-TKIP+CCMP][WPA2-PSK-TKIP+CCMP][ESS]", "WPA/WPA2"},
      {"[WPA-PSK-CCMP+TKIP][WPA2-PSK-CCMP+TKIP][RSN-PSK-CCMP+TKIP]",
       "WPA/WPA2"},
      {"[WPA-PSK-TKIP][ESS]", "WPA"},
      {"[WPA-EAP-TKIP][ESS]", "WPA-EAP"},
      {"[WPA-EAP-TKIP][WPA2-EAP-CCMP][ESS]", "WPA/WPA2-EAP"},
      {"[RSN-SAE-CCMP][ESS]", "WPA3"},
      {"[RSN-SAE+FT/SAE-CCMP][ESS][MFPR][MFPC]", "WPA3"},
      {"[WPA3-SAE-CCMP][RSN-SAE-CCMP][MFPR][MFPC][ESS]", "WPA3"},
      {"[WPA2-PSK+SAE-CCMP]", "WPA2/WPA3"},
      {"[WPA2-PSK-CCMP][RSN-PSK+SAE-CCMP][ESS]", "WPA2/WPA3"},
      {"[WPA2-EAP-CCMP]", "WPA2-EAP"},
      {"[WPA2-EAP/SHA1-CCMP][RSN-EAP/SHA1-CCMP][ESS]", "WPA2-EAP"},
      {"[WPA2-EAP+EAP-SHA256+EAP-FILS-SHA256-CCMP]"
       "[RSN-EAP+EAP-SHA256+EAP-FILS-SHA256-CCMP]",
       "WPA2-EAP"},
      {"[RSN-EAP_SUITE_B_192-GCMP-256][ESS]", "WPA3-EAP"},
      {"[RSN-OWE-CCMP][ESS]", "OWE"},
      {"[RSN-OWE_TRANSITION-CCMP][ESS]", "OWE"},
      {"[OWE]", "OWE"},
      {"[WEP]", "WEP"},
      {"[WEP][ESS]", "WEP"},
      {"[ESS]", "Open"},
      {"[IBSS]", "Open"},
      {"[ESS][WPS]", "Open"},
      {"", "Open"},
      {"[RSN]", "WPA2"},
      {"[WPA]", "WPA"},
      {"[wpa2-psk-ccmp][ess]", "WPA2"},
      // Kismet: pieces separated by spaces; its WPA3 with PSK is SAE.
      {"[WPS] [WPA2-PSK-CCMP]", "WPA2"},
      {"[WPA-PSK-CCMP+TKIP] [WPA2-PSK-CCMP+TKIP]", "WPA/WPA2"},
      {"[WPA3-PSK-CCMP]", "WPA3"},
      {"[WPA3-OWE-CCMP]", "OWE"},
      {"[WPA-UNKNOWN-]", "WPA"},
      // ESP32 loggers name the driver's authentication modes.
      {"[WPA2_PSK]", "WPA2"},
      {"[WPA_WPA2_PSK]", "WPA/WPA2"},
      {"[WPA2_WPA3_PSK]", "WPA2/WPA3"},
      {"[WPA3_PSK]", "WPA3"},
      {"[WPA2_ENTERPRISE]", "WPA2-EAP"},
      {"[WPA3_ENT_192]", "WPA3-EAP"},
      {"[OPEN]", "Open"},
      // Encryption, but of no kind listed.
      {"[EAP]", "Encrypted"},
      {"[WPAX-PSK]", "Encrypted"},
  };
  // "[WPA-UNKNOWN-]" is WPA because an unknown word sets nothing. "[WPAX-PSK]" is Encrypted
  // because a word that only begins with WPA counts as encryption of no listed kind, as does EAP
  // without a protocol.
  for (const auto& c : kCases) {
    EXPECT_EQ(c.security, nameOf(securityOfAuthMode(c.text))) << c.text;
  }
}

// "30 14 01 00" as bytes.
std::vector<unsigned char> bytesOf(std::string_view hex) {
  std::vector<unsigned char> bytes;
  // Takes a digit or a letter of either case: c | 0x20 turns 'F' into 'f', so both give 15.
  const auto digit = [](char c) {
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
  };
  // Steps three characters per byte, two digits and a separator; a lone final digit is dropped
  // because i + 1 must be in range, and an empty text gives no bytes.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 3) {
    bytes.push_back(
        static_cast<unsigned char>(digit(hex[i]) << 4 | digit(hex[i + 1])));
  }
  return bytes;
}

// The elements of beacons: an SSID, rates and a DS parameter set, then the
// security elements of each case.
constexpr std::string_view kHead =
    "00 04 68 6F 6D 65 01 08 82 84 8B 96 0C 12 18 24 03 01 06 ";
// RSN: version 1, group CCMP, one pairwise CCMP, one AKM: PSK; capabilities.
constexpr std::string_view kRsnPsk =
    "30 14 01 00 00 0F AC 04 01 00 00 0F AC 04 01 00 00 0F AC 02 0C 00";
// WPA: 00-50-F2 type 1, version 1, group TKIP, one pairwise TKIP, PSK.
constexpr std::string_view kWpaPsk =
    "DD 16 00 50 F2 01 01 00 00 50 F2 02 01 00 00 50 F2 02 01 00 00 50 F2 02";

TEST(SecurityTest, FromInformationElements) {
  static const struct {
    const char* name;
    // A string so that a row can join kHead and the element constants.
    std::string elements;
    std::int32_t capabilities;
    // The privacy bit 0x0010 is set in most rows, which makes WEP the result when no RSN or WPA
    // element is read whole.
    const char* security;
  } kCases[] = {
      {"RSN with PSK", std::string(kHead) + std::string(kRsnPsk), 0x0411,
       "WPA2"},
      {"RSN with PSK over SHA-256",
       "30 14 01 00 00 0F AC 04 01 00 00 0F AC 04 01 00 00 0F AC 06 00 00",
       0x0011, "WPA2"},
      {"WPA with PSK", std::string(kHead) + std::string(kWpaPsk), 0x0011,
       "WPA"},
      {"WPA and RSN", std::string(kWpaPsk) + " " + std::string(kRsnPsk), 0x0011,
       "WPA/WPA2"},
      {"PSK and SAE",
       "30 18 01 00 00 0F AC 04 01 00 00 0F AC 04 02 00 00 0F AC 02 00 0F AC "
       "08 80 00",
       0x0011, "WPA2/WPA3"},
      {"SAE and FT over SAE",
       "30 18 01 00 00 0F AC 04 01 00 00 0F AC 04 02 00 00 0F AC 08 00 0F AC "
       "09 C0 00",
       0x0011, "WPA3"},
      {"802.1X",
       "30 14 01 00 00 0F AC 04 01 00 00 0F AC 04 01 00 00 0F AC 01 "
       "00 00",
       0x0011, "WPA2-EAP"},
      {"FT over 802.1X and 802.1X over SHA-256",
       "30 18 01 00 00 0F AC 04 01 00 00 0F AC 04 02 00 00 0F AC 03 00 0F AC "
       "05 00 00",
       0x0011, "WPA2-EAP"},
      {"Suite B 192",
       "30 14 01 00 00 0F AC 09 01 00 00 0F AC 09 01 00 00 0F AC 0C C0 00",
       0x0011, "WPA3-EAP"},
      {"802.1X and Suite B 192",
       "30 18 01 00 00 0F AC 04 01 00 00 0F AC 04 02 00 00 0F AC 01 00 0F AC "
       "0C 80 00",
       0x0011, "WPA2/WPA3-EAP"},
      {"OWE",
       "30 14 01 00 00 0F AC 04 01 00 00 0F AC 04 01 00 00 0F AC 12 C0 00",
       0x0011, "OWE"},
      {"WPA with 802.1X",
       "DD 16 00 50 F2 01 01 00 00 50 F2 02 01 00 00 50 F2 02 01 00 00 50 F2 "
       "01",
       0x0011, "WPA-EAP"},
      {"WPA and RSN with 802.1X",
       "DD 16 00 50 F2 01 01 00 00 50 F2 02 01 00 00 50 F2 02 01 00 00 50 F2 "
       "01 30 14 01 00 00 0F AC 04 01 00 00 0F AC 04 01 00 00 0F AC 01 00 00",
       0x0011, "WPA/WPA2-EAP"},
      {"privacy alone", std::string(kHead), 0x0011, "WEP"},
      {"neither", std::string(kHead), 0x0001, "Open"},
      {"nothing", "", 0x0000, "Open"},
      {"WPS is no WPA", "DD 05 00 50 F2 04 10", 0x0011, "WEP"},
      {"an AKM of another OUI",
       "30 14 01 00 00 0F AC 04 01 00 00 0F AC 04 01 00 00 40 96 00 00 00",
       0x0011, "WPA2"},
      // Hostile or cut short.
      {"RSN longer than the elements", "30 14 01 00 00 0F AC 04", 0x0011,
       "WEP"},
      {"what follows a cut element is not read",
       "DD 40 00 50 F2 01 01 00 " + std::string(kRsnPsk), 0x0011, "WEP"},
      {"RSN without a version", "30 00", 0x0011, "WEP"},
      {"RSN of version 2",
       "30 14 02 00 00 0F AC 04 01 00 00 0F AC 04 01 00 00 0F AC 02 0C 00",
       0x0011, "WEP"},
      {"RSN up to its group cipher", "30 06 01 00 00 0F AC 04", 0x0011, "WPA2"},
      {"pairwise suites beyond the element",
       "30 0C 01 00 00 0F AC 04 FF FF 00 0F AC 04", 0x0011, "WPA2"},
      {"AKM count beyond its suites",
       "30 14 01 00 00 0F AC 04 01 00 00 0F AC 04 05 00 00 0F AC 08 00 0F",
       0x0011, "WPA3"},
      {"WPA without its version", "DD 04 00 50 F2 01", 0x0011, "WEP"},
      {"one byte left over", std::string(kRsnPsk) + " 30", 0x0011, "WPA2"},
  };
  for (const auto& c : kCases) {
    // In the cut-short rows, reading stops at the first element whose length runs past the end:
    // "DD 40" claims 64 bytes, so the RSN element after it is never seen. Fields cut short inside
    // a whole element add nothing, yet a valid RSN version alone still gives WPA2, and an AKM
    // count beyond its suites reads only the suites present.
    const std::vector<unsigned char> elements = bytesOf(c.elements);
    EXPECT_EQ(c.security, nameOf(securityOfElements(elements, c.capabilities)))
        << c.name;
  }
}

// Every cut of real elements is read within its bytes: the sanitizer
// builds see a read past the end of each exact-size copy.
TEST(SecurityTest, EveryCutOfTheElements) {
  // The whole run is kHead, the 24-byte WPA element, then the 22-byte RSN element.
  const std::vector<unsigned char> whole = bytesOf(
      std::string(kHead) + std::string(kWpaPsk) + " " + std::string(kRsnPsk));
  for (std::size_t size = 0; size <= whole.size(); ++size) {
    const std::vector<unsigned char> cut(whole.begin(), whole.begin() + size);
    const Security security = securityOfElements(cut, 0x0011);
    // A cut missing no more than the RSN element's 22 bytes still holds the WPA element whole, so
    // the result is WPA. One leftover RSN byte is too short to be an element, and a leftover id
    // and length run past the end. Any shorter cut breaks the WPA element or stops before it,
    // leaving only the privacy bit, so the result is WEP.
    const Security expected = size == whole.size()        ? Security::kWpaWpa2
                              : size >= whole.size() - 22 ? Security::kWpa
                                                          : Security::kWep;
    EXPECT_EQ(nameOf(expected), nameOf(security)) << size;
  }
}

TEST(SecurityTest, MergingSightings) {
  static const struct {
    Security kept;
    Security added;
    bool addedIsStronger;
    Security merged;
  } kCases[] = {
      {Security::kEncrypted, Security::kWpa2, false, Security::kWpa2},
      {Security::kWpa2, Security::kEncrypted, true, Security::kWpa2},
      {Security::kWep, Security::kEncrypted, false, Security::kWep},
      {Security::kEncrypted, Security::kOpen, false, Security::kEncrypted},
      {Security::kEncrypted, Security::kOpen, true, Security::kOpen},
      {Security::kOpen, Security::kEncrypted, true, Security::kEncrypted},
      {Security::kEncrypted, Security::kEncrypted, true, Security::kEncrypted},
      {Security::kWpa2, Security::kWpa3, true, Security::kWpa3},
      {Security::kWpa2, Security::kWpa3, false, Security::kWpa2},
      {Security::kWep, Security::kOpen, true, Security::kOpen},
  };
  // kEncrypted yields to any other encrypted kind whatever the strength, but against Open the
  // stronger sighting decides; in all other rows addedIsStronger alone picks.
  for (const auto& c : kCases) {
    // The failure message names both sightings and the strength flag.
    EXPECT_EQ(nameOf(c.merged),
              nameOf(mergedSecurity(c.kept, c.added, c.addedIsStronger)))
        << nameOf(c.kept) << " + " << nameOf(c.added) << " "
        << c.addedIsStronger;
  }
}

}  // namespace
}  // namespace quorvel
