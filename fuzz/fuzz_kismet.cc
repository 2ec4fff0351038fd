// What the database readers do with the rows, without SQLite: the input is
// cut at "\n~~~~\n" into device JSONs of a Kismet log (each an access
// point of its own MAC, its packets drawn from the bytes), and the same
// bytes feed the WiGLE app's network and location rows.  Reading ends,
// every network's texts are each one line, no network is kept twice, the
// sightings come in time order, one a second at most.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "input/kismet_reader.h"
#include "input/wigle_app_reader.h"

namespace {

class CheckedSink : public quorvel::SightingSink {
 public:
  void take(const quorvel::Sighting& sighting) override {
    if (sighting.time) {
      if (last_ && sighting.time->seconds <= *last_) __builtin_trap();
      last_ = sighting.time->seconds;
    }
  }
  // The reader hands each sighting on and groups none.
  void takeGrouped(const quorvel::SightingStats&) override { __builtin_trap(); }
  void next() { last_.reset(); }

 private:
  std::optional<std::int64_t> last_;
};

void checkRecord(const quorvel::AccessPointRecord& record) {
  for (const std::string* text :
       {&record.latitude, &record.longitude, &record.firstSeen, &record.snrText,
        &record.flagsText, &record.channelBits, &record.date}) {
    if (text->find('\n') != std::string::npos) __builtin_trap();
  }
  if (record.flagsText.size() != 4 || record.ssid.empty() ||
      record.ssid.back() != ' ') {
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> parts;
  for (std::size_t at = 0;;) {
    const std::size_t cut = text.find("\n~~~~\n", at);
    parts.push_back(
        text.substr(at, cut == std::string_view::npos ? cut : cut - at));
    if (cut == std::string_view::npos) break;
    at = cut + 6;
  }
  const std::int64_t version = size > 0 ? 3 + data[0] % 9 : 9;
  quorvel::KismetNetworks kismet(version);
  std::vector<std::string> macs;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    char mac[18];
    std::snprintf(mac, sizeof mac, "00:00:00:00:%02zx:%02zx", i >> 8 & 255,
                  i & 255);
    macs.emplace_back(mac);
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    quorvel::KismetNetworks::Device device;
    device.row = static_cast<std::int64_t>(i + 1);
    device.phyname = i % 7 == 6 ? "Bluetooth" : "IEEE802.11";
    device.mac = macs[i];
    device.type = i % 5 == 4 ? "Wi-Fi Client" : "Wi-Fi AP";
    device.json = parts[i];
    device.firstTime = static_cast<std::int64_t>(i) * 1000003;
    kismet.addDevice(device);
  }
  // Packets drawn from the bytes: a device, a time, a signal, a position.
  for (std::size_t at = 0; at + 4 <= size; at += 4) {
    quorvel::KismetNetworks::Heard heard;
    heard.phyname = "IEEE802.11";
    heard.mac = macs[data[at] % macs.size()];
    heard.seconds = 1750000000 + data[at + 1] % 16;
    heard.signal = -static_cast<std::int64_t>(data[at + 2]);
    heard.latitude = (data[at + 3] - 128) * 0.7;
    heard.longitude = (data[at + 3] - 100) * 1.4;
    kismet.addHeard(heard);
    kismet.keepHeard(heard);
  }
  if (kismet.networkCount() > parts.size()) __builtin_trap();
  if (kismet.unreadable().size() > quorvel::KismetNetworks::kKeptUnreadable) {
    __builtin_trap();
  }
  CheckedSink sink;
  quorvel::AccessPointRecord record;
  for (std::size_t i = 0; i < kismet.networkCount(); ++i) {
    kismet.handSightings(i, sink);
    sink.next();
    kismet.fillRecord(i, record);
    checkRecord(record);
  }

  // The WiGLE app: each part a network row's texts, its capabilities and
  // type from the bytes.
  quorvel::WigleAppNetworks app;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    quorvel::WigleAppNetworks::Network row;
    row.row = static_cast<std::int64_t>(i + 1);
    row.bssid = i % 9 == 8 ? parts[i] : std::string_view(macs[i]);
    row.ssid = parts[i];
    row.capabilities = parts[i];
    row.type = i % 6 == 5 ? "E" : "W";
    row.frequency = static_cast<std::int64_t>(parts[i].size()) * 37;
    app.addNetwork(row);
  }
  for (std::size_t at = 0; at + 4 <= size; at += 4) {
    quorvel::WigleAppNetworks::Location location;
    location.bssid = macs[data[at] % macs.size()];
    location.time = (std::int64_t{1750000000} + data[at + 1] % 16) * 1000 +
                    data[at + 2] * 3;
    location.level = -static_cast<std::int64_t>(data[at + 2]);
    location.latitude = (data[at + 3] - 128) * 0.7;
    location.longitude = (data[at + 3] - 100) * 1.4;
    location.accuracy = data[at + 1];
    app.addLocation(location);
    app.keepLocation(location);
  }
  if (app.networkCount() > parts.size()) __builtin_trap();
  for (std::size_t i = 0; i < app.networkCount(); ++i) {
    app.handSightings(i, sink);
    sink.next();
    app.fillRecord(i, record);
    checkRecord(record);
  }
  return 0;
}
