// What the parts of a network's protection an input tells make as one
// Security value, and the channel of a frequency: for the database readers,
// each of which finds the parts in its own fields.
#pragma once

#include "record/access_point_record.h"

namespace quorvel {

struct SecurityParts {
  bool wep = false;
  bool wpa1 = false;  // the WPA element
  bool wpa2 = false;  // RSN
  bool wpa3 = false;  // said so without naming the key management
  bool psk = false;
  bool sae = false;
  bool eap = false;
  bool owe = false;
};

// Enterprise before personal, SAE (alone WPA3, with PSK the transition)
// before PSK; WEP only without WPA; kEncrypted for a protection none of the
// parts names.
constexpr Security securityOf(const SecurityParts& p) {
  if (p.eap) {
    if (p.wpa3 && p.wpa2) return Security::kWpa2Wpa3Eap;
    if (p.wpa3) return Security::kWpa3Eap;
    if (p.wpa1 && p.wpa2) return Security::kWpaWpa2Eap;
    return p.wpa1 ? Security::kWpaEap : Security::kWpa2Eap;
  }
  if (p.sae) return p.psk ? Security::kWpa2Wpa3 : Security::kWpa3;
  if (p.owe && !p.psk) return Security::kOwe;
  if (p.wpa1 && p.wpa2) return Security::kWpaWpa2;
  if (p.wpa1) return Security::kWpa;
  if (p.wpa2 || p.psk) return Security::kWpa2;
  if (p.wpa3) return Security::kWpa3;
  if (p.wep) return Security::kWep;
  return Security::kEncrypted;
}

// The 802.11 channel of a frequency in MHz (2.4, 5 and 6 GHz); 0 for none.
constexpr int channelOfFrequency(int mhz) {
  if (mhz == 2484) return 14;
  if (mhz >= 2412 && mhz <= 2472) return (mhz - 2407) / 5;
  if (mhz >= 5160 && mhz <= 5885) return (mhz - 5000) / 5;
  if (mhz >= 5955 && mhz <= 7115) return (mhz - 5950) / 5;
  return 0;
}

}  // namespace quorvel
