// The text of survey summaries, as the survey tool writes them, for the
// tests, the fuzz seeds and make-survey: the header lines and one data
// line from its columns.  Line ends are the caller's.
#pragma once

#include <string>

namespace quorvel::testing {

// The columns of one data line, as texts where the survey writes text.
struct SummaryLine {
  std::string latitude = "N 40.1234567";
  std::string longitude = "W 75.1234567";
  std::string ssid = "linksys";
  std::string type = "BSS";
  std::string mac = "00:06:25:a1:b2:c3";
  std::string time = "14:03:27";
  int snr = 30;
  int signal = 80;
  int noise = 50;
  std::string flags = "0011";
  std::string channelBits = "00000040";
  int beaconInterval = 100;
  int dataRate = 110;
  int lastChannel = 6;
};

inline std::string summaryDataLine(const SummaryLine& l) {
  return l.latitude + "\t" + l.longitude + "\t( " + l.ssid + " )\t" + l.type +
         "\t( " + l.mac + " )\t" + l.time + " (GMT)\t[ " +
         std::to_string(l.snr) + " " + std::to_string(l.signal) + " " +
         std::to_string(l.noise) + " ]\t# (  )\t" + l.flags + "\t" +
         l.channelBits + "\t" + std::to_string(l.beaconInterval) + "\t" +
         std::to_string(l.dataRate) + "\t" + std::to_string(l.lastChannel);
}

// The three header lines that open every summary, each followed by `eol`.
inline std::string summaryHeaderLines(const std::string& eol = "\n") {
  return "# $Creator: Network Stumbler Version 0.4.0" + eol +
         "# $Format: wi-scan summary with extensions" + eol +
         "# Latitude\tLongitude\t( SSID )\tType\t( BSSID )\tTime (GMT)\t"
         "[ SNR Sig Noise ]\t# ( Name )\tFlags\tChannelbits\tBcnIntvl\t"
         "DataRate\tLastChannel" +
         eol;
}

// The header line that sets the survey date, without a line end.
inline std::string summaryDateLine(const std::string& date) {
  return "# $DateGMT: " + date;
}

}  // namespace quorvel::testing
