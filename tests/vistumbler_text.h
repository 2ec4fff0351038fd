// Vistumbler .vs1 texts written by the tests: the header Vistumbler writes,
// GPS rows and access point rows in the current layout (12 and 15 fields)
// and the older one (6 and 13), with CR LF line ends and the UTF-8 mark.
#pragma once

#include <string>

namespace quorvel::testing {

inline std::string vs1Header() {
  return "\xEF\xBB\xBF# Vistumbler VS1 - Detailed Export Version 4.0\r\n"
         "# Created By: Vistumbler v10.8\r\n"
         "# -----------------------------------------------\r\n"
         "# GpsID|Latitude|Longitude|NumOfSatalites|"
         "HorizontalDilutionOfPrecision|Altitude(m)|"
         "HeightOfGeoidAboveWGS84Ellipsoid(m)|Speed(km/h)|Speed(MPH)|"
         "TrackAngle(Deg)|Date(UTC y-m-d)|Time(UTC h:m:s.ms)\r\n"
         "# -----------------------------------------------\r\n";
}

inline std::string vs1AccessPointHeader() {
  return "# -----------------------------------------------\r\n"
         "# SSID|BSSID|MANUFACTURER|Authentication|Encryption|Security "
         "Type|Radio Type|Channel|Basic Transfer Rates|Other Transfer "
         "Rates|High Signal|High RSSI|Network Type|Label|GID,SIGNAL,RSSI\r\n"
         "# -----------------------------------------------\r\n";
}

// "GpsID|Latitude|...|Date|Time", 12 fields.
inline std::string vs1Gps(int gid, const std::string& latitude,
                          const std::string& longitude, const std::string& date,
                          const std::string& time) {
  return std::to_string(gid) + "|" + latitude + "|" + longitude +
         "|07|1.2|120.5|-33.9|45.2|28.1|182.4|" + date + "|" + time + "\r\n";
}

// The older "GpsID|Latitude|Longitude|NumOfSats|Date|Time".
inline std::string vs1OlderGps(int gid, const std::string& latitude,
                               const std::string& longitude,
                               const std::string& date,
                               const std::string& time) {
  return std::to_string(gid) + "|" + latitude + "|" + longitude + "|05|" +
         date + "|" + time + "\r\n";
}

// An access point row of 15 fields; `history` is
// "GID,SIGNAL,RSSI\GID,SIGNAL,RSSI...".
inline std::string vs1AccessPoint(
    const std::string& ssid, const std::string& bssid,
    const std::string& history, const std::string& channel = "6",
    const std::string& authentication = "WPA2-Personal",
    const std::string& encryption = "CCMP",
    const std::string& networkType = "Infrastructure") {
  return ssid + "|" + bssid + "|Maker|" + authentication + "|" + encryption +
         "|3|802.11n|" + channel + "|1 2 5.5 11|6 9 12 18|80|-45|" +
         networkType + "|label|" + history + "\r\n";
}

// The older 13 fields; `history` is "GID,SIGNAL-GID,SIGNAL...".
inline std::string vs1OlderAccessPoint(
    const std::string& ssid, const std::string& bssid,
    const std::string& history, const std::string& channel = "6",
    const std::string& authentication = "Open",
    const std::string& encryption = "None") {
  return ssid + "|" + bssid + "|Maker|" + authentication + "|" + encryption +
         "|1|802.11g|" + channel + "|1 2 5.5 11|6 9 12 18|Infrastructure|" +
         "label|" + history + "\r\n";
}

}  // namespace quorvel::testing
