/*
 * Reads delimited fields and content lines from an InputStream and turns field text into numbers
 * and MAC addresses. Every field read runs readFieldImpl, which appends buffered text up to the
 * delimiter, refilling as needed, and marks a failure on the stream when a read finds nothing.
 * parseMacAddress and macFromOctets write their result only on success.
 */
#include "input/field_reader.h"

#include <charconv>
#include <cstring>

#include "input/text.h"

namespace quorvel {
namespace {

// The one field loop behind readField and skipField; `out` may be null.
void readFieldImpl(InputStream& stream, char delimiter, std::string* out) {
  if (out != nullptr) out->clear();
  // Reading at the end or after a failure yields an empty field and marks a failure.
  if (stream.atEnd() || stream.failed()) {
    stream.markFailure();
    return;
  }
  bool tookSomething = false;
  for (;;) {
    std::string_view chunk = stream.buffered();
    if (chunk.empty()) {
      if (!stream.refill()) break;
      continue;
    }
    const void* hit = std::memchr(chunk.data(), delimiter, chunk.size());
    std::size_t length =
        hit == nullptr ? chunk.size()
                       : static_cast<std::size_t>(
                             static_cast<const char*>(hit) - chunk.data());
    if (out != nullptr) out->append(chunk.data(), length);
    if (hit != nullptr) {
      stream.consume(length + 1);
      return;
    }
    stream.consume(length);
    tookSomething = true;
  }
  // A last field without a delimiter is kept as read; only a read that found no text at all fails.
  if (!tookSomething) stream.markFailure();
}

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

}  // namespace

std::string readField(InputStream& stream, char delimiter) {
  std::string result;
  readFieldImpl(stream, delimiter, &result);
  return result;
}

void readFieldInto(InputStream& stream, char delimiter, std::string& out) {
  readFieldImpl(stream, delimiter, &out);
}

void skipField(InputStream& stream, char delimiter) {
  readFieldImpl(stream, delimiter, nullptr);
}

bool readContentLine(InputStream& stream, char commentChar, std::string& line) {
  std::string candidate;
  for (;;) {
    readFieldImpl(stream, '\n', &candidate);
    // Empty lines and lines beginning with commentChar are skipped.
    if (!candidate.empty() && candidate.front() != commentChar) {
      line.swap(candidate);
      return true;
    }
    // Only an empty read can mean the end; a comment line that ends at the
    // end of the file is followed by an empty read that does.
    if (candidate.empty() && (stream.atEnd() || stream.failed())) return false;
  }
}

std::int32_t decimalValue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && isSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Digits build up modulo 2^32 and the sign is applied the same way, so "-5" gives 4294967291,
  // cast back to -5. Reading stops at the first non-digit: "12ab" gives 12, and no digits give 0.
  std::uint32_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10u + static_cast<std::uint32_t>(text[i] - '0');
  }
  if (negative) value = 0u - value;
  return static_cast<std::int32_t>(value);
}

std::uint32_t hexValue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && isSpace(text[i])) ++i;
  std::uint32_t value = 0;
  // Reading stops at the first character hexDigit rejects; past eight digits the earlier ones are
  // shifted out of the 32 bits.
  for (int digit; i < text.size() && (digit = hexDigit(text[i])) >= 0; ++i) {
    value = (value << 4) | static_cast<std::uint32_t>(digit);
  }
  return value;
}

namespace {

bool addOctet(char high, char low, std::uint64_t* mac) {
  const int h = hexDigit(high);
  const int l = hexDigit(low);
  if (h < 0 || l < 0) return false;
  *mac = *mac << 8 | static_cast<std::uint64_t>(h << 4 | l);
  return true;
}

}  // namespace

std::string_view trimSpaces(std::string_view text) {
  // Only spaces and tabs are trimmed here, unlike the isSpace trimming in parseMacAddress.
  return trimmed(text, " \t");
}

bool parseDecimal(std::string_view text, double* value) {
  text = trimSpaces(text);
  // from_chars takes no leading '+', so it is dropped here.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  // from_chars would take "inf", "nan" and exponents; a number here is
  // digits.
  if (text.empty()) return false;
  for (char c : text) {
    if ((c < '0' || c > '9') && c != '-' && c != '.') return false;
  }
  const char* end = text.data() + text.size();
  const auto [at, error] =
      std::from_chars(text.data(), end, *value, std::chars_format::fixed);
  // The whole text must be the number, so "1-2" fails even though from_chars reads the 1.
  return error == std::errc() && at == end;
}

bool parseMacAddress(std::string_view text, std::uint64_t* mac) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  if (text.size() != 17) return false;
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < 17; i += 3) {
    if (!addOctet(text[i], text[i + 1], &value)) return false;
    // Each separator may be ':' or '-' independently of the others; the last octet has no
    // separator after it.
    if (i + 2 < 17 && text[i + 2] != ':' && text[i + 2] != '-') return false;
  }
  *mac = value;
  return true;
}

bool macFromOctets(const std::string* octets, std::uint64_t* mac) {
  std::uint64_t value = 0;
  for (int i = 0; i < 6; ++i) {
    if (octets[i].size() != 2 ||
        !addOctet(octets[i][0], octets[i][1], &value)) {
      return false;
    }
  }
  *mac = value;
  return true;
}

}  // namespace quorvel
