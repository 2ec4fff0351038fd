// Vistumbler's detailed export: a .vs1 text file (UTF-8 with a byte order
// mark, CR LF, "#" comment lines, "|"-separated rows), or a .vsz, a zip
// archive holding one as data.vs1, read through zip_member.h without
// unpacking it anywhere.
//
// The GPS rows come first, each a GPS ID with a position ("N 4012.3456",
// degrees and minutes) and a UTC date and time; 12 fields, or 6 in older
// files (whose dates may be MM-DD-YYYY and times lack the milliseconds).
// Then one row per access point as Vistumbler tells them apart (a BSSID
// heard on another channel or with other security is another row): 15
// fields ending in the history "GID,SIGNAL,RSSI\GID,SIGNAL,RSSI...", or
// 13 in older files ending in "GID,SIGNAL-GID,SIGNAL..." (signal in
// percent, whose dBm is Vistumbler's own estimate).  Each history entry
// is a sighting at its GPS row's time and position.  The SSID is written
// as it is, "|" included, so it is everything before the last 14 (or 12)
// fields.
//
// The rows are grouped by BSSID (network_groups.h, the strongest by dBm)
// in the counting pass, which keeps one small state a network and one a
// GPS row; the page pass hands those on, reading the file again only when
// someone takes the sightings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "input/input_stream.h"
#include "input/network_table.h"
#include "input/record_source.h"
#include "record/access_point_record.h"
#include "record/network_groups.h"

namespace quorvel {

// True when a file's first OpenedInput::kHeadSize bytes may be Vistumbler's:
// a zip archive, or a text that begins with "# Vi" (after a UTF-8 mark, "#").
// openVistumbler looks closer.
bool isVistumblerStart(std::string_view head);

// Vistumbler's row of the input table.  A text whose first line does not
// begin with "# Vistumbler" is handed to the later rows of the table.
Status openVistumbler(OpenedInput& input,
                      std::unique_ptr<RecordSource>* source);

// The security of a network by Vistumbler's Authentication and Encryption
// texts, as Windows names them ("WPA2-Personal" and "CCMP", "RSNA-PSK",
// "Open" and "WEP", ...).
Security vistumblerSecurity(std::string_view authentication,
                            std::string_view encryption);

// Vistumbler's estimate of the dBm of a signal in percent, with its default
// levels (-30 dBm at 100 %, -85 dBm at 20 %).
std::int32_t vistumblerPercentToDbm(std::int32_t percent);

class VistumblerSurvey {
 public:
  static constexpr std::size_t kKeptUnreadable = 3;

  // Reads every row of `stream`, from its start.  Not OK only when a read
  // failed; a bad row is left out and counted.  `fixes`, when given, takes
  // the position of each GPS row, in file order (the first row of a GPS
  // ID).
  Status read(InputStream& stream, DriveFixSink* fixes = nullptr);

  std::size_t networkCount() const { return groups_.size(); }
  // The network at `index`, in the order of first sight.
  void fillRecord(std::size_t index, AccessPointRecord& record) const;

  std::int64_t unreadableCount() const { return unreadableCount_; }
  const std::vector<UnreadableRow>& unreadable() const { return unreadable_; }

  // For a second walk of the same text: the network of an access point
  // row, how many rows the file has of it, and the sightings of the row
  // (at most one a second, the strongest).  False for a line that is no
  // access point row or that the counting pass left out; `number` is its
  // line number.
  bool sightingsOf(std::string_view line, std::int64_t number,
                   std::size_t* network,
                   std::vector<Sighting>* sightings) const;
  std::uint32_t rowsOf(std::size_t network) const {
    return extras_[network].rows;
  }

  // Bytes a network and a GPS row take, besides the heap room of an SSID
  // too long for a string's inline room.
  static constexpr std::size_t bytesPerNetwork();
  static constexpr std::size_t bytesPerGpsRow();

 private:
  struct Fix {
    Position position;
    std::int64_t time = 0;
    std::uint32_t line = 0;  // of its row, wrapping past 4 Gi lines
    bool hasPosition = false;
    bool hasTime = false;
  };
  struct Extra {
    std::int64_t lastSeen = 0;
    std::uint32_t index = 0;  // in groups_
    std::uint32_t rows = 0;
    bool hasLastSeen = false;
  };
  enum class LineKind { kOther, kGps, kAccessPoint, kBad };

  // The line's kind, with the reason of a bad one.
  LineKind readLine(std::string_view line, std::int64_t number,
                    std::string* reason);
  bool readGps(const std::vector<std::string_view>& fields, std::int64_t number,
               std::string* reason);
  // Reads an access point row into `row` (its values and SSID text) and
  // hands `entry` each sighting of its history (of the GPS rows before
  // line `number`).  False, with the reason, for a row that is not one.
  template <typename OnEntry>
  bool walkAccessPoint(std::string_view line, std::int64_t number,
                       const std::vector<std::string_view>& fields,
                       AccessPointRecord* row, std::string* reason,
                       OnEntry&& entry) const;

  NetworkGroups groups_;
  NetworkTable<Extra> extras_;          // by BSSID, in the order of groups_
  NetworkTable<Fix> fixes_;             // by GPS ID
  DriveFixSink* driveFixes_ = nullptr;  // during read() only
  std::int64_t unreadableCount_ = 0;
  std::vector<UnreadableRow> unreadable_;
  mutable std::vector<std::string_view> fields_;  // of the row at hand
  AccessPointRecord row_;                         // likewise
};

constexpr std::size_t VistumblerSurvey::bytesPerNetwork() {
  return NetworkGroups::bytesPerNetwork() + NetworkTable<Extra>::kBytesPerEntry;
}
constexpr std::size_t VistumblerSurvey::bytesPerGpsRow() {
  return NetworkTable<Fix>::kBytesPerEntry;
}

}  // namespace quorvel
