/*
 * Writes the survey table as CSV. appendCsvText turns one text into a field: a NUL becomes U+FFFD
 * through the ASCII table, a formula-starting first character gets an apostrophe, and the field is
 * quoted when its written bytes need it. NetworkCsvWriter goes from new to begun to finished,
 * builds each row in a reused buffer and appends it to a buffered file that flushes when full;
 * settle keeps a failed status, and each call returns it from then on.
 */
#include "csv/network_csv.h"

#include <charconv>
#include <utility>

#include "input/ascii_escapes.h"
#include "maps/map_point.h"

namespace quorvel {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::string_view kLineEnd = "\r\n";
// Capacity above 64 KiB is released after a row rather than kept in row_.
constexpr std::size_t kKeptRowRoom = std::size_t{64} << 10;

bool needsQuotes(char c) {
  return c == '"' || c == ',' || c == '\r' || c == '\n';
}

// A carriage return is both here and in needsQuotes, so a field starting with one gets the
// apostrophe and then quotes.
bool startsFormula(char c) {
  return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
}

// `text` as UTF-8, read as appendCsvText says: each byte the same, but a
// NUL (which a spreadsheet cuts the field at) as U+FFFD.
constexpr AsciiTable makeAsciiTable() {
  AsciiTable table{};
  table[0] = asciiOutput(kReplacement);
  return table;
}
constexpr AsciiTable kAscii = makeAsciiTable();
// The most bytes of UTF-8 one byte of text becomes.
constexpr std::size_t kUtf8Growth = 3;

// Grows out by three bytes per input byte (4 bytes reserve 12), writes in place and trims back to
// the end writeLenientText returns.
void appendUtf8(std::string& out, std::string_view text) {
  const std::size_t size = out.size();
  out.resize(size + kUtf8Growth * text.size());
  char* end = writeLenientText(out.data() + size, text, kAscii, kReplacement,
                               [](char32_t) { return std::string_view(); });
  out.resize(static_cast<std::size_t>(end - out.data()));
}

void appendNumber(std::string& out, std::int64_t value) {
  // 24 characters hold any int64 in decimal, 20 digits and a sign.
  char text[24];
  out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

void appendFlags(std::string& out, std::uint32_t flags) {
  char text[8];
  char* end = std::to_chars(text, text + sizeof text, flags, 16).ptr;
  // Pads to four digits: 0x11 gives "0011"; 0x12345 keeps all five.
  for (auto digits = end - text; digits < 4; ++digits) out.push_back('0');
  out.append(text, end);
}

}  // namespace

void appendCsvText(std::string& out, std::string_view text) {
  const std::size_t start = out.size();
  // The apostrophe is written before the text, so it ends up inside the quotes when the field is
  // quoted.
  if (!text.empty() && startsFormula(text.front())) out.push_back('\'');
  appendUtf8(out, text);
  bool quoted = false;
  // Scans the bytes as written, from start only, so commas already in out do not quote the field.
  for (std::size_t i = start; i < out.size() && !quoted; ++i) {
    quoted = needsQuotes(out[i]);
  }
  if (!quoted) return;
  std::string field = out.substr(start);
  out.resize(start);
  out.push_back('"');
  for (char c : field) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

NetworkCsvWriter::NetworkCsvWriter(OutputFiles& files, std::string path)
    : files_(files), path_(std::move(path)) {}

// Returns status unchanged; a failure is kept so every later call returns it without writing.
Status NetworkCsvWriter::settle(Status status) {
  if (!status.isOk()) failure_ = status;
  return status;
}

Status NetworkCsvWriter::begin() {
  if (!failure_.isOk()) return failure_;
  if (state_ != State::kNew) {
    return settle(Status::error(path_, "CSV begun twice"));
  }
  state_ = State::kBegun;
  if (Status status = file_.create(files_, path_); !status.isOk()) {
    return settle(status);
  }
  file_.append(kNetworkCsvHeader);
  file_.append(kLineEnd);
  return Status::ok();
}

Status NetworkCsvWriter::add(const AccessPointRecord& record,
                             std::string_view maker,
                             std::string_view /*date*/) {
  if (!failure_.isOk()) return failure_;
  if (state_ != State::kBegun) {
    return settle(Status::error(path_, "CSV row outside begin and finish"));
  }
  std::string& row = row_;
  row.clear();
  mac_.clear();
  appendMac(mac_, record);
  appendCsvText(row, mac_);
  row.push_back(',');
  appendCsvText(row, record.ssidName());
  row.push_back(',');
  appendCsvText(row, maker);
  row.push_back(',');
  appendCsvText(row, record.networkType);
  // The literal carries the commas on both sides of Encrypted.
  row.append((record.flags & kPrivacyFlag) != 0 ? ",yes," : ",no,");
  appendIsoTime(row, record.firstSeenTime);
  row.push_back(',');
  if (const std::optional<Position>& position = record.position) {
    appendDegrees(row, position->latitude);
    row.push_back(',');
    appendDegrees(row, position->longitude);
  } else {
    // One comma here and the one below leave both coordinate columns empty.
    row.push_back(',');
  }
  row.push_back(',');
  appendNumber(row, record.snr);
  row.push_back(',');
  appendFlags(row, static_cast<std::uint32_t>(record.flags));
  row.push_back(',');
  {
    char channels[kChannelListSize];
    row.append(channels, writeChannels(channels, record, " "));
  }
  row.push_back(',');
  row.append(securityName(record.security));
  // Added after the first columns, so readers by name go on working.
  row.push_back(',');
  appendIsoTime(row, record.lastSeenTime);
  row.push_back(',');
  appendNumber(row, record.sightingCount);
  row.push_back(',');
  if (record.rssi) appendNumber(row, *record.rssi);
  row.push_back(',');
  if (record.position) {
    row.append(record.positionEstimated ? "estimated" : "strongest");
  }
  row.append(kLineEnd);
  file_.append(row);
  // The room a row of huge texts took is not kept for the rest of the run.
  if (row.capacity() > kKeptRowRoom) std::string().swap(row);
  // The row counts once appended, before the flush result is known.
  ++rows_;
  return settle(file_.flushIfFull());
}

Status NetworkCsvWriter::finish() {
  if (!failure_.isOk()) return failure_;
  if (state_ != State::kBegun) {
    return settle(Status::error(path_, "CSV finished twice or before begin"));
  }
  state_ = State::kFinished;
  return settle(file_.close());
}

}  // namespace quorvel
