#include "csv/network_csv.h"

#include <charconv>
#include <utility>

#include "input/utf8.h"
#include "maps/map_point.h"

namespace quorvel {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::size_t kKeptRowRoom = std::size_t{64} << 10;

bool needsQuotes(char c) {
  return c == '"' || c == ',' || c == '\r' || c == '\n';
}

bool startsFormula(char c) {
  return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
}

// `text` as UTF-8, read as appendCsvText says.
void appendUtf8(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == 0) {
      out.append(kReplacement);
      ++i;
      continue;
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    char32_t ignored;
    if (std::size_t length = utf8SequenceAt(text, i, ignored); length > 0) {
      out.append(text.substr(i, length));
      i += length;
      continue;
    }
    if (char32_t mapped = windows1252Character(c); mapped != 0) {
      char bytes[4];
      out.append(bytes, putUtf8(mapped, bytes));
    } else {
      out.append(kReplacement);
    }
    ++i;
  }
}

void appendNumber(std::string& out, std::int64_t value) {
  char text[24];
  out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

void appendFlags(std::string& out, std::uint32_t flags) {
  char text[8];
  char* end = std::to_chars(text, text + sizeof text, flags, 16).ptr;
  for (auto digits = end - text; digits < 4; ++digits) out.push_back('0');
  out.append(text, end);
}

}  // namespace

void appendCsvText(std::string& out, std::string_view text) {
  const std::size_t start = out.size();
  if (!text.empty() && startsFormula(text.front())) out.push_back('\'');
  appendUtf8(out, text);
  bool quoted = false;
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

NetworkCsvWriter::NetworkCsvWriter(FileSystem& files, std::string path)
    : files_(files), path_(std::move(path)) {}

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
                             std::string_view currentDate) {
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
  appendCsvText(row, ssidOf(record));
  row.push_back(',');
  appendCsvText(row, maker);
  row.push_back(',');
  appendCsvText(row, record.networkType);
  row.append((record.flags & kPrivacyFlag) != 0 ? ",yes," : ",no,");
  appendIsoTime(row, currentDate, record.firstSeen);
  row.push_back(',');
  if (std::optional<Position> position = positionOf(record)) {
    appendDegrees(row, position->latitude);
    row.push_back(',');
    appendDegrees(row, position->longitude);
  } else {
    row.push_back(',');
  }
  row.push_back(',');
  appendNumber(row, record.snr);
  row.push_back(',');
  appendFlags(row, static_cast<std::uint32_t>(record.flags));
  row.push_back(',');
  row.append(channelList(record.channelBits, " "));
  row.append(kLineEnd);
  file_.append(row);
  // The room a row of huge texts took is not kept for the rest of the run.
  if (row.capacity() > kKeptRowRoom) std::string().swap(row);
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
