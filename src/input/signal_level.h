// How the outputs judge a network from its record: encrypted when the
// capability flags hold the privacy bit, and one of five signal levels by
// its SNR.  The pages' icons and the maps' colours both follow these
// thresholds, so a network looks the same in each.
#pragma once

#include <cstdint>

namespace quorvel {

// The 802.11 capability bit that marks an encrypted network (WEP or WPA).
inline constexpr std::int32_t kPrivacyFlag = 0x0010;

enum class SignalLevel { kRed, kOrange, kYellow, kLightGreen, kGreen };

// Red up to SNR 5 for an encrypted network and 4 for an open one, then
// orange up to 9, yellow up to 14, light green up to 19, green above.
constexpr SignalLevel signalLevel(std::int32_t snr, bool encrypted) {
  if (snr <= (encrypted ? 5 : 4)) return SignalLevel::kRed;
  if (snr <= 9) return SignalLevel::kOrange;
  if (snr <= 14) return SignalLevel::kYellow;
  if (snr <= 19) return SignalLevel::kLightGreen;
  return SignalLevel::kGreen;
}

}  // namespace quorvel
