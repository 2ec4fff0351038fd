/*
 * Checks the text primitives of field_reader.h against in-memory streams: the marks readField and
 * skipField leave at delimiters and at the end of the file, how an unopened file reads, which
 * lines readContentLine passes over, and how decimalValue and hexValue turn texts into numbers.
 * The table tests run each case's reads in order on one stream, so marks set by an earlier read
 * carry into the later ones.
 */
#include "input/field_reader.h"

#include <gtest/gtest.h>

#include <vector>

#include "memory_file_system.h"

namespace quorvel {
namespace {

// "text" followed by the marks the stream bears after the read.
std::string described(const std::string& text, const InputStream& stream) {
  // The quotes keep an empty read visible beside the marks, so "''" and "'' end fail" tell a read
  // of an empty field from a read of nothing.
  std::string result = "'" + text + "'";
  if (stream.atEnd()) result += " end";
  if (stream.failed()) result += " fail";
  return result;
}

// For "a/b/" the third read meets the end before taking any character or delimiter, so it sets
// both marks; for "a/b" the read of 'b' takes a character before the end and sets only the end
// mark.
TEST(ReadFieldTest, DelimitersAndTheEndOfTheFile) {
  static const struct {
    const char* name;
    const char* input;
    char delimiter;
    std::vector<std::string> reads;
  } kCases[] = {
      {"delimiter as last character",
       "a/b/",
       '/',
       {"'a'", "'b'", "'' end fail", "'' end fail"}},
      {"field up to the last character", "a/b", '/', {"'a'", "'b' end"}},
      {"empty field between delimiters",
       "a//b",
       '/',
       {"'a'", "''", "'b' end", "'' end fail"}},
      {"line feed is ordinary for other delimiters",
       "\nx 1",
       ' ',
       {"'\nx'", "'1' end"}},
      {"empty file", "", '\n', {"'' end fail", "'' end fail"}},
      {"delimiter only", "\n", '\n', {"''", "'' end fail"}},
      {"crlf becomes lf", "a\r\nb\r\n", '\n', {"'a'", "'b'", "'' end fail"}},
      {"lone carriage return is kept", "a\rb\r", '\n', {"'a\rb\r' end"}},
      {"carriage return before carriage return and lf",
       "a\r\r\nb",
       '\n',
       {"'a\r'", "'b' end"}},
  };
  for (const auto& c : kCases) {
    InputStream stream = InputStream::fromText(c.input);
    for (std::size_t i = 0; i < c.reads.size(); ++i) {
      std::string text = readField(stream, c.delimiter);
      EXPECT_EQ(c.reads[i], described(text, stream))
          << c.name << ", read " << i + 1;
    }
  }
}

// The first skip consumes "ab/" and leaves no mark; the second finds nothing at all, so it sets
// both marks.
TEST(ReadFieldTest, SkipFieldSetsTheSameMarks) {
  InputStream stream = InputStream::fromText("ab/");
  skipField(stream, '/');
  EXPECT_EQ("''", described("", stream));
  skipField(stream, '/');
  EXPECT_EQ("'' end fail", described("", stream));
}

// open() sets only the failure mark on a file it cannot open, so the read shows "fail" without
// "end".
TEST(ReadFieldTest, FileThatCannotBeOpenedReadsAsEmpty) {
  testing::MemoryFileSystem files;
  InputStream stream = InputStream::open(files, "no/such/file");
  EXPECT_FALSE(stream.opened());
  EXPECT_EQ("'' fail", described(readField(stream, '\n'), stream));
  std::string line = "kept";
  EXPECT_FALSE(readContentLine(stream, '/', line));
  EXPECT_EQ("kept", line);
}

TEST(ReadContentLineTest, PassesOverEmptyAndCommentLines) {
  static const struct {
    const char* name;
    const char* input;
    char comment;
    std::vector<std::string> lines;  // then "none"
  } kCases[] = {
      {"comment, empty line, value", "//note\n\nvalue", '/', {"value"}},
      {"letter and line feed", "x\n", '/', {"x"}},
      {"space then comment char is content", " /x\n   \n", '/', {" /x", "   "}},
      {"comment at the very end", "a\n/b", '/', {"a"}},
      {"hash comments", "# h\nN 1\n#x\n\nS 2", '#', {"N 1", "S 2"}},
      {"crlf lines", "/c\r\n\r\na\r\nb\r\n", '/', {"a", "b"}},
      {"nothing but comments", "/a\n/b\n\n", '/', {}},
  };
  for (const auto& c : kCases) {
    InputStream stream = InputStream::fromText(c.input);
    std::string line;
    for (const std::string& expected : c.lines) {
      ASSERT_TRUE(readContentLine(stream, c.comment, line)) << c.name;
      EXPECT_EQ(expected, line) << c.name;
    }
    // before is the last line found, or empty when the case expects none; the failing search must
    // leave it as it was.
    std::string before = line;
    EXPECT_FALSE(readContentLine(stream, c.comment, line)) << c.name;
    EXPECT_EQ(before, line) << c.name << ": a failed search keeps the text";
  }
}

// The line feed ends the read before the end of the file is reached, so no read has yet looked
// past the text.
TEST(ReadContentLineTest, LetterAndLineFeedLeavesNoEndMark) {
  InputStream stream = InputStream::fromText("x\n");
  std::string line;
  ASSERT_TRUE(readContentLine(stream, '/', line));
  EXPECT_FALSE(stream.atEnd());
}

// The wrapping cases follow from arithmetic modulo 2^32: 99999999999 - 23 * 4294967296 =
// 1215752191, 4294967296 wraps to 0, and 2147483648 lands on the lowest int32.
TEST(DecimalValueTest, ReadsLikeTheFormatSays) {
  static const struct {
    const char* text;
    std::int32_t value;
  } kCases[] = {
      {"25", 25},
      {"0011", 11},
      {"  \t\n-7", -7},
      {"+4", 4},
      {"20 dB", 20},
      {"abc", 0},
      {"", 0},
      {"0x1F", 0},
      {"- 3", 0},
      {"2147483647", 2147483647},
      {"2147483648", -2147483647 - 1},
      {"99999999999", 1215752191},  // wraps around in 32 bits
      {"4294967296", 0},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.value, decimalValue(c.text)) << "'" << c.text << "'";
  }
}

// Each text is read as hexadecimal and only its low 32 bits are kept: "4294967307" is
// 0x4294967307, of which 0x94967307 remains, and "123456789abc" keeps 0x56789abc.
TEST(HexValueTest, ReadsTheFlagsColumn) {
  static const struct {
    const char* text;
    std::uint32_t value;
  } kCases[] = {
      {"0011", 0x11},
      {"0411", 0x411},
      {"0431", 0x431},
      {"0010", 0x10},
      {"11", 0x11},
      {" \t\n0011", 0x11},
      {"aBcD", 0xabcd},
      {"ffffffff", 0xffffffffu},
      {"12g4", 0x12},
      {"0011 x", 0x11},
      {"", 0},
      {"  ", 0},
      {"xyz", 0},
      {"+11", 0},
      {"-11", 0},
      {"0x11", 0},
      {"- 3", 0},
      {"4294967307", 0x94967307u},  // the low 32 bits, never clamped
      {"123456789abc", 0x56789abcu},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.value, hexValue(c.text)) << "'" << c.text << "'";
  }
}

}  // namespace
}  // namespace quorvel
