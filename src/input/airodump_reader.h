// airodump-ng's CSV files: NAME-NN.csv (the networks it heard, then the
// stations, its clients), NAME-NN.log.csv (one row per frame heard, with
// the GPS position and time) and NAME-NN.kismet.csv (the networks again,
// ';'-separated, with the best GPS position).  None of them is RFC 4180:
//  - .csv: fields end at ", "; the ESSID is the text between the 13th ", "
//    of a row and its last one, written raw when it is valid UTF-8 without
//    control characters, else by airodump's escaping (\, \\ \" \n \r \t
//    \xHH, in quotes when it starts or ends with a space); Power is dBm,
//    -1 when unknown.
//  - .log.csv: fields end at ","; the ESSID, written raw (commas and line
//    breaks included), runs from after GPSTime to the eighth field from
//    the end, and is empty on a network's rows before its first beacon was
//    parsed.  GPSTime is UTC where the GPS had a fix (1900-01-00 00:00:00
//    without one), positions are 0.000000 without a fix.
//  - .kismet.csv: fields end at ";"; the ESSID is written byte for byte,
//    so it runs from the third field to the 36th from the end.
// Times other than GPSTime are the local wall clock of the machine that
// ran airodump-ng, without a zone: the run's zone reads them.
//
// Files of one capture (NAME-NN) named together are one input: the .csv
// gives the networks (else the .kismet.csv), the .log.csv their
// sightings, times and positions; a .kismet.csv beside the .csv adds
// nothing.  Each file also converts alone.  A file that was not named is
// never read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "input/input_stream.h"
#include "input/network_table.h"
#include "input/record_source.h"
#include "platform/local_time.h"
#include "platform/status.h"
#include "record/access_point_record.h"
#include "record/network_groups.h"

namespace quorvel {

// True when the first OpenedInput::kHeadSize bytes of a file are those of
// one of airodump-ng's CSV files; its header line is checked whole then.
bool isAirodumpStart(std::string_view head);

// airodump-ng's row of the input table.
Status openAirodump(OpenedInput& input, std::unique_ptr<RecordSource>* source);

enum class AirodumpFile { kNone, kNetworks, kLog, kKismet };

// Which file a header line is: the .csv's second line ("BSSID, First time
// seen, ..."), the .log.csv's first ("LocalTime, GPSTime, ...") or the
// .kismet.csv's ("Network;NetType;ESSID;BSSID;...").
AirodumpFile airodumpFileOf(std::string_view headerLine);

// Reads the header line of a file of airodump-ng at the start of `stream`
// (the .csv's second line, after its empty first one): which file it is,
// and in `nextLine` the number of the line after it.
AirodumpFile readAirodumpHeader(InputStream& stream, std::int64_t* nextLine);

// The ESSID a .csv row holds: unescaped where it is airodump's escaping
// (only ASCII, every backslash an escape, and at least one escape of a
// byte that is not printable, the reason airodump escapes), else as it
// stands.
std::string airodumpEssid(std::string_view text);

// What airodump's Privacy and Authentication columns tell: "WPA3 WPA2"
// with "SAE" is WPA3, with "SAE PSK" the transition, with "OWE" OWE; "MGT"
// is enterprise.
Security airodumpSecurity(std::string_view privacy,
                          std::string_view authentication);

// How many unreadable rows each file keeps for the report.
inline constexpr std::size_t kAirodumpKeptUnreadable = 3;

// What a file held that was not a network or could not be read.
struct AirodumpLeftOut {
  std::int64_t unreadableCount = 0;
  std::vector<UnreadableRow> unreadable;  // the first few
  OtherRows other;                        // the clients

  void leaveOut(std::int64_t line, std::string reason) {
    if (unreadable.size() < kAirodumpKeptUnreadable) {
      unreadable.push_back({line, std::move(reason)});
    }
    ++unreadableCount;
  }
};

// The networks of a .csv or a .kismet.csv, one per BSSID in the order of
// their rows.
class AirodumpNetworks {
 public:
  // Reads the rest of `stream`, after the header of a file of `kind`
  // (kNetworks or kKismet) whose next line is `firstLine`.  Not OK only
  // when a read failed; a bad row is never an error.
  Status read(InputStream& stream, AirodumpFile kind, LocalTimeZone& zone,
              std::int64_t firstLine);

  std::size_t size() const { return groups_.size(); }
  // The network at `index` with its values and SSID; its texts are not
  // made yet.
  void fill(std::size_t index, AccessPointRecord& record) const;
  const AirodumpLeftOut& leftOut() const { return leftOut_; }

 private:
  void readNetworksRow(std::string_view row, std::int64_t line,
                       LocalTimeZone& zone);
  void readKismetRow(std::string_view row, std::int64_t line,
                     LocalTimeZone& zone);

  void noteLastSeen(std::uint64_t mac, std::int64_t seconds);

  NetworkGroups groups_;
  NetworkTable<std::int64_t> lastSeen_;  // seconds; INT64_MIN where none
  AirodumpLeftOut leftOut_;
  AccessPointRecord row_;
};

// The rows of a .log.csv, grouped by network in the order of first sight.
class AirodumpLog {
 public:
  // Keeps each network's sightings (at most one a second, the strongest)
  // for sightingsOf; without, none are kept.
  void keepSightings(bool keep) { keepSightings_ = keep; }
  // Hands `fixes` the position of every row that has one (the frames of
  // clients too), with its time, as the rows are read; none: none.
  void handFixesTo(DriveFixSink* fixes) { fixes_ = fixes; }

  // Reads the rest of `stream`, after the log's header, whose next line
  // is `firstLine`.  Not OK only when a read failed; a bad row is never an
  // error.
  Status read(InputStream& stream, LocalTimeZone& zone, std::int64_t firstLine);

  std::size_t size() const { return groups_.size(); }
  // The network at `index` with its values and SSID; its texts are not
  // made yet.
  void fill(std::size_t index, AccessPointRecord& record) const;
  // Sets what the log knows of the network of `record.mac`, which a .csv
  // gave: its times, its strongest signal and the position of its
  // strongest sighting with one.  False when the log never heard it.
  bool complete(AccessPointRecord& record) const;
  // Hands `sink` the sightings of the network of `mac`, when they were
  // kept.
  void sightingsOf(std::uint64_t mac, SightingSink& sink) const;

  const AirodumpLeftOut& leftOut() const { return leftOut_; }

  // The most bytes a network takes besides its SSID's heap room and its
  // sightings.
  static constexpr std::size_t bytesPerNetwork() {
    return NetworkGroups::bytesPerNetwork() +
           NetworkTable<int>::kBytesPerEntry + 96;
  }

 private:
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;
  static constexpr std::int64_t kNoTime = INT64_MIN;
  struct Stored {
    std::int64_t time = kNoTime;
    double latitude = 0;
    double longitude = 0;
    float accuracy = 0;  // metres; 0 for none
    std::int16_t dBm = 0;
    bool hasDbm = false;
    bool hasPosition = false;
    std::uint32_t next = kNone;
  };
  struct Network {
    // The last ESSID a row gave: the rows before the first beacon was
    // parsed have none.
    std::string ssid;
    // The strongest row's signal (as NetworkGroups compares it) and what
    // its Security column tells.
    std::int32_t strength = 0;
    Security security = Security::kOpen;
    std::int64_t first = kNoTime;
    std::int64_t last = kNoTime;
    std::int32_t dBm = 0;
    bool hasDbm = false;
    bool hasPosition = false;
    std::int32_t positionDbm = 0;
    Position position;
    std::uint32_t index = 0;  // in the order of first sight
  };
  // A network's sightings, where they are kept: the one of the second at
  // hand, then the list.
  struct Sightings {
    bool pending = false;
    Stored held;
    std::uint32_t head = kNone;
    std::uint32_t tail = kNone;
  };

  void readRow(std::string_view row, std::int64_t line, LocalTimeZone& zone);
  // Makes the record of each network from its state, once all rows are
  // read.
  void group();
  void keep(Sightings& network, const Stored& sighting);
  void flush(Sightings& network);

  bool keepSightings_ = false;
  DriveFixSink* fixes_ = nullptr;
  NetworkGroups groups_;
  NetworkTable<Network> networks_;
  NetworkTable<char> clients_;
  std::vector<Sightings> kept_;  // a network's, by its index
  std::vector<Stored> sightings_;
  AirodumpLeftOut leftOut_;
  AccessPointRecord row_;
};

}  // namespace quorvel
