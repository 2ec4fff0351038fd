// Kismet's log database as SQL text, for the tests and make-survey: the
// tables of each db_version as Kismet creates them, and the device JSON of
// an 802.11 device with the fields the reader takes, in the layouts of the
// releases (the advertised SSIDs as an array, or as an object keyed by the
// SSID's checksum in older logs).  Run the text with the sqlite3 shell or
// sqlite3_exec.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::testing {

// The CREATE TABLE statements of a log of `version` (4 to 10) and its
// KISMET row.
inline std::string kismetSchemaSql(
    int version, std::string_view kismetVersion = "2025-09-R1") {
  const bool real = version >= 5;
  const char* const degrees = real ? "REAL" : "INT";
  std::string sql =
      "CREATE TABLE KISMET (kismet_version TEXT, db_version INT, db_module "
      "TEXT);\n"
      "INSERT INTO KISMET VALUES ('" +
      std::string(kismetVersion) + "', " + std::to_string(version) +
      ", 'kismetlog');\n";
  sql +=
      "CREATE TABLE devices (first_time INT, last_time INT, devkey TEXT, "
      "phyname TEXT, devmac TEXT, strongest_signal INT, ";
  for (const char* column :
       {"min_lat", "min_lon", "max_lat", "max_lon", "avg_lat", "avg_lon"}) {
    sql += std::string(column) + " " + degrees + ", ";
  }
  sql +=
      "bytes_data INT, type TEXT, device BLOB, UNIQUE(phyname, devmac) ON "
      "CONFLICT REPLACE);\n";
  sql +=
      "CREATE TABLE packets (ts_sec INT, ts_usec INT, phyname TEXT, "
      "sourcemac TEXT, destmac TEXT, transmac TEXT, frequency REAL, devkey "
      "TEXT, lat " +
      std::string(degrees) + ", lon " + degrees + ", ";
  if (real) sql += "alt REAL, speed REAL, heading REAL, ";
  sql +=
      "packet_len INT, signal INT, datasource TEXT, dlt INT, packet BLOB, "
      "error INT";
  if (version >= 7) sql += ", tags TEXT, datarate REAL";
  if (version >= 8) sql += ", hash INT, packetid INT";
  if (version >= 9) sql += ", packet_full_len INT";
  sql += ");\n";
  sql +=
      "CREATE TABLE data (ts_sec INT, ts_usec INT, phyname TEXT, devmac "
      "TEXT, lat " +
      std::string(degrees) + ", lon " + degrees + ", ";
  if (real) sql += "alt REAL, speed REAL, heading REAL, ";
  sql += "datasource TEXT, type TEXT, json BLOB";
  if (version >= 10) sql += ", signal INT";
  sql += ");\n";
  sql +=
      "CREATE TABLE datasources (uuid TEXT, typestring TEXT, definition "
      "TEXT, name TEXT, interface TEXT, json BLOB, UNIQUE(uuid) ON CONFLICT "
      "REPLACE);\n";
  sql +=
      "CREATE TABLE alerts (ts_sec INT, ts_usec INT, phyname TEXT, devmac "
      "TEXT, lat " +
      std::string(degrees) + ", lon " + degrees +
      ", header TEXT, json BLOB);\n";
  sql += "CREATE TABLE messages (ts_sec INT, lat " + std::string(degrees) +
         ", lon " + degrees + ", msgtype TEXT, message TEXT);\n";
  sql += "CREATE TABLE snapshots (ts_sec INT, ts_usec INT, lat " +
         std::string(degrees) + ", lon " + degrees +
         ", snaptype TEXT, json BLOB);\n";
  return sql;
}

// Degrees as a log of `version` stores them: integers scaled by 100,000
// before version 5.
inline std::string kismetDegrees(int version, double value) {
  if (version < 5) {
    return std::to_string(
        static_cast<long long>(value * 100000 + (value < 0 ? -0.5 : 0.5)));
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.9f", value);
  return text;
}

// A text as an SQL literal.
inline std::string sqlText(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

// A text as a JSON string, as Kismet writes one.
inline std::string jsonText(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// What a made-up 802.11 device says of itself.
struct KismetDevice {
  std::string mac = "00:11:22:33:44:55";
  std::string type = "Wi-Fi AP";
  std::string ssid = "linksys";
  bool cloaked = false;
  // The encryption: the bit field of releases since late 2023 and the
  // legacy set (either may be left out).
  std::optional<std::uint64_t> cryptBitfield = 0;
  std::optional<std::uint64_t> cryptSet = 0;
  std::string cryptString = "Open";
  std::string ssidChannel = "6";  // of the SSID record; often empty
  std::string channel = "6";      // kismet.device.base.channel
  double frequencyKhz = 2437000;
  std::int64_t firstTime = 1750000000;
  std::int64_t lastTime = 1750000100;
  // How the SSID is found: the last beaconed record, else the map's entry
  // of the checksum, else its first; the map as an array or an object.
  bool lastRecord = true;
  bool checksum = true;
  bool mapAsArray = true;
  std::uint64_t ssidHash = 3141592653;
  // Padding as long as a real device's history of signal and packets.
  bool history = true;
};

inline std::string kismetSsidRecord(const KismetDevice& d) {
  std::string json =
      "{\"dot11.advertisedssid.ssid\": " + jsonText(d.ssid) +
      ", \"dot11.advertisedssid.ssidlen\": " + std::to_string(d.ssid.size()) +
      ", \"dot11.advertisedssid.ssid_hash\": " + std::to_string(d.ssidHash) +
      ", \"dot11.advertisedssid.beacon\": 1"
      ", \"dot11.advertisedssid.channel\": " +
      jsonText(d.ssidChannel) +
      ", \"dot11.advertisedssid.ht_mode\": \"HT20\""
      ", \"dot11.advertisedssid.cloaked\": " +
      (d.cloaked ? "1" : "0");
  if (d.cryptBitfield) {
    json += ", \"dot11.advertisedssid.crypt_bitfield\": " +
            std::to_string(*d.cryptBitfield);
  }
  if (d.cryptSet) {
    json +=
        ", \"dot11.advertisedssid.crypt_set\": " + std::to_string(*d.cryptSet);
  }
  json +=
      ", \"dot11.advertisedssid.crypt_string\": " + jsonText(d.cryptString) +
      ", \"dot11.advertisedssid.maxrate\": 54.000000"
      ", \"dot11.advertisedssid.beaconrate\": 10"
      ", \"dot11.advertisedssid.first_time\": " +
      std::to_string(d.firstTime) +
      ", \"dot11.advertisedssid.last_time\": " + std::to_string(d.lastTime) +
      "}";
  return json;
}

// A history vector as Kismet keeps them: many small numbers.
inline std::string kismetHistory(int count, int base) {
  std::string json = "[";
  for (int i = 0; i < count; ++i) {
    if (i > 0) json += ", ";
    json += std::to_string(base + (i * 7) % 13);
  }
  return json + "]";
}

inline std::string kismetDeviceJson(const KismetDevice& d) {
  std::string json =
      "{\"kismet.device.base.key\": \"4202770D00000000_" + d.mac +
      "\", \"kismet.device.base.macaddr\": " + jsonText(d.mac) +
      ", \"kismet.device.base.phyname\": \"IEEE802.11\""
      ", \"kismet.device.base.name\": " +
      jsonText(d.ssid) +
      ", \"kismet.device.base.commonname\": " + jsonText(d.ssid) +
      ", \"kismet.device.base.type\": " + jsonText(d.type) +
      ", \"kismet.device.base.crypt\": " + jsonText(d.cryptString) +
      ", \"kismet.device.base.first_time\": " + std::to_string(d.firstTime) +
      ", \"kismet.device.base.last_time\": " + std::to_string(d.lastTime) +
      ", \"kismet.device.base.channel\": " + jsonText(d.channel) +
      ", \"kismet.device.base.frequency\": " + std::to_string(d.frequencyKhz);
  if (d.history) {
    json +=
        ", \"kismet.device.base.signal\": {\"kismet.common.signal.type\": "
        "\"dbm\", \"kismet.common.signal.last_signal\": -61, "
        "\"kismet.common.signal.min_signal\": -88, "
        "\"kismet.common.signal.max_signal\": -48, "
        "\"kismet.common.signal.signal_rrd\": {"
        "\"kismet.common.rrd.last_time\": " +
        std::to_string(d.lastTime) +
        ", \"kismet.common.rrd.minute_vec\": " + kismetHistory(60, -70) +
        ", \"kismet.common.rrd.hour_vec\": " + kismetHistory(60, -72) +
        ", \"kismet.common.rrd.day_vec\": " + kismetHistory(24, -75) +
        "}}, \"kismet.device.base.packets.rrd\": {"
        "\"kismet.common.rrd.minute_vec\": " +
        kismetHistory(60, 0) +
        ", \"kismet.common.rrd.hour_vec\": " + kismetHistory(60, 10) +
        ", \"kismet.common.rrd.day_vec\": " + kismetHistory(24, 100) +
        "}, \"kismet.device.base.freq_khz_map\": {\"" +
        std::to_string(static_cast<long>(d.frequencyKhz)) + "\": 412}";
  }
  json += ", \"dot11.device\": {\"dot11.device.typeset\": 1";
  const std::string record = kismetSsidRecord(d);
  if (d.mapAsArray) {
    json += ", \"dot11.device.advertised_ssid_map\": [" + record + "]";
  } else {
    json += ", \"dot11.device.advertised_ssid_map\": {\"" +
            std::to_string(d.ssidHash) + "\": " + record + "}";
  }
  json += ", \"dot11.device.num_advertised_ssids\": 1";
  if (d.lastRecord) {
    json += ", \"dot11.device.last_beaconed_ssid_record\": " + record;
  }
  if (d.checksum) {
    json += ", \"dot11.device.last_beaconed_ssid_checksum\": " +
            std::to_string(d.ssidHash);
  }
  json += "}}";
  return json;
}

// One devices row of the device; `version` below 5 scales the degrees.
inline std::string kismetDeviceSql(const KismetDevice& d, int version,
                                   int strongest = -50, double avgLat = 0,
                                   double avgLon = 0,
                                   std::string_view phyname = "IEEE802.11") {
  const auto degrees = [version](double value) {
    return kismetDegrees(version, value);
  };
  return "INSERT INTO devices VALUES (" + std::to_string(d.firstTime) + ", " +
         std::to_string(d.lastTime) + ", " +
         sqlText("4202770D00000000_" + d.mac) + ", " + sqlText(phyname) + ", " +
         sqlText(d.mac) + ", " + std::to_string(strongest) + ", " +
         degrees(avgLat) + ", " + degrees(avgLon) + ", " + degrees(avgLat) +
         ", " + degrees(avgLon) + ", " + degrees(avgLat) + ", " +
         degrees(avgLon) + ", 0, " + sqlText(d.type) + ", " +
         sqlText(kismetDeviceJson(d)) + ");\n";
}

// The devices rows of 100 devices like `d`, their MACs' last two digits
// 00 to 99: rows enough to fill several pages of a database, as an
// uncommitted write of crashedDatabase.
inline std::string kismetManyDevicesSql(KismetDevice d, int version) {
  std::string rows;
  for (int i = 0; i < 100; ++i) {
    d.mac[16] = "0123456789"[i % 10];
    d.mac[15] = "0123456789"[i / 10];
    rows += kismetDeviceSql(d, version);
  }
  return rows;
}

// One packets row, by the columns the reader takes.
inline std::string kismetPacketSql(int version, std::string_view mac,
                                   std::int64_t seconds, double lat, double lon,
                                   int signal,
                                   std::string_view phyname = "IEEE802.11") {
  const auto degrees = [version](double value) {
    return kismetDegrees(version, value);
  };
  return "INSERT INTO packets (ts_sec, ts_usec, phyname, sourcemac, destmac, "
         "transmac, frequency, devkey, lat, lon, packet_len, signal, dlt, "
         "error) VALUES (" +
         std::to_string(seconds) + ", 0, " + sqlText(phyname) + ", " +
         sqlText(mac) + ", 'FF:FF:FF:FF:FF:FF', " + sqlText(mac) +
         ", 2437000, '0', " + degrees(lat) + ", " + degrees(lon) + ", 200, " +
         std::to_string(signal) + ", 127, 0);\n";
}

}  // namespace quorvel::testing
