#include "overview/overview_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "maps/json_text.h"
#include "maps/map_point.h"
#include "maps/xml_text.h"
#include "overview/overview_assets.h"
#include "overview/overview_links.h"
#include "pages/page_icons.h"
#include "record/security.h"

namespace quorvel {
namespace {

constexpr int kTopEntries = 15;

enum Band { k24GHz, k5GHz, k6GHz, kOtherBand, kNoBand, kBands };
constexpr std::string_view kBandNames[kBands] = {"2.4 GHz", "5 GHz", "6 GHz",
                                                 "other channels", "unknown"};

// The band of a channel number: 1 to 14 are 2.4 GHz, 32 to 177 are 5 GHz.
Band bandOf(int channel) {
  if (channel >= 1 && channel <= 14) return k24GHz;
  if (channel >= 32 && channel <= 177) return k5GHz;
  return kOtherBand;
}

// The band of a frequency in MHz, which settles what a channel number
// cannot (6 GHz reuses the numbers of 2.4 and 5 GHz).
Band bandOfFrequency(std::int32_t megahertz) {
  if (megahertz >= 2400 && megahertz < 2500) return k24GHz;
  if (megahertz >= 4900 && megahertz < 5925) return k5GHz;
  if (megahertz >= 5925 && megahertz <= 7125) return k6GHz;
  return kOtherBand;
}

// The SNR classes the map draws as dots of growing size, and the upper end
// of each class but the last.
constexpr int kSizes = 4;
constexpr std::int32_t kSizeLimits[kSizes - 1] = {9, 19, 29};
constexpr int kDotWidths[kSizes] = {5, 7, 9, 12};
int sizeOf(std::int32_t snr) {
  int size = 0;
  while (size < kSizes - 1 && snr > kSizeLimits[size]) ++size;
  return size;
}
int dotClass(PointKind kind, int size) {
  return static_cast<int>(kind) * kSizes + size;
}

// The map's drawing area in the SVG's units.
constexpr double kMapWidth = 1000;
constexpr double kMapMargin = 24;
// Metres per degree of latitude on a sphere of the Earth's mean radius.
constexpr double kMetresPerDegree = 111195.08;

// A dot as it waits in the temporary file of its class: its latitude and
// longitude as doubles.
constexpr std::size_t kStoredPointSize = 16;

char* writeInteger(char* out, std::int64_t value) {
  return std::to_chars(out, out + 24, value).ptr;
}

void appendInteger(std::string& out, std::int64_t value) {
  char text[24];
  out.append(text, writeInteger(text, value));
}

void appendNumber(std::string& out, double value) {
  char text[40];
  out.append(text, std::to_chars(text, text + sizeof text, value,
                                 std::chars_format::general, 10)
                       .ptr);
}

void appendHtml(std::string& out, std::string_view text) {
  appendXmlText(out, text);
}

bool isHidden(std::string_view ssid) {
  return ssid.find_first_not_of(' ') == std::string_view::npos;
}

// "2004-06-05 14:03:27" for a valid date and time, else the time's text.
char* writeSeen(char* out, const OutputRow& row, bool script) {
  if (row.record.firstSeenTime) {
    char* end = writeIsoTime(out, *row.record.firstSeenTime);
    out[10] = ' ';
    return end - 1;  // without the "Z"
  }
  return script ? writeJsonText(out, row.record.firstSeen)
                : writeXmlText(out, row.record.firstSeen);
}

std::string base64(std::string_view bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  const auto byte = [&](std::size_t k) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k]));
  };
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t v = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
    for (int shift = 18; shift >= 0; shift -= 6) {
      out.push_back(kDigits[(v >> shift) & 63]);
    }
  }
  if (const std::size_t rest = bytes.size() - i; rest > 0) {
    const std::uint32_t v = byte(i) << 16 | (rest == 2 ? byte(i + 1) << 8 : 0);
    out.push_back(kDigits[(v >> 18) & 63]);
    out.push_back(kDigits[(v >> 12) & 63]);
    out.push_back(rest == 2 ? kDigits[(v >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

// The script's hash as the security policy names it: base64 of the digest.
std::string scriptHash() {
  std::string digest;
  for (std::size_t i = 0; i + 1 < kOverviewScriptSha256.size(); i += 2) {
    unsigned value = 0;
    std::from_chars(kOverviewScriptSha256.data() + i,
                    kOverviewScriptSha256.data() + i + 2, value, 16);
    digest.push_back(static_cast<char>(value));
  }
  return "sha256-" + base64(digest);
}

std::string iconUri(std::string_view name) {
  const EmbeddedFile* icon = pageIcon(name);
  return icon == nullptr ? std::string()
                         : "data:image/gif;base64," + base64(icon->bytes);
}

// A "nice" length for the scale bar: 1, 2 or 5 times a power of ten metres,
// at most `most` metres.
double scaleLength(double most) {
  double length = std::pow(10.0, std::floor(std::log10(most)));
  if (5 * length <= most) return 5 * length;
  if (2 * length <= most) return 2 * length;
  return length;
}

// Hashes texts of any string type alike, so a count is found by a view of
// the record's text without making a string of it for each row.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const {
    return std::hash<std::string_view>()(text);
  }
};
template <typename Value>
using TextMap =
    std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;

// Room for the longest security name, its quotes and its comma.
constexpr std::size_t kSecurityNameSize = 16;

}  // namespace

struct OverviewWriter::Counts {
  std::int64_t networks = 0;
  std::array<std::int64_t, kPointKinds> kinds{};
  std::array<std::int64_t, kSecurityKinds> securities{};
  std::int64_t hidden = 0;
  std::int64_t withPosition = 0;
  std::int64_t makerKnown = 0;
  std::map<int, std::int64_t> channels;  // by channel number
  std::int64_t noChannel = 0;
  std::array<std::int64_t, kBands> bands{};
  struct Maker {
    std::int64_t count = 0;
    std::int64_t index = 0;  // in the order of first appearance
  };
  TextMap<Maker> makers;
  std::vector<const std::string*> makerNames;  // by index
  TextMap<std::int64_t> ssids;
  std::map<std::string, std::int64_t, std::less<>> days;
  std::int64_t noDate = 0;
  double minLatitude = 0, maxLatitude = 0;
  double minLongitude = 0, maxLongitude = 0;
  double sumLatitude = 0;
};

OverviewWriter::OverviewWriter(OutputFiles& files, std::string path)
    : files_(files), path_(std::move(path)) {
  static_assert(kDotClasses == kPointKinds * kSizes);
}

OverviewWriter::~OverviewWriter() {
  // The temporary files go as they are closed.  A page that failed keeps
  // what was written, as the pages and maps do: removing it by name could
  // remove a file put there since.
  if (created_ && state_ != State::kFinished) page_.abandon();
}

Status OverviewWriter::settle(Status status, State next) {
  if (status.isOk()) {
    state_ = next;
  } else {
    state_ = State::kFailed;
    failure_ = status;
  }
  return status;
}

Status OverviewWriter::begin(OverviewSetup setup) {
  if (state_ == State::kFailed) return failure_;
  if (state_ != State::kNew) {
    return settle(Status::error(path_, "overview begun twice"), State::kFailed);
  }
  setup_ = std::move(setup);
  counts_ = std::make_unique<Counts>();
  state_ = State::kBegun;
  if (Status status = page_.create(files_, path_); !status.isOk()) {
    return settle(status, State::kFailed);
  }
  created_ = true;
  for (BufferedFile* part : {&rows_, &noScript_}) {
    if (Status status = part->createTemporary(files_, path_); !status.isOk()) {
      return settle(status, State::kFailed);
    }
  }
  return Status::ok();
}

Status OverviewWriter::begin(const OutputHeading& heading) {
  OverviewSetup setup;
  setup.title = heading.title;
  setup.inputs = heading.inputs;
  setup.program = heading.program;
  if (std::optional<PageLinks> links =
          pageLinksFor(path_, heading.outputBase, heading.outputExtension)) {
    setup.firstPage = std::move(links->firstPage);
    setup.pageBefore = std::move(links->pageBefore);
    setup.pageAfter = std::move(links->pageAfter);
  }
  return begin(std::move(setup));
}

Status OverviewWriter::add(const OutputRow& row) {
  if (state_ == State::kFailed) return failure_;
  if (state_ != State::kBegun) {
    return settle(Status::error(path_, "row added outside begin and finish"),
                  State::kFailed);
  }
  return settle(writeRow({row.record, row.maker, row.date, row.pageNumber,
                          row.pageCreated}),
                State::kBegun);
}

Status OverviewWriter::writeRow(const OutputRow& row) {
  Counts& counts = *counts_;
  const AccessPointRecord& record = row.record;
  const PointKind kind = kindOf(record);
  const std::string_view ssid = record.ssidName();
  const std::optional<Position>& position = record.position;
  const std::int64_t number = counts.networks++;

  ++counts.kinds[static_cast<std::size_t>(kind)];
  ++counts.securities[static_cast<std::size_t>(record.security)];
  if (isHidden(ssid)) {
    ++counts.hidden;
  } else {
    auto at = counts.ssids.find(ssid);
    if (at == counts.ssids.end()) {
      at = counts.ssids.emplace(std::string(ssid), 0).first;
    }
    ++at->second;
  }

  std::int64_t makerIndex = -1;
  if (!row.maker.empty()) {
    ++counts.makerKnown;
    auto at = counts.makers.find(row.maker);
    if (at == counts.makers.end()) {
      at = counts.makers.emplace(std::string(row.maker), Counts::Maker{}).first;
      at->second.index = static_cast<std::int64_t>(counts.makerNames.size());
      counts.makerNames.push_back(&at->first);
    }
    ++at->second.count;
    makerIndex = at->second.index;
  }

  char day[kDayTextSize];
  if (record.surveyDay) {
    const std::string_view date(day, kDayTextSize);
    writeDay(day, *record.surveyDay);
    auto at = counts.days.find(date);
    if (at == counts.days.end()) {
      at = counts.days.emplace(std::string(date), 0).first;
    }
    ++at->second;
  } else {
    ++counts.noDate;
  }

  // The record's channel number where it has one (the channel it was last
  // heard on), else each channel of its mask; the band from the frequency
  // where the record has one, else from each channel.
  char channelText[kChannelListSize];
  std::string_view channelList = channelNumber(record);
  if (channelList.empty()) {
    char* const channelEnd = writeChannelList(channelText, record.channelMask);
    channelList = std::string_view(
        channelText, static_cast<std::size_t>(channelEnd - channelText));
  }
  {
    std::array<bool, kBands> inBand{};
    if (record.frequency > 0) inBand[bandOfFrequency(record.frequency)] = true;
    int channel = -1;
    const auto count = [&] {
      ++counts.channels[channel];
      if (record.frequency <= 0) inBand[bandOf(channel)] = true;
      channel = -1;
    };
    for (char c : channelList) {
      if (c >= '0' && c <= '9') {
        channel = (channel < 0 ? 0 : channel * 10) + (c - '0');
      } else if (channel >= 0) {
        count();
      }
    }
    if (channel >= 0) count();
    if (channelList.empty()) {
      ++counts.noChannel;
      if (record.frequency <= 0) inBand[kNoBand] = true;
    }
    for (int band = 0; band < kBands; ++band) {
      if (inBand[band]) ++counts.bands[band];
    }
  }

  if (position) {
    if (counts.withPosition == 0) {
      counts.minLatitude = counts.maxLatitude = position->latitude;
      counts.minLongitude = counts.maxLongitude = position->longitude;
    }
    ++counts.withPosition;
    counts.minLatitude = std::min(counts.minLatitude, position->latitude);
    counts.maxLatitude = std::max(counts.maxLatitude, position->latitude);
    counts.minLongitude = std::min(counts.minLongitude, position->longitude);
    counts.maxLongitude = std::max(counts.maxLongitude, position->longitude);
    counts.sumLatitude += position->latitude;
    const int cls = dotClass(kind, sizeOf(record.snr));
    BufferedFile& dots = dots_[static_cast<std::size_t>(cls)];
    if (!dotsMade_[static_cast<std::size_t>(cls)]) {
      dotsMade_[static_cast<std::size_t>(cls)] = true;
      if (Status status = dots.createTemporary(files_, path_); !status.isOk()) {
        return status;
      }
    }
    dots.appendBounded(kStoredPointSize, [&](char* at) {
      std::memcpy(at, &position->latitude, 8);
      std::memcpy(at + 8, &position->longitude, 8);
      return at + kStoredPointSize;
    });
    if (Status status = dots.flushIfFull(); !status.isOk()) return status;
  }

  const std::int64_t page = row.pageCreated ? row.pageNumber : -row.pageNumber;
  // The script's row: [kind, SSID, MAC, maker index or -1, SNR, first
  // seen, latitude, longitude, page (negative: not created), channels,
  // security].
  {
    const std::size_t room = 256 + kSecurityNameSize +
                             kJsonTextGrowth * ssid.size() +
                             kJsonTextGrowth * record.firstSeen.size() +
                             6 * kJsonTextGrowth * 8 + kChannelListSize + [&] {
                               std::size_t octets = 0;
                               for (const std::string& o : record.macOctets) {
                                 octets += kJsonTextGrowth * o.size();
                               }
                               return octets;
                             }();
    rows_.appendBounded(room, [&](char* out) {
      if (number > 0) *out++ = ',';
      *out++ = '[';
      *out++ = static_cast<char>('0' + static_cast<int>(kind));
      out = std::copy_n(",\"", 2, out);
      out = writeJsonText(out, ssid);
      out = std::copy_n("\",\"", 3, out);
      for (std::size_t i = 0; i < record.macOctets.size(); ++i) {
        if (i > 0) *out++ = ':';
        out = writeJsonText(out, record.macOctets[i]);
      }
      out = std::copy_n("\",", 2, out);
      out = writeInteger(out, makerIndex);
      *out++ = ',';
      out = writeInteger(out, record.snr);
      out = std::copy_n(",\"", 2, out);
      out = writeSeen(out, row, true);
      out = std::copy_n("\",", 2, out);
      if (position) {
        out = writeDegrees(out, position->latitude);
        *out++ = ',';
        out = writeDegrees(out, position->longitude);
      } else {
        out = std::copy_n("null,null", 9, out);
      }
      *out++ = ',';
      out = writeInteger(out, page);
      out = std::copy_n(",\"", 2, out);
      out = std::copy(channelList.begin(), channelList.end(), out);
      out = std::copy_n("\",\"", 3, out);
      const std::string_view security = securityName(record.security);
      out = std::copy(security.begin(), security.end(), out);
      return std::copy_n("\"]\n", 3, out);
    });
    if (Status status = rows_.flushIfFull(); !status.isOk()) {
      return status;
    }
  }

  if (number < kNoScriptRows) {
    std::string text;
    text.reserve(512);
    text.append("<tr><td><i class=\"i-")
        .append(signalStyle(record.snr, kind == PointKind::kEncrypted))
        .append("\"></i>")
        .append(kindName(kind))
        .append("</td><td>");
    if (isHidden(ssid)) {
      text.append("<em>hidden</em>");
    } else {
      appendHtml(text, ssid);
    }
    text.append("</td><td>");
    for (std::size_t i = 0; i < record.macOctets.size(); ++i) {
      if (i > 0) text.push_back(':');
      appendHtml(text, record.macOctets[i]);
    }
    text.append("</td><td>");
    appendHtml(text, row.maker);
    text.append("</td><td class=\"n\">");
    appendInteger(text, record.snr);
    text.append("</td><td>").append(channelList).append("</td><td>");
    {
      const std::size_t size = text.size();
      text.resize(size + kXmlTextGrowth * record.firstSeen.size() + 32);
      char* end = writeSeen(text.data() + size, row, false);
      text.resize(static_cast<std::size_t>(end - text.data()));
    }
    text.append("</td><td class=\"n\">");
    if (position) appendDegrees(text, position->latitude);
    text.append("</td><td class=\"n\">");
    if (position) appendDegrees(text, position->longitude);
    text.append("</td><td class=\"n\">");
    const bool link = page > 0 && !setup_.firstPage.empty();
    if (link) {
      text.append("<a href=\"");
      if (page == 1) {
        appendHtml(text, setup_.firstPage);
      } else {
        appendHtml(text, setup_.pageBefore);
        appendInteger(text, page);
        appendHtml(text, setup_.pageAfter);
      }
      text.append("\">");
    }
    appendInteger(text, row.pageNumber);
    if (link) text.append("</a>");
    text.append("</td><td>")
        .append(securityName(record.security))
        .append("</td></tr>\n");
    noScript_.append(text);
    if (Status status = noScript_.flushIfFull(); !status.isOk()) {
      return status;
    }
  }
  return Status::ok();
}

Status OverviewWriter::finish() {
  if (state_ == State::kFailed) return failure_;
  if (state_ != State::kBegun) {
    return settle(Status::error(path_, state_ == State::kNew
                                           ? "overview finished without begin"
                                           : "overview finished twice"),
                  State::kFailed);
  }
  Status status = writePage();
  if (status.isOk()) status = page_.close();
  return settle(status, State::kFinished);
}

Status OverviewWriter::copyIn(BufferedFile& part) {
  std::unique_ptr<ReadableFile> file;
  if (Status status = part.readBack(&file); !status.isOk()) return status;
  return page_.appendAllOf(*file);
}

Status OverviewWriter::writePage() {
  const Counts& counts = *counts_;
  std::string text;
  text.append(
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, "
      "initial-scale=1\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src "
      "'none'; img-src data:; style-src 'unsafe-inline'; script-src '");
  text.append(scriptHash());
  text.append(
      "'; base-uri 'none'; form-action 'none'\">\n"
      "<meta name=\"generator\" content=\"");
  appendHtml(text, setup_.program);
  text.append("\">\n<title>");
  appendHtml(text, setup_.title);
  text.append("</title>\n<style>\n");
  text.append(kOverviewStyle);
  for (std::string_view style : kSignalStyles) {
    text.append(".i-").append(style).append("{background-image:url(");
    text.append(iconUri(std::string(style) + ".gif")).append(")}\n");
  }
  text.append(".t-ap{background-image:url(")
      .append(iconUri("ap.gif"))
      .append(")}\n.t-p2p{background-image:url(")
      .append(iconUri("p2p.gif"))
      .append(")}\n</style>\n</head>\n<body>\n<header>\n<h1>");
  appendHtml(text, setup_.title);
  text.append("</h1>\n<p class=\"about\">");
  if (counts.days.empty()) {
    text.append("No survey date");
  } else {
    text.append("Surveyed <time>");
    text.append(counts.days.begin()->first).append("</time>");
    if (counts.days.size() > 1) {
      text.append(" to <time>")
          .append(counts.days.rbegin()->first)
          .append("</time>");
    }
  }
  text.append(" · from ");
  for (std::size_t i = 0; i < setup_.inputs.size(); ++i) {
    if (i > 0) text.append(", ");
    text.append("<code>");
    appendHtml(text, setup_.inputs[i]);
    text.append("</code>");
  }
  text.append(" · written by ");
  appendHtml(text, setup_.program);
  text.append("</p>\n</header>\n<main>\n");

  // Totals.
  const std::pair<const char*, std::int64_t> totals[] = {
      {"networks", counts.networks},
      {"encrypted", counts.kinds[0]},
      {"open", counts.kinds[1]},
      {"ad-hoc", counts.kinds[2]},
      {"hidden SSIDs", counts.hidden},
      {"with a position", counts.withPosition},
      {"maker known", counts.makerKnown}};
  text.append("<section id=\"totals\" aria-label=\"Totals\"><ul>\n");
  for (const auto& [name, value] : totals) {
    text.append("<li><b data-total=\"").append(name).append("\">");
    appendInteger(text, value);
    text.append("</b> ").append(name).append("</li>\n");
  }
  text.append("</ul></section>\n");
  if (Status status = page_.flush(); !status.isOk()) return status;
  page_.append(text);
  text.clear();

  // Breakdowns: each a list of (label as HTML, count).
  using Entries = std::vector<std::pair<std::string, std::int64_t>>;
  auto breakdown = [&](std::string_view id, std::string_view heading,
                       const Entries& entries) {
    std::int64_t most = 1;
    for (const auto& entry : entries) most = std::max(most, entry.second);
    text.append("<section class=\"breakdown\" id=\"by-")
        .append(id)
        .append("\"><h2>")
        .append(heading)
        .append("</h2>\n<table>\n");
    for (const auto& [label, count] : entries) {
      text.append("<tr><th>").append(label).append("</th><td class=\"n\">");
      appendInteger(text, count);
      text.append("</td><td class=\"bar\"><span style=\"width:");
      appendNumber(text, std::round(1000.0 * static_cast<double>(count) /
                                    static_cast<double>(most)) /
                             10);
      text.append("%\"></span></td></tr>\n");
    }
    if (entries.empty()) text.append("<tr><td>none</td></tr>\n");
    text.append("</table></section>\n");
  };
  auto topOf = [](const auto& table) {
    std::vector<std::pair<std::string_view, std::int64_t>> top;
    for (const auto& [name, value] : table) {
      std::int64_t count;
      if constexpr (std::is_same_v<std::decay_t<decltype(value)>,
                                   std::int64_t>) {
        count = value;
      } else {
        count = value.count;
      }
      top.emplace_back(name, count);
    }
    std::sort(top.begin(), top.end(), [](const auto& a, const auto& b) {
      return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    return top;
  };
  auto entriesOf = [&](const auto& top, std::int64_t unknown,
                       const char* restName, const char* unknownName) {
    Entries entries;
    std::int64_t rest = 0;
    for (std::size_t i = 0; i < top.size(); ++i) {
      if (i < kTopEntries) {
        std::string label;
        appendHtml(label, top[i].first);
        entries.emplace_back(std::move(label), top[i].second);
      } else {
        rest += top[i].second;
      }
    }
    if (rest > 0) entries.emplace_back(restName, rest);
    if (unknown > 0) entries.emplace_back(unknownName, unknown);
    return entries;
  };

  text.append("<div class=\"breakdowns\">\n");
  {
    Entries kinds;
    for (int kind = 0; kind < kPointKinds; ++kind) {
      kinds.emplace_back(
          "<i class=\"k k" + std::to_string(kind) + "\"></i>" +
              std::string(kindName(static_cast<PointKind>(kind))),
          counts.kinds[static_cast<std::size_t>(kind)]);
    }
    breakdown("kind", "By kind", kinds);
  }
  {
    Entries securities;
    for (std::size_t i = 0; i < kSecurityKinds; ++i) {
      if (counts.securities[i] > 0) {
        securities.emplace_back(securityName(static_cast<Security>(i)),
                                counts.securities[i]);
      }
    }
    breakdown("security", "By security", securities);
  }
  {
    Entries channels;
    for (const auto& [channel, count] : counts.channels) {
      channels.emplace_back(std::to_string(channel), count);
    }
    if (counts.noChannel > 0) channels.emplace_back("none", counts.noChannel);
    breakdown("channel", "By channel", channels);
  }
  {
    Entries bands;
    for (int band = 0; band < kBands; ++band) {
      if (counts.bands[band] > 0) {
        bands.emplace_back(kBandNames[band], counts.bands[band]);
      }
    }
    breakdown("band", "By band", bands);
  }
  breakdown("maker", "By maker",
            entriesOf(topOf(counts.makers), counts.networks - counts.makerKnown,
                      "other makers", "unknown"));
  {
    Entries days;
    for (const auto& [day, count] : counts.days) {
      days.emplace_back("<time>" + day + "</time>", count);
    }
    if (counts.noDate > 0) days.emplace_back("no date", counts.noDate);
    breakdown("day", "By day", days);
  }
  breakdown(
      "ssid", "Most common SSIDs",
      entriesOf(topOf(counts.ssids), counts.hidden, "other SSIDs", "hidden"));
  text.append("</div>\n");
  page_.append(text);
  text.clear();

  // The map: one path per kind and dot size, each dot a line of no length
  // with round caps, so that the browser draws a few elements whatever the
  // number of points.
  text.append("<section id=\"map\"><h2>Map</h2>\n");
  double scale = 0, cosine = 1, left = 0, top = 0, height = 0;
  if (counts.withPosition > 0) {
    const double meanLatitude =
        counts.sumLatitude / static_cast<double>(counts.withPosition);
    cosine = std::cos(meanLatitude * 3.14159265358979323846 / 180);
    const double minX = counts.minLongitude * cosine;
    const double spanX = std::max(counts.maxLongitude * cosine - minX, 1e-4);
    const double spanY =
        std::max(counts.maxLatitude - counts.minLatitude, 1e-4);
    const double inner = kMapWidth - 2 * kMapMargin;
    height = std::clamp(inner * spanY / spanX, 300.0, 640.0) + 2 * kMapMargin;
    scale = std::min(inner / spanX, (height - 2 * kMapMargin) / spanY);
    // Centred in the drawing area.
    left = minX - (kMapWidth / scale - spanX) / 2;
    top = counts.maxLatitude + (height / scale - spanY) / 2;
    height = std::round(height);
    text.append("<div class=\"mapbox\"><svg id=\"chart\" viewBox=\"0 0 1000 ");
    appendInteger(text, static_cast<std::int64_t>(height));
    text.append(
        "\" role=\"img\" aria-label=\"Map of the networks with a position, "
        "north up\">\n<rect class=\"sea\" width=\"1000\" height=\"");
    appendInteger(text, static_cast<std::int64_t>(height));
    text.append("\"/>\n");
    page_.append(text);
    text.clear();
    // Open first, then encrypted, then ad-hoc on top; small dots under
    // large ones.
    static constexpr PointKind kOrder[] = {
        PointKind::kOpen, PointKind::kEncrypted, PointKind::kAdHoc};
    for (PointKind kind : kOrder) {
      for (int size = kSizes - 1; size >= 0; --size) {
        const auto cls = static_cast<std::size_t>(dotClass(kind, size));
        if (!dotsMade_[cls]) continue;
        std::unique_ptr<ReadableFile> file;
        if (Status status = dots_[cls].readBack(&file); !status.isOk()) {
          return status;
        }
        page_.appendBounded(64, [&](char* out) {
          out = std::copy_n("<path class=\"k", 14, out);
          *out++ = static_cast<char>('0' + static_cast<int>(kind));
          out = std::copy_n("\" stroke-width=\"", 16, out);
          out = writeInteger(out, kDotWidths[size]);
          return std::copy_n("\" d=\"", 5, out);
        });
        char buffer[kStoredPointSize * 4096];
        std::size_t held = 0;
        for (;;) {
          std::size_t got = 0;
          if (Status status =
                  file->read(buffer + held, sizeof buffer - held, &got);
              !status.isOk()) {
            return status;
          }
          held += got;
          const std::size_t whole = held / kStoredPointSize;
          {
            BufferedFile::Cursor cursor(page_);
            for (std::size_t i = 0; i < whole; ++i) {
              double latitude, longitude;
              std::memcpy(&latitude, buffer + i * kStoredPointSize, 8);
              std::memcpy(&longitude, buffer + i * kStoredPointSize + 8, 8);
              cursor.appendBounded(64, [&](char* out) {
                *out++ = 'M';
                out = writeInteger(
                    out, std::llround((longitude * cosine - left) * scale));
                *out++ = ' ';
                out = writeInteger(out, std::llround((top - latitude) * scale));
                return std::copy_n("h0", 2, out);
              });
            }
          }
          std::memmove(buffer, buffer + whole * kStoredPointSize,
                       held - whole * kStoredPointSize);
          held -= whole * kStoredPointSize;
          if (Status status = page_.flushIfFull(); !status.isOk()) {
            return status;
          }
          if (got == 0) break;
        }
        page_.append("\"/>\n");
      }
    }
    // The scale bar, bottom left, at most a fifth of the width.
    const double metres = scaleLength(kMapWidth / 5 / scale * kMetresPerDegree);
    const double length = metres / kMetresPerDegree * scale;
    text.append("<g class=\"scale\"><path d=\"M24 ");
    appendInteger(text, static_cast<std::int64_t>(height) - 24);
    text.append("h");
    appendNumber(text, std::round(length * 10) / 10);
    text.append("\"/><text x=\"24\" y=\"");
    appendInteger(text, static_cast<std::int64_t>(height) - 34);
    text.append("\">");
    if (metres >= 1000) {
      appendNumber(text, metres / 1000);
      text.append(" km");
    } else {
      appendNumber(text, metres);
      text.append(" m");
    }
    text.append(
        "</text></g>\n<g class=\"north\"><path d=\"M970 14l-10 26h20z\"/>"
        "<text x=\"970\" y=\"62\">N</text></g>\n<circle id=\"mark\" r=\"9\" "
        "cx=\"-50\" cy=\"-50\"/>\n</svg></div>\n");
  } else {
    text.append("<p>No network has a position.</p>\n");
  }
  const std::int64_t noPosition = counts.networks - counts.withPosition;
  text.append("<p class=\"note\" id=\"no-position\">");
  if (noPosition == 0) {
    text.append("Every network has a position.");
  } else {
    appendInteger(text, noPosition);
    text.append(noPosition == 1 ? " network has no position and is"
                                : " networks have no position and are");
    text.append(" not on the map.");
  }
  text.append("</p>\n<div id=\"popup\" hidden></div>\n</section>\n");

  // The legend.
  text.append(
      "<section id=\"legend\"><h2>Legend</h2>\n<ul>\n"
      "<li><i class=\"k k0\"></i>encrypted (the privacy bit of the flags: "
      "WEP or WPA)</li>\n<li><i class=\"k k1\"></i>open</li>\n"
      "<li><i class=\"k k2\"></i>ad-hoc (station to station)</li>\n"
      "<li>dot size on the map: SNR up to 9, 10 to 19, 20 to 29, 30 and "
      "more</li>\n"
      "<li><i class=\"i-wgreen\"></i>a padlock on the signal icon: "
      "encrypted</li>\n"
      "<li><i class=\"i-green\"></i>SNR 20 and more "
      "<i class=\"i-ltgreen\"></i>15 to 19 <i class=\"i-yellow\"></i>10 to "
      "14 <i class=\"i-orange\"></i>5 to 9 (6 to 9 encrypted) "
      "<i class=\"i-red\"></i>up to 4 (up to 5 encrypted)</li>\n"
      "<li><i class=\"t-ap\"></i>access point <i class=\"t-p2p\"></i>"
      "ad-hoc network</li>\n</ul>\n</section>\n");

  // The table: the script's view, and the first rows without scripts.
  text.append(
      "<section id=\"networks\"><h2>Networks</h2>\n"
      "<div class=\"controls\" id=\"controls\" hidden>\n"
      "<input type=\"search\" id=\"filter\" placeholder=\"Filter: SSID, MAC "
      "or maker\" aria-label=\"Filter by SSID, MAC or maker\">\n"
      "<span class=\"kinds\" role=\"group\" aria-label=\"Kind\">"
      "<button type=\"button\" data-kind=\"-1\" aria-pressed=\"true\">All"
      "</button><button type=\"button\" data-kind=\"0\" aria-pressed=\"false\">"
      "Encrypted</button><button type=\"button\" data-kind=\"1\" "
      "aria-pressed=\"false\">Open</button><button type=\"button\" "
      "data-kind=\"2\" aria-pressed=\"false\">Ad-hoc</button></span>\n"
      "<output id=\"shown\"></output>\n</div>\n"
      "<div class=\"tablebox\" id=\"tablebox\">\n<table id=\"table\" hidden>\n"
      "<colgroup><col class=\"c-kind\"><col class=\"c-ssid\"><col "
      "class=\"c-mac\"><col class=\"c-maker\"><col class=\"c-snr\"><col "
      "class=\"c-ch\"><col class=\"c-seen\"><col class=\"c-deg\"><col "
      "class=\"c-deg\"><col class=\"c-page\"><col class=\"c-sec\">"
      "</colgroup>\n<thead><tr>");
  static constexpr const char* kColumns[] = {
      "Kind",       "SSID",     "MAC",       "Maker", "SNR",     "Channels",
      "First seen", "Latitude", "Longitude", "Page",  "Security"};
  for (std::size_t i = 0; i < std::size(kColumns); ++i) {
    text.append("<th scope=\"col\" data-column=\"");
    appendInteger(text, static_cast<std::int64_t>(i));
    text.append("\">").append(kColumns[i]).append("</th>");
  }
  text.append(
      "</tr></thead>\n<tbody id=\"rows\"></tbody>\n</table>\n<noscript>");
  text.append("<table>\n<thead><tr>");
  for (const char* column : kColumns) {
    text.append("<th scope=\"col\">").append(column).append("</th>");
  }
  text.append("</tr></thead>\n<tbody>\n");
  page_.append(text);
  text.clear();
  if (Status status = copyIn(noScript_); !status.isOk()) return status;
  text.append("</tbody>\n</table>\n");
  if (counts.networks > kNoScriptRows) {
    text.append("<p class=\"note\">The first ");
    appendInteger(text, kNoScriptRows);
    text.append(" of ");
    appendInteger(text, counts.networks);
    text.append(" networks; the pages list them all.</p>\n");
  }
  text.append("</noscript>\n</div>\n</section>\n</main>\n");

  // The data, then the script that shows it.
  text.append("<script type=\"application/json\" id=\"data\">{\"program\":\"");
  appendJsonText(text, setup_.program);
  text.append("\",\"firstPage\":\"");
  appendJsonText(text, setup_.firstPage);
  text.append("\",\"pageBefore\":\"");
  appendJsonText(text, setup_.pageBefore);
  text.append("\",\"pageAfter\":\"");
  appendJsonText(text, setup_.pageAfter);
  text.append("\",\"map\":");
  if (counts.withPosition > 0) {
    text.append("{\"cos\":");
    appendNumber(text, cosine);
    text.append(",\"left\":");
    appendNumber(text, left);
    text.append(",\"top\":");
    appendNumber(text, top);
    text.append(",\"scale\":");
    appendNumber(text, scale);
    text.append("}");
  } else {
    text.append("null");
  }
  text.append(",\"makers\":[");
  for (std::size_t i = 0; i < counts.makerNames.size(); ++i) {
    if (i > 0) text.push_back(',');
    text.push_back('"');
    appendJsonText(text, *counts.makerNames[i]);
    text.push_back('"');
    if (text.size() > BufferedFile::kFlushSize) {
      page_.append(text);
      text.clear();
      if (Status status = page_.flushIfFull(); !status.isOk()) return status;
    }
  }
  text.append("],\"rows\":[\n");
  page_.append(text);
  text.clear();
  if (Status status = copyIn(rows_); !status.isOk()) return status;
  page_.append("]}</script>\n<script>");
  page_.append(kOverviewScript);
  page_.append("</script>\n</body>\n</html>\n");
  return Status::ok();
}

}  // namespace quorvel
