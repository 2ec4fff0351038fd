/*
 * Turns a Kismet SQLite log into access point records. openKismet reads db_version from the KISMET
 * table, checks the columns of devices, packets and data, and builds a KismetSource. Its readRows
 * walks devices by first sight and passes each row to KismetNetworks::addDevice. addDevice keeps
 * only 802.11 access points and ad-hoc networks, reads their JSON through readKismetDevice, and
 * indexes them by MAC. walkHeard then scans packets and data once, widening each network's times,
 * raising its strongest signal and position, and handing packet fixes to the drive sink.
 * keepSightings repeats that walk to store sightings, and fillRecord builds each network's
 * AccessPointRecord.
 */
#include "input/kismet_reader.h"

#include <rapidjson/document.h>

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

using Json = rapidjson::Value;

// rapidjson's FindMember requires an object, so non-objects are checked first. A missing part
// anywhere in a chain of lookups then yields null instead of failing.
const Json* member(const Json& object, const char* name) {
  if (!object.IsObject()) return nullptr;
  const auto found = object.FindMember(name);
  return found == object.MemberEnd() ? nullptr : &found->value;
}

// Gives an empty view for a null or non-string value. The view points into the document's memory,
// so callers copy it, as assigning to facts->ssid does, before the document goes.
std::string_view stringOf(const Json* value) {
  return value != nullptr && value->IsString()
             ? std::string_view(value->GetString(), value->GetStringLength())
             : std::string_view();
}

// Accepts any non-negative integer, whether rapidjson holds it as unsigned or signed. Negative
// numbers, fractions such as 3.5, strings and null give nullopt.
std::optional<std::uint64_t> unsignedOf(const Json* value) {
  if (value == nullptr) return std::nullopt;
  if (value->IsUint64()) return value->GetUint64();
  if (value->IsInt64() && value->GetInt64() >= 0) {
    return static_cast<std::uint64_t>(value->GetInt64());
  }
  return std::nullopt;
}

// The number a channel text begins with ("157", "36HT40+"); 0 for none.
int channelOf(std::string_view text) {
  // Reads at most four leading digits, so the result stays below 10000. For example, "36HT40+"
  // gives 3, then 36, and stops at 'H'. An empty text or one starting with a letter gives 0.
  int channel = 0;
  std::size_t digits = 0;
  while (digits < text.size() && digits < 4 && text[digits] >= '0' &&
         text[digits] <= '9') {
    channel = channel * 10 + (text[digits] - '0');
    ++digits;
  }
  return channel;
}

// The SSID record the network is known by: the last beaconed one, else the
// entry of the advertised SSIDs that its checksum names, else their first.
// The advertised SSIDs are an array in the 2025 releases, an object keyed
// by the checksum before.
const Json* ssidRecordOf(const Json& dot11) {
  // The last beaconed record wins whenever it is an object, whatever the advertised map holds.
  if (const Json* last =
          member(dot11, "dot11.device.last_beaconed_ssid_record");
      last != nullptr && last->IsObject()) {
    return last;
  }
  const Json* map = member(dot11, "dot11.device.advertised_ssid_map");
  if (map == nullptr) return nullptr;
  // Without a checksum, neither form can match, and the first object entry is returned.
  const std::optional<std::uint64_t> checksum =
      unsignedOf(member(dot11, "dot11.device.last_beaconed_ssid_checksum"));
  // Array form: an entry matches when its ssid_hash equals the checksum. An entry without a hash
  // compares as nullopt and never matches.
  if (map->IsArray()) {
    const Json* first = nullptr;
    for (const Json& entry : map->GetArray()) {
      if (!entry.IsObject()) continue;
      if (first == nullptr) first = &entry;
      if (checksum &&
          unsignedOf(member(entry, "dot11.advertisedssid.ssid_hash")) ==
              checksum) {
        return &entry;
      }
    }
    return first;
  }
  // Object form: keys are the checksum's decimal text, so checksum 123 matches key "123". Entries
  // that are not objects are skipped, both for matching and for the fallback.
  if (!map->IsObject()) return nullptr;
  const Json* first = nullptr;
  for (const auto& entry : map->GetObject()) {
    if (!entry.value.IsObject()) continue;
    if (first == nullptr) first = &entry.value;
    if (checksum && std::string_view(entry.name.GetString(),
                                     entry.name.GetStringLength()) ==
                        std::to_string(*checksum)) {
      return &entry.value;
    }
  }
  return first;
}

}  // namespace

// A zero field means open. Otherwise each bit sets one part, and bits 47 and 48 count as both WPA3
// and 802.1X. For example, bits 3 and 38 give WPA2 with PSK.
Security securityOfCryptBitfield(std::uint64_t bits) {
  const auto has = [bits](int bit) { return (bits >> bit & 1) != 0; };
  if (bits == 0) return Security::kOpen;
  SecurityParts parts;
  parts.wep = has(0);
  parts.wpa1 = has(2);
  parts.wpa2 = has(3);
  // Suite B is WPA3's enterprise mode.
  parts.wpa3 = has(4) || has(47) || has(48);
  // The AKM suites: PSK (also FT and SHA-256/384), SAE (also FT), 802.1X
  // (also FT, SHA-256, Suite B, FT SHA-384), OWE.
  parts.psk = has(38) || has(40) || has(42) || has(55) || has(56);
  parts.sae = has(44) || has(45);
  parts.eap = has(37) || has(39) || has(41) || has(47) || has(48) || has(49);
  parts.owe = has(54);
  return securityOf(parts);
}

// WEP bits count only when bit 6 (WPA) is clear, because bit 6 clears WEP afterwards. With bit 6
// alone, no version, cipher, PSK or 802.1X bit is set, so the result is kEncrypted. With bits 6, 5
// and 7, TKIP gives WPA1 with PSK.
Security securityOfLegacyCryptSet(std::uint64_t bits) {
  const auto has = [bits](int bit) { return (bits >> bit & 1) != 0; };
  if (bits == 0) return Security::kOpen;
  SecurityParts parts;
  parts.wep = has(1) || has(3) || has(4);
  if (has(6)) {  // WPA of any version
    parts.psk = has(7);
    parts.eap = has(11) || has(12) || has(13) || has(14) || has(15);
    parts.sae = has(16);
    parts.owe = has(17);
    parts.wpa1 = has(27);
    parts.wpa2 = has(28);
    parts.wpa3 = has(29);
    if (!parts.wpa1 && !parts.wpa2 && !parts.wpa3) {
      // Before the version bits, the ciphers tell: TKIP is WPA's, CCMP
      // WPA2's.
      parts.wpa1 = has(5);
      parts.wpa2 = has(9);
      if (!parts.wpa1 && !parts.wpa2 && !parts.psk && !parts.eap) {
        return Security::kEncrypted;
      }
    }
    parts.wep = false;
  }
  return securityOf(parts);
}

// Resets facts first, so a false return leaves the defaults in place.
bool readKismetDevice(std::string_view json, KismetDeviceFacts* facts) {
  *facts = KismetDeviceFacts();
  // A fresh pool a device, its first chunk on the stack: a device's JSON
  // is a few kilobytes.
  char buffer[16384];
  // The stack buffer is the pool's first chunk. The document is declared after the pool, so it is
  // destroyed before the pool and the buffer.
  rapidjson::MemoryPoolAllocator<> pool(buffer, sizeof buffer);
  rapidjson::Document document(&pool);
  document.Parse(json.data(), json.size());
  // Input that parses but is not an object, such as "[]" or "null", is refused as well.
  if (document.HasParseError() || !document.IsObject()) return false;

  const Json* record = nullptr;
  if (const Json* dot11 = member(document, "dot11.device"); dot11 != nullptr) {
    record = ssidRecordOf(*dot11);
  }
  bool cryptKnown = false;
  // Without an SSID record, the SSID stays empty, the channel stays 0 and the crypt text decides
  // the security.
  if (record != nullptr) {
    const Json* cloaked = member(*record, "dot11.advertisedssid.cloaked");
    // Cloaked may be stored as a number or a bool. Any nonzero number or true hides the SSID,
    // which stays empty.
    const bool hidden = cloaked != nullptr &&
                        ((cloaked->IsNumber() && cloaked->GetDouble() != 0) ||
                         (cloaked->IsBool() && cloaked->GetBool()));
    if (!hidden)
      facts->ssid = stringOf(member(*record, "dot11.advertisedssid.ssid"));
    facts->channel =
        channelOf(stringOf(member(*record, "dot11.advertisedssid.channel")));
    // The bit field takes precedence over the legacy set. Either one, when present, stops the
    // crypt-text fallback.
    if (const auto bits = unsignedOf(
            member(*record, "dot11.advertisedssid.crypt_bitfield"))) {
      facts->security = securityOfCryptBitfield(*bits);
      cryptKnown = true;
    } else if (const auto set = unsignedOf(
                   member(*record, "dot11.advertisedssid.crypt_set"))) {
      facts->security = securityOfLegacyCryptSet(*set);
      cryptKnown = true;
    }
  }
  if (!cryptKnown) {
    const std::string_view text =
        stringOf(member(document, "kismet.device.base.crypt"));
    // Only an empty text, "Open" or "None" counts as open. Any other text is encrypted without a
    // kind.
    facts->security = text.empty() || text == "Open" || text == "None"
                          ? Security::kOpen
                          : Security::kEncrypted;
  }
  if (facts->channel == 0) {
    facts->channel =
        channelOf(stringOf(member(document, "kismet.device.base.channel")));
  }
  if (const Json* kHz = member(document, "kismet.device.base.frequency");
      kHz != nullptr && kHz->IsNumber()) {
    // The frequency is stored in kHz, so 2437000 becomes 2437 MHz. The bounds keep the int cast in
    // range, and zero or negative values leave the frequency at 0.
    const double mhz = std::round(kHz->GetDouble() / 1000);
    if (mhz > 0 && mhz < 1e6) facts->frequency = static_cast<int>(mhz);
  }
  // This is the last fallback for the channel: after the SSID record and the base channel, it is
  // derived from the frequency.
  if (facts->channel == 0)
    facts->channel = channelOfFrequency(facts->frequency);
  return true;
}

// Keeps messages for only the first kKeptUnreadable rows but counts every row. For example, five
// bad rows give a count of 5 and three messages.
void KismetNetworks::leaveOut(std::int64_t row, std::string reason) {
  if (unreadable_.size() < kKeptUnreadable) {
    unreadable_.push_back({row, "devices table row " + std::to_string(row) +
                                    ": " + std::move(reason)});
  }
  ++unreadableCount_;
}

// Versions below 5 store degrees scaled by 100,000, so 4212345 becomes 42.12345. usablePosition
// then decides whether the fix counts.
std::optional<Position> KismetNetworks::positionOf(
    const std::optional<double>& latitude,
    const std::optional<double>& longitude) const {
  if (!latitude || !longitude) return std::nullopt;
  return usablePosition(*latitude * scale_, *longitude * scale_);
}

void KismetNetworks::addDevice(const Device& device) {
  // Other phys are counted as other radios, and each name is listed once by a linear search. An
  // empty phyname is listed as "unknown".
  if (device.phyname != "IEEE802.11") {
    ++otherRows_.otherRadios;
    const std::string name(device.phyname.empty() ? "unknown" : device.phyname);
    if (std::find(otherRows_.radios.begin(), otherRows_.radios.end(), name) ==
        otherRows_.radios.end()) {
      otherRows_.radios.push_back(name);
    }
    return;
  }
  const bool adHoc = device.type == "Wi-Fi Ad-Hoc";
  // Any other 802.11 type, clients included, is only counted.
  if (!adHoc && device.type != "Wi-Fi AP" && device.type != "Wi-Fi WDS AP") {
    ++otherRows_.clients;
    return;
  }
  std::uint64_t mac = 0;
  if (!parseMacAddress(device.mac, &mac)) {
    leaveOut(device.row, "devmac is not a MAC address");
    return;
  }
  KismetDeviceFacts facts;
  if (!readKismetDevice(device.json, &facts)) {
    leaveOut(device.row, "the device is not a JSON object");
    return;
  }
  bool isNew = false;
  // find inserts the MAC when it is absent. Because rows come ordered by first_time and then
  // rowid, the earliest row of a device is the one kept.
  std::uint32_t& at = index_.find(mac, &isNew);
  if (!isNew) return;  // a second row of one device: the first counts
  // The index is set before emplace_back, so it holds the new network's place in networks_.
  at = static_cast<std::uint32_t>(networks_.size());
  Network& network = networks_.emplace_back();
  network.mac = mac;
  network.ssid = std::move(facts.ssid);
  network.channel = facts.channel;
  network.frequency = facts.frequency;
  network.security = facts.security;
  network.adHoc = adHoc;
  if (device.firstTime && isRealSecond(*device.firstTime)) {
    network.firstSeen = *device.firstTime;
    network.hasFirst = true;
  }
  if (device.lastTime && isRealSecond(*device.lastTime)) {
    network.lastSeen = *device.lastTime;
    network.hasLast = true;
  }
  if (device.strongestSignal && isSignalDbm(*device.strongestSignal)) {
    network.rssi = static_cast<std::int32_t>(*device.strongestSignal);
    network.hasRssi = true;
  }
  // The device's mean position sets hasPosition but not positionHeard, so any heard fix replaces
  // it later.
  if (const auto mean =
          positionOf(device.averageLatitude, device.averageLongitude)) {
    network.position = *mean;
    network.hasPosition = true;
  }
}

// Rows of other phys, unparsable MACs and MACs with no network all give null, so their sightings
// are ignored.
KismetNetworks::Network* KismetNetworks::networkOf(std::string_view mac,
                                                   std::string_view phyname) {
  if (phyname != "IEEE802.11") return nullptr;
  std::uint64_t value = 0;
  if (!parseMacAddress(mac, &value)) return nullptr;
  const std::uint32_t* at = index_.lookup(value);
  return at == nullptr ? nullptr : &networks_[*at];
}

void KismetNetworks::addHeard(const Heard& heard) {
  Network* network = networkOf(heard.mac, heard.phyname);
  if (network == nullptr) return;
  // Each real timestamp can only widen the network's span from first to last seen.
  if (heard.seconds && isRealSecond(*heard.seconds)) {
    if (!network->hasFirst || *heard.seconds < network->firstSeen) {
      network->firstSeen = *heard.seconds;
      network->hasFirst = true;
    }
    if (!network->hasLast || *heard.seconds > network->lastSeen) {
      network->lastSeen = *heard.seconds;
      network->hasLast = true;
    }
  }
  const bool signal = heard.signal && isSignalDbm(*heard.signal);
  // The strongest packet gives the signal and, of those with a fix, the
  // position; the device's mean position only stands in for none.
  const auto dBm = signal ? static_cast<std::int32_t>(*heard.signal)
                          : std::numeric_limits<std::int32_t>::min();
  // Signals are compared only after isSignalDbm accepts them.
  if (signal && (!network->hasRssi || dBm > network->rssi)) {
    network->rssi = dBm;
    network->hasRssi = true;
  }
  if (const auto position = positionOf(heard.latitude, heard.longitude)) {
    // The first heard fix always replaces the device mean. After that, only a strictly stronger
    // one replaces it: at -70 and then -60, the second wins, and an equal or signal-less fix never
    // does.
    if (!network->positionHeard || dBm > network->positionStrength) {
      network->position = *position;
      network->positionStrength = dBm;
      network->hasPosition = true;
      network->positionHeard = true;
    }
  }
}

// Invalid times and signals are passed on as nullopt, not dropped, so the position still reaches
// kept.add.
void KismetNetworks::keepHeard(const Heard& heard) {
  Network* network = networkOf(heard.mac, heard.phyname);
  if (network == nullptr) return;
  std::optional<std::int64_t> seconds;
  if (heard.seconds && isRealSecond(*heard.seconds)) seconds = heard.seconds;
  std::optional<std::int32_t> dBm;
  if (heard.signal && isSignalDbm(*heard.signal)) {
    dBm = static_cast<std::int32_t>(*heard.signal);
  }
  network->kept.add(seconds, dBm, positionOf(heard.latitude, heard.longitude));
}

// The index must be below networkCount(), because networks_ is indexed without a check.
void KismetNetworks::handSightings(std::size_t index, SightingSink& sink) {
  networks_[index].kept.handTo(sink);
}

void KismetNetworks::fillRecord(std::size_t index,
                                AccessPointRecord& record) const {
  const Network& network = networks_[index];
  // The record is reset first, so nothing from a previous network carries over.
  record = AccessPointRecord();
  record.mac = network.mac;
  record.ssid = network.ssid;
  record.ssid.push_back(' ');
  record.adHoc = network.adHoc;
  record.security = network.security;
  // Ad-hoc networks get 0x0002, access points get 0x0001, and 0x0010 is added when the network is
  // not open. An encrypted access point therefore gives 0x0011.
  record.flags = (network.adHoc ? 0x0002 : 0x0001) |
                 (network.security != Security::kOpen ? 0x0010 : 0);
  record.channel = network.channel;
  // Channel 6 gives 0x40. Channels outside 1 to 63 give 0, which also keeps the shift within 64
  // bits.
  record.channelMask = network.channel >= 1 && network.channel <= 63
                           ? std::uint64_t{1} << network.channel
                           : 0;
  record.frequency = network.frequency;
  if (network.hasRssi) {
    record.rssi = network.rssi;
    // No noise is logged: RSSI over a floor of -95 dBm.
    record.snr = std::max(0, network.rssi + 95);
  }
  if (network.hasPosition) record.position = network.position;
  if (network.hasFirst) {
    record.firstSeenTime = UtcTime{network.firstSeen};
    // Truncates to UTC midnight: a first sighting at 90000 seconds gives a survey day of 86400.
    record.surveyDay = UtcTime{network.firstSeen - network.firstSeen % 86400};
  }
  if (network.hasLast) record.lastSeenTime = UtcTime{network.lastSeen};
  makeTexts(record);
}

namespace {

using Columns = TableColumns;

class KismetSource : public DatabaseSource<KismetNetworks> {
 public:
  KismetSource(FileSystem& files, std::string path,
               const FileIdentity& identity,
               std::unique_ptr<SqliteDatabase> database, std::int64_t version,
               Columns devices, Columns packets, Columns data)
      : DatabaseSource(files, std::move(path), identity, std::move(database),
                       KismetNetworks(version)),
        devices_(std::move(devices)),
        packets_(std::move(packets)),
        data_(std::move(data)) {}

 private:
  // Rows are ordered by first_time and then rowid, which gives networks in order of first sight.
  // All devices are indexed before walkHeard, because addHeard finds networks by MAC.
  Status readRows() override {
    SqliteStatement rows;
    std::string sql =
        devices_.select("devices", {"rowid", "phyname", "devmac", "type",
                                    "device", "first_time", "last_time",
                                    "strongest_signal", "avg_lat", "avg_lon"});
    sql += " ORDER BY first_time, rowid";
    if (Status prepared = database().prepare(sql, &rows); !prepared.isOk()) {
      return prepared;
    }
    while (rows.step()) {
      KismetNetworks::Device device;
      device.row = rows.integer(0);
      device.phyname = rows.text(1);
      device.mac = rows.text(2);
      device.type = rows.text(3);
      device.json = rows.text(4);
      device.firstTime = integerAt(rows, 5);
      device.lastTime = integerAt(rows, 6);
      device.strongestSignal = integerAt(rows, 7);
      device.averageLatitude = realAt(rows, 8);
      device.averageLongitude = realAt(rows, 9);
      networks().addDevice(device);
    }
    // A failing step ends the loop early, so the statement's status is checked after it.
    if (!rows.status().isOk()) return rows.status();
    return walkHeard(false);
  }

  // This walk runs again with keep set and relies on the index that readRows built.
  Status keepSightings() override { return walkHeard(true); }

  // The packets' fixes went to the sink as readRows walked them.
  Status handDriveFixes(DriveFixSink&) override { return Status::ok(); }

  // The packets, then the data rows of sources that are not packets, in
  // stored order: for the records, or to keep the sightings.
  Status walkHeard(bool keep) {
    struct Table {
      const Columns& columns;
      std::string_view name;
      std::string_view mac;
    };
    for (const Table& table : {Table{packets_, "packets", "sourcemac"},
                               Table{data_, "data", "devmac"}}) {
      // Only data can be empty here: openKismet clears its names when it lacks a needed column.
      if (table.columns.names.empty()) continue;
      SqliteStatement rows;
      const std::string sql = table.columns.select(
          table.name, {"phyname", table.mac, "lat", "lon", "signal", "ts_sec"});
      if (Status prepared = database().prepare(sql, &rows); !prepared.isOk()) {
        return prepared;
      }
      KismetNetworks::Heard heard;
      // The packets' fixes, in the order the log stores them: the order
      // they were heard.
      DriveFixSink* const fixes =
          table.name == "packets" ? driveFixSink() : nullptr;
      while (rows.step()) {
        // The same heard object is reused for every row, and every field is reassigned on each
        // step.
        heard.phyname = rows.text(0);
        heard.mac = rows.text(1);
        heard.latitude = realAt(rows, 2);
        heard.longitude = realAt(rows, 3);
        heard.signal = integerAt(rows, 4);
        heard.seconds = integerAt(rows, 5);
        if (keep) {
          networks().keepHeard(heard);
        } else {
          networks().addHeard(heard);
          if (fixes != nullptr) handFix(heard, *fixes);
        }
      }
      if (!rows.status().isOk()) return rows.status();
    }
    return Status::ok();
  }

  void handFix(const KismetNetworks::Heard& heard, DriveFixSink& fixes) {
    // Uses fixOf rather than positionOf, so drive fixes follow fixPosition's rule. A fix whose
    // time is not a real second still goes through without a time.
    const std::optional<Position> at =
        networks().fixOf(heard.latitude, heard.longitude);
    if (!at) return;
    DriveFix fix{*at, std::nullopt};
    if (heard.seconds && isRealSecond(*heard.seconds)) {
      fix.time = UtcTime{*heard.seconds};
    }
    fixes.take(fix);
  }

  const Columns devices_;
  const Columns packets_;
  const Columns data_;
};

// The columns of `table`, or the refusal that names the first of
// `needed` it lacks.
Status needColumns(const SqliteDatabase& database, const std::string& path,
                   std::string_view table,
                   std::initializer_list<std::string_view> needed,
                   std::int64_t version, Columns* columns) {
  // Reports the first missing name, for example "a Kismet log of db_version 8 without the column
  // packets.signal".
  if (Status read = database.columnsOf(table, &columns->names); !read.isOk()) {
    return read;
  }
  for (const std::string_view name : needed) {
    if (!columns->has(name)) {
      return Status::error(
          path, "a Kismet log of db_version " + std::to_string(version) +
                    " without the column " + std::string(table) + "." +
                    std::string(name));
    }
  }
  return Status::ok();
}

}  // namespace

// Failures of the database itself become a source that fails, with an ok return. A Kismet log that
// lacks what it needs returns the error instead.
Status openKismet(OpenedInput& input, std::unique_ptr<RecordSource>* source) {
  std::unique_ptr<SqliteDatabase> database;
  if (Status opened = SqliteDatabase::open(input.files, input.path, &database);
      !opened.isOk()) {
    *source = sourceFailingWith(std::move(opened));
    return Status::ok();
  }
  Columns kismet;
  if (Status read = database->columnsOf("KISMET", &kismet.names);
      !read.isOk()) {
    *source = sourceFailingWith(std::move(read));
    return Status::ok();
  }
  // An empty column list means there is no KISMET table, so *source is left untouched.
  if (kismet.names.empty()) return Status::ok();  // not Kismet's
  if (!kismet.has("db_version")) {
    return Status::error(input.path, "a Kismet log without a db_version");
  }
  SqliteStatement row;
  if (Status prepared =
          database->prepare("SELECT db_version FROM KISMET", &row);
      !prepared.isOk()) {
    *source = sourceFailingWith(std::move(prepared));
    return Status::ok();
  }
  const bool found = row.step();
  if (!row.status().isOk()) {
    *source = sourceFailingWith(row.status());
    return Status::ok();
  }
  // An empty KISMET table and a null db_version are refused alike.
  if (!found || row.isNull(0)) {
    return Status::error(input.path, "a Kismet log without a db_version");
  }
  const std::int64_t version = row.integer(0);
  if (version < kFirstKismetVersion) {
    return Status::error(
        input.path, "a Kismet log of db_version " + std::to_string(version) +
                        ", older than the versions read (4 and later)");
  }
  Columns devices, packets, data;
  if (Status needed = needColumns(
          *database, input.path, "devices",
          {"phyname", "devmac", "type", "device", "first_time", "last_time"},
          version, &devices);
      !needed.isOk()) {
    return needed;
  }
  if (Status needed = needColumns(
          *database, input.path, "packets",
          {"phyname", "sourcemac", "lat", "lon", "signal", "ts_sec"}, version,
          &packets);
      !needed.isOk()) {
    return needed;
  }
  // The data rows are sightings only where the table has what they need.
  if (Status read = database->columnsOf("data", &data.names); !read.isOk()) {
    *source = sourceFailingWith(std::move(read));
    return Status::ok();
  }
  // Any one missing column clears every name of data, and walkHeard then skips the table. signal
  // is not among the columns required.
  for (const std::string_view name :
       {"phyname", "devmac", "lat", "lon", "ts_sec"}) {
    if (!data.has(name)) data.names.clear();
  }
  *source = std::make_unique<KismetSource>(
      input.files, input.path, input.identity, std::move(database), version,
      std::move(devices), std::move(packets), std::move(data));
  return Status::ok();
}

}  // namespace quorvel
