/*
 * Turns the WiGLE app's SQLite tables into one record per Wi-Fi network. openWigleApp checks the
 * network, location and route columns, then builds a WigleAppSource. Its readRows feeds network
 * rows in rowid order to addNetwork, then walks the location rows through addLocation for times,
 * strongest signal and position. keepSightings walks them again through keepLocation so
 * handSightings can pass each network's sightings on, and fillRecord builds the record from the
 * entry. Observations reach only networks already added, since entryOf looks the BSSID up in the
 * index.
 */
#include "input/wigle_app_reader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "input/field_reader.h"
#include "input/security_kinds.h"
#include "input/sqlite_database.h"
#include "input/sqlite_source.h"
#include "record/record_texts.h"

namespace quorvel {
namespace {

// Milliseconds are truncated to whole seconds (1999 gives 1). An absent or negative value, or one
// isRealSecond rejects, gives none.
std::optional<std::int64_t> realSecondsOf(std::optional<std::int64_t> ms) {
  if (!ms || *ms < 0) return std::nullopt;
  const std::int64_t seconds = *ms / 1000;
  if (!isRealSecond(seconds)) return std::nullopt;
  return seconds;
}

// Both coordinates must be present, and usablePosition then decides whether the pair counts as a
// fix.
std::optional<Position> positionOf(const std::optional<double>& latitude,
                                   const std::optional<double>& longitude) {
  if (!latitude || !longitude) return std::nullopt;
  return usablePosition(*latitude, *longitude);
}

char upper(char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

// A case-insensitive substring search that folds only the text, so word must already be upper
// case. "wpa2-psk" contains "PSK", and an empty word always matches.
bool containsWord(std::string_view text, std::string_view word) {
  for (std::size_t at = 0; at + word.size() <= text.size(); ++at) {
    bool same = true;
    for (std::size_t i = 0; same && i < word.size(); ++i) {
      same = upper(text[at + i]) == word[i];
    }
    if (same) return true;
  }
  return false;
}

// The radio a network row of another type is ("Bluetooth", "cell", ...).
std::string radioOf(std::string_view type) {
  if (type == "B" || type == "E") return "Bluetooth";
  if (type == "G" || type == "C" || type == "L" || type == "D" || type == "N") {
    return "cell";
  }
  if (type == "F") return "NFC";
  // An unknown letter is named as it stands, e.g. "type X", so each one is still counted apart.
  return "type " + std::string(type);
}

}  // namespace

Security securityOfCapabilities(std::string_view capabilities, bool* adHoc) {
  *adHoc = false;
  SecurityParts parts;
  bool any = false;
  // Each bracketed part on its own: "[WPA2-PSK-CCMP][ESS]".
  std::size_t at = 0;
  // Pieces are split at each ']' and lose a leading '['. Text after the last ']' is one final
  // piece, and at moves past the ']' to the next piece.
  while (at < capabilities.size()) {
    std::size_t end = capabilities.find(']', at);
    if (end == std::string_view::npos) end = capabilities.size();
    std::string_view part = capabilities.substr(at, end - at);
    if (!part.empty() && part.front() == '[') part.remove_prefix(1);
    at = end + 1;
    // "IBSS" anywhere in a piece, e.g. "[IBSS]", marks the network ad hoc.
    if (containsWord(part, "IBSS")) *adHoc = true;
    const auto startsWith = [part](std::string_view prefix) {
      return part.size() >= prefix.size() &&
             containsWord(part.substr(0, prefix.size()), prefix);
    };
    if (startsWith("WEP")) {
      parts.wep = any = true;
    } else if (startsWith("WPA3") || startsWith("WPA2") || startsWith("RSN") ||
               startsWith("WPA") || startsWith("OWE")) {
      any = true;
      // WPA3 and WPA2/RSN are tested before plain WPA, which as a prefix would match all of them.
      if (startsWith("WPA3")) {
        parts.wpa3 = true;
      } else if (startsWith("WPA2") || startsWith("RSN")) {
        parts.wpa2 = true;
      } else if (startsWith("WPA")) {
        parts.wpa1 = true;
      }
      // The key-management words collect across pieces. "[WPA2-PSK-CCMP][ESS]" gives wpa2 and psk,
      // and "[ESS]" adds nothing.
      parts.psk = parts.psk || containsWord(part, "PSK");
      parts.sae = parts.sae || containsWord(part, "SAE");
      parts.eap =
          parts.eap || containsWord(part, "EAP") || containsWord(part, "MGT");
      parts.owe = parts.owe || containsWord(part, "OWE");
    }
  }
  // Only WEP, WPA, RSN or OWE pieces count. With none, e.g. just "[ESS]", the network is open.
  return any ? securityOf(parts) : Security::kOpen;
}

void WigleAppNetworks::addNetwork(const Network& row) {
  // An empty type comes from tables before version 1 and is read as Wi-Fi. Any other type is
  // counted and its radio name recorded once.
  if (!row.type.empty() && row.type != "W") {
    ++otherRows_.otherRadios;
    const std::string radio = radioOf(row.type);
    if (std::find(otherRows_.radios.begin(), otherRows_.radios.end(), radio) ==
        otherRows_.radios.end()) {
      otherRows_.radios.push_back(radio);
    }
    return;
  }
  std::uint64_t mac = 0;
  if (!parseMacAddress(row.bssid, &mac)) {
    // Every bad BSSID is counted, but only the first kKeptUnreadable (three) keep a message.
    if (unreadable_.size() < kKeptUnreadable) {
      unreadable_.push_back({row.row, "network table row " +
                                          std::to_string(row.row) +
                                          ": the bssid is not a MAC address"});
    }
    ++unreadableCount_;
    return;
  }
  bool isNew = false;
  // find inserts the MAC if absent and returns its slot. A repeated BSSID keeps the first row, and
  // the later row is neither stored nor counted.
  std::uint32_t& at = index_.find(mac, &isNew);
  if (!isNew) return;
  at = static_cast<std::uint32_t>(networks_.size());
  Entry& entry = networks_.emplace_back();
  entry.mac = mac;
  // The row holds only string views, so the SSID is copied into the entry.
  entry.ssid.assign(row.ssid);
  entry.security = securityOfCapabilities(row.capabilities, &entry.adHoc);
  // Only a frequency from 1 to 999999 MHz is kept. Otherwise it stays 0.
  if (row.frequency && *row.frequency > 0 && *row.frequency < 1000000) {
    entry.frequency = static_cast<std::int32_t>(*row.frequency);
  }
  // The table's last time seeds lastSeen, and later observations can only move it forward.
  if (const auto seconds = realSecondsOf(row.lastTime)) {
    entry.lastSeen = *seconds;
    entry.hasLast = true;
  }
  if (row.bestLevel && isSignalDbm(*row.bestLevel)) {
    entry.rssi = static_cast<std::int32_t>(*row.bestLevel);
    entry.hasRssi = true;
  }
  // The best position is preferred over the last one, and either is used only if no observation
  // has a fix.
  if (auto best = positionOf(row.bestLatitude, row.bestLongitude)) {
    entry.fallback = *best;
    entry.hasFallback = true;
  } else if (auto last = positionOf(row.lastLatitude, row.lastLongitude)) {
    entry.fallback = *last;
    entry.hasFallback = true;
  }
}

// Returns null for an unparseable BSSID or one not in the network table, e.g. another radio's or a
// duplicate-free unknown one, so such observations are dropped.
WigleAppNetworks::Entry* WigleAppNetworks::entryOf(std::string_view bssid) {
  std::uint64_t mac = 0;
  if (!parseMacAddress(bssid, &mac)) return nullptr;
  const std::uint32_t* at = index_.lookup(mac);
  return at == nullptr ? nullptr : &networks_[*at];
}

void WigleAppNetworks::addLocation(const Location& location) {
  Entry* entry = entryOf(location.bssid);
  if (entry == nullptr) return;
  if (const auto seconds = realSecondsOf(location.time)) {
    if (!entry->hasFirst || *seconds < entry->firstSeen) {
      entry->firstSeen = *seconds;
      entry->hasFirst = true;
    }
    if (!entry->hasLast || *seconds > entry->lastSeen) {
      entry->lastSeen = *seconds;
      entry->hasLast = true;
    }
  }
  const bool level = location.level && isSignalDbm(*location.level);
  // An observation without a usable level gets the lowest strength. It places a network only if no
  // fix is held yet, and any levelled fix replaces it.
  const auto dBm = level ? static_cast<std::int32_t>(*location.level)
                         : std::numeric_limits<std::int32_t>::min();
  // The comparison is strictly greater, so among equal signals the first observation walked keeps
  // the signal and the position.
  if (level && (!entry->hasRssi || dBm > entry->rssi)) {
    entry->rssi = dBm;
    entry->hasRssi = true;
  }
  if (const auto position = positionOf(location.latitude, location.longitude)) {
    if (!entry->hasPosition || dBm > entry->positionStrength) {
      entry->position = *position;
      entry->positionStrength = dBm;
      entry->hasPosition = true;
    }
  }
}

void WigleAppNetworks::keepLocation(const Location& location) {
  Entry* entry = entryOf(location.bssid);
  if (entry == nullptr) return;
  std::optional<std::int32_t> dBm;
  if (location.level && isSignalDbm(*location.level)) {
    dBm = static_cast<std::int32_t>(*location.level);
  }
  std::optional<float> accuracy;
  // Accuracy is kept only if it is finite and at least 0 and under 1e7 metres. Each part of a
  // sighting may be absent on its own.
  if (location.accuracy && std::isfinite(*location.accuracy) &&
      *location.accuracy >= 0 && *location.accuracy < 1e7) {
    accuracy = static_cast<float>(*location.accuracy);
  }
  entry->kept.add(realSecondsOf(location.time), dBm,
                  positionOf(location.latitude, location.longitude), accuracy);
}

void WigleAppNetworks::handSightings(std::size_t index, SightingSink& sink) {
  networks_[index].kept.handTo(sink);
}

void WigleAppNetworks::fillRecord(std::size_t index,
                                  AccessPointRecord& record) const {
  const Entry& entry = networks_[index];
  record = AccessPointRecord();
  record.mac = entry.mac;
  record.ssid = entry.ssid;
  record.ssid.push_back(' ');
  record.adHoc = entry.adHoc;
  record.security = entry.security;
  // Ad-hoc sets 0x0002, otherwise 0x0001. Any security but open adds 0x0010.
  record.flags = (entry.adHoc ? 0x0002 : 0x0001) |
                 (entry.security != Security::kOpen ? 0x0010 : 0);
  record.frequency = entry.frequency;
  record.channel = channelOfFrequency(entry.frequency);
  // Channels outside 1 to 63 get an empty mask, since the bit would not fit in 64 bits.
  record.channelMask = record.channel >= 1 && record.channel <= 63
                           ? std::uint64_t{1} << record.channel
                           : 0;
  if (entry.hasRssi) {
    record.rssi = entry.rssi;
    // The app keeps no noise: RSSI over a floor of -95 dBm.
    record.snr = std::max(0, entry.rssi + 95);
  }
  // The strongest observation's fix wins over the table's best or last position.
  if (entry.hasPosition) {
    record.position = entry.position;
  } else if (entry.hasFallback) {
    record.position = entry.fallback;
  }
  if (entry.hasFirst) {
    record.firstSeenTime = UtcTime{entry.firstSeen};
    // The survey day is midnight UTC of the first seen, e.g. 90000 gives 86400. Seconds are never
    // negative here, so the modulo cannot go below.
    record.surveyDay = UtcTime{entry.firstSeen - entry.firstSeen % 86400};
  }
  // A last seen can stand without a first seen when it came only from the network row.
  if (entry.hasLast) record.lastSeenTime = UtcTime{entry.lastSeen};
  makeTexts(record);
}

namespace {

class WigleAppSource : public DatabaseSource<WigleAppNetworks> {
 public:
  WigleAppSource(FileSystem& files, std::string path,
                 const FileIdentity& identity,
                 std::unique_ptr<SqliteDatabase> database, TableColumns network,
                 TableColumns location, TableColumns route)
      : DatabaseSource(files, std::move(path), identity, std::move(database),
                       WigleAppNetworks()),
        network_(std::move(network)),
        location_(std::move(location)),
        route_(std::move(route)) {}

 private:
  // Rows are taken in rowid order, giving the records in the app's recording order. The location
  // walk then runs after every network is indexed.
  Status readRows() override {
    SqliteStatement rows;
    const std::string sql =
        network_.select(
            "network",
            {"rowid", "bssid", "ssid", "frequency", "capabilities", "lasttime",
             "lastlat", "lastlon", "type", "bestlevel", "bestlat", "bestlon"}) +
        " ORDER BY rowid";
    if (Status prepared = database().prepare(sql, &rows); !prepared.isOk()) {
      return prepared;
    }
    while (rows.step()) {
      WigleAppNetworks::Network row;
      row.row = rows.integer(0);
      row.bssid = rows.text(1);
      row.ssid = rows.text(2);
      row.frequency = integerAt(rows, 3);
      row.capabilities = rows.text(4);
      row.lastTime = integerAt(rows, 5);
      row.lastLatitude = realAt(rows, 6);
      row.lastLongitude = realAt(rows, 7);
      row.type = rows.text(8);
      row.bestLevel = integerAt(rows, 9);
      row.bestLatitude = realAt(rows, 10);
      row.bestLongitude = realAt(rows, 11);
      networks().addNetwork(row);
    }
    if (!rows.status().isOk()) return rows.status();
    return walkLocations(false);
  }

  Status keepSightings() override { return walkLocations(true); }

  // The app's own track, else the observations' fixes, in time order.
  Status handDriveFixes(DriveFixSink& fixes) override {
    std::int64_t handed = 0;
    if (!route_.names.empty()) {
      if (Status walked =
              handFixesOf(route_.select("route", {"lat", "lon", "time"}) +
                              " ORDER BY time, rowid",
                          1000, positionOf, fixes, &handed);
          !walked.isOk()) {
        return walked;
      }
    }
    if (handed > 0 || location_.names.empty()) return Status::ok();
    return handFixesOf(location_.select("location", {"lat", "lon", "time"}) +
                           " ORDER BY time, rowid",
                       1000, positionOf, fixes, &handed);
  }

  // With keep false it is the counting pass, and with true it keeps sightings. Rows come in stored
  // order, and one Location is reused for every row.
  Status walkLocations(bool keep) {
    if (location_.names.empty()) return Status::ok();
    SqliteStatement rows;
    const std::string sql = location_.select(
        "location", {"bssid", "level", "lat", "lon", "accuracy", "time"});
    if (Status prepared = database().prepare(sql, &rows); !prepared.isOk()) {
      return prepared;
    }
    WigleAppNetworks::Location location;
    while (rows.step()) {
      location.bssid = rows.text(0);
      location.level = integerAt(rows, 1);
      location.latitude = realAt(rows, 2);
      location.longitude = realAt(rows, 3);
      location.accuracy = realAt(rows, 4);
      location.time = integerAt(rows, 5);
      if (keep) {
        networks().keepLocation(location);
      } else {
        networks().addLocation(location);
      }
    }
    return rows.status();
  }

  const TableColumns network_;
  const TableColumns location_;
  const TableColumns route_;  // none where it lacks a column fixes need
};

}  // namespace

// A failure to open the database or read its columns becomes a source failing with that status,
// while the call itself returns ok. Only a missing network table or required network column
// returns an error directly.
Status openWigleApp(OpenedInput& input, std::unique_ptr<RecordSource>* source) {
  std::unique_ptr<SqliteDatabase> database;
  if (Status opened = SqliteDatabase::open(input.files, input.path, &database);
      !opened.isOk()) {
    *source = sourceFailingWith(std::move(opened));
    return Status::ok();
  }
  TableColumns network, location;
  if (Status read = database->columnsOf("network", &network.names);
      !read.isOk()) {
    *source = sourceFailingWith(std::move(read));
    return Status::ok();
  }
  if (Status read = database->columnsOf("location", &location.names);
      !read.isOk()) {
    *source = sourceFailingWith(std::move(read));
    return Status::ok();
  }
  if (network.names.empty()) {
    return Status::error(input.path,
                         "not a survey file: an SQLite database, but neither "
                         "Kismet's log (no KISMET table) nor the WiGLE app's "
                         "(no network table)");
  }
  for (const std::string_view needed :
       {"bssid", "ssid", "frequency", "capabilities", "lasttime", "lastlat",
        "lastlon"}) {
    if (!network.has(needed)) {
      return Status::error(input.path,
                           "a WiGLE app database without the column network." +
                               std::string(needed));
    }
  }
  // Observations are read where the table has what they need.
  for (const std::string_view needed :
       {"bssid", "level", "lat", "lon", "time"}) {
    // A location table lacking any needed column is treated as absent, so walkLocations and the
    // fix fallback skip it.
    if (!location.has(needed)) location.names.clear();
  }
  TableColumns route;
  if (Status read = database->columnsOf("route", &route.names); !read.isOk()) {
    *source = sourceFailingWith(std::move(read));
    return Status::ok();
  }
  for (const std::string_view needed : {"lat", "lon", "time"}) {
    // A route without lat, lon and time likewise counts as none, leaving the observations' fixes.
    if (!route.has(needed)) route.names.clear();
  }
  *source = std::make_unique<WigleAppSource>(
      input.files, input.path, input.identity, std::move(database),
      std::move(network), std::move(location), std::move(route));
  return Status::ok();
}

}  // namespace quorvel
