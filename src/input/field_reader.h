// The text primitives every reader is built from.  Their rules at a
// delimiter and at the end of a file decide what each reader sees:
//  - readField reads up to a delimiter; a read that meets the end of the
//    file sets the end mark, and a read that takes nothing at all (no
//    character and no delimiter) sets the failure mark;
//  - readContentLine reads whole lines, passing over empty lines and lines
//    that begin with the comment character;
//  - decimalValue and hexValue are the rules by which texts become numbers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "input/input_stream.h"

namespace quorvel {

// Reads characters up to `delimiter`, which is consumed but not kept.  A
// line feed is an ordinary character for every other delimiter.  On a
// stream that bears either mark nothing is read and the result is empty.
std::string readField(InputStream& stream, char delimiter);

// As readField, into `out` (emptied first), reusing its storage.
void readFieldInto(InputStream& stream, char delimiter, std::string& out);

// As readField, dropping what is read; the marks are set alike.
void skipField(InputStream& stream, char delimiter);

// Reads the next line that is neither empty nor begins with `commentChar`
// into `line`.  Returns false when the file has no further content line;
// `line` then keeps what it held before the call.
bool readContentLine(InputStream& stream, char commentChar, std::string& line);

// Optional leading white space, an optional sign, then decimal digits up to
// the first non-digit; no digits give 0.  Digits beyond the 32-bit range
// wrap around in two's complement.
std::int32_t decimalValue(std::string_view text);

// Optional leading white space (as for decimalValue), then hexadecimal
// digits 0-9, a-f, A-F up to the first other character; no sign and no
// "0x" prefix are taken, so "+11" and "0x11" give 0, as do no digits.
// Digits beyond 32 bits shift out: the value is the low 32 bits.
std::uint32_t hexValue(std::string_view text);

// `text` without the spaces and tabs around it.
std::string_view trimSpaces(std::string_view text);

// A signed decimal number of digits and at most one point ("-122.5",
// "+7", "47."); spaces around allowed, no exponent, no "inf" or "nan".
bool parseDecimal(std::string_view text, double* value);

// Six octets of two hexadecimal digits each, either case, separated by ":"
// or "-" ("00:06:25:A1:B2:C3"), spaces around allowed; the first octet is
// the highest of the value.  False for anything else.
bool parseMacAddress(std::string_view text, std::uint64_t* mac);

// As parseMacAddress, from octet texts that are already apart.
bool macFromOctets(const std::string* octets, std::uint64_t* mac);

}  // namespace quorvel
