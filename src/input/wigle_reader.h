// WiGLE CSV, the file of today's survey apps and loggers: one row per
// observation, so the reader groups the rows by network in memory (one
// small state a network, never the rows; see network_groups.h, the
// strongest by RSSI) and then hands out one record a network.  Rows that
// cannot be read are left out, counted and the first few kept with their
// line numbers for the run to report.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "input/input_stream.h"
#include "input/record_source.h"
#include "input/summary_reader.h"
#include "platform/file_system.h"
#include "platform/status.h"
#include "record/network_groups.h"

namespace quorvel {

// True when `firstLine` is the first line of a WiGLE CSV file (it begins
// with "WigleWifi").
bool isWigleFirstLine(std::string_view firstLine);

// True when the first OpenedInput::kHeadSize bytes of a file are those of
// "WigleWifi": the file is read as WiGLE's, and line 1 is checked whole
// then.
bool isWigleStart(std::string_view head);

// WiGLE's row of the input table.
Status openWigle(OpenedInput& input, std::unique_ptr<RecordSource>* source);

class WigleSurvey {
 public:
  // How many unreadable rows are kept for the report; the others are only
  // counted.
  static constexpr std::size_t kKeptUnreadable = 3;

  // Reads the whole of `stream`, which must be at its start.  Not OK when
  // line 1 is not WiGLE's, when line 2 lacks a column the reader needs (the
  // reason names it), or when a read failed; `name` is the file's name in
  // such a status.  A bad row is never an error.
  Status read(InputStream& stream, const std::string& name);
  // The two halves of read(): lines 1 and 2, then the rows.
  Status readHeader(InputStream& stream, const std::string& name);
  // With `sightings`, each row is a sighting of its network, kept in its
  // network's stats with the sink's mark.  `fixes`, when given, takes the
  // position of every row that has one, in file order, with the row's time
  // (none in Kismet's files, whose rows repeat a device's first time).
  Status readRows(InputStream& stream, const SightingSink* sightings = nullptr,
                  DriveFixSink* fixes = nullptr);

  std::size_t networkCount() const { return networks_.size(); }

  // Fills `record` for the network at `index`, in the order of each
  // network's first row, and hands the stats of its rows to `sightings`
  // where there is a sink and the rows were read with one.
  void fillRecord(std::size_t index, AccessPointRecord& record,
                  SightingSink* sightings = nullptr) const;

  std::int64_t unreadableCount() const { return unreadableCount_; }
  // The rows of other radios than Wi-Fi (by their Type column), left out.
  const OtherRows& otherRows() const { return otherRows_; }
  // The first kKeptUnreadable of them.
  const std::vector<UnreadableRow>& unreadable() const { return unreadable_; }

  // The most bytes a network takes besides the heap room of an SSID too
  // long for the string's inline room.
  static constexpr std::size_t bytesPerNetwork() {
    return NetworkGroups::bytesPerNetwork();
  }

  // The columns the reader takes, found by their names in line 2; the
  // first five are required.
  enum Column {
    kMac,
    kSsid,
    kAuthMode,
    kFirstSeen,
    kRssi,
    kChannel,
    kFrequency,
    kLatitude,
    kLongitude,
    kType,
    kColumnCount
  };

 private:
  static constexpr std::size_t kNoColumn = static_cast<std::size_t>(-1);

  void countOtherRadio(std::string_view type);

  NetworkGroups networks_;
  // What line 1 and 2 said, for the rows.
  std::size_t columns_[kColumnCount] = {};
  std::size_t needed_ = 0;
  bool kismet_ = false;
  std::int64_t firstRowLine_ = 3;
  std::int64_t unreadableCount_ = 0;
  std::vector<UnreadableRow> unreadable_;
  OtherRows otherRows_;
};

// The name a WiGLE Type names its radio by in the run's message: "Bluetooth"
// for BT and BLE, "cell" for the mobile networks (GSM, CDMA, WCDMA, LTE,
// NR, ...), any other type by its own text.
std::string radioNameOf(std::string_view type);

// The record source of the WiGLE file at `path`, whose `stream` (opened
// with `identity`) is at its start: lines 1 and 2 are read here, so a file
// that lacks a column fails before any pass.
Status makeWigleSource(FileSystem& files, const std::string& path,
                       InputStream stream, const FileIdentity& identity,
                       std::unique_ptr<RecordSource>* source);

}  // namespace quorvel
