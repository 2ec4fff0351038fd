#include "input/input_stream.h"

#include <gtest/gtest.h>

#include "input/field_reader.h"
#include "memory_file_system.h"
#include "test_util.h"

namespace quorvel {
namespace {

std::string readAll(InputStream& stream) {
  std::string all;
  for (;;) {
    std::string_view chunk = stream.buffered();
    all.append(chunk);
    stream.consume(chunk.size());
    if (!stream.refill()) return all;
  }
}

// Line ends are translated the same way wherever the chunks of the source
// happen to be cut, and a file reads exactly like the same text in memory.
TEST(InputStreamTest, CarriageReturnsAcrossChunkBoundaries) {
  const std::size_t chunk = 64 * 1024;
  static const struct {
    const char* name;
    std::size_t padding;  // 'a's before the tail
    const char* tail;
    const char* expectedTail;
  } kCases[] = {
      {"crlf split over two chunks", chunk - 1, "\r\nb", "\nb"},
      {"lone cr at a chunk's end", chunk - 1, "\rb", "\rb"},
      {"cr as the file's last byte", chunk - 1, "\r", "\r"},
      {"two crs split, then lf", chunk - 1, "\r\r\n", "\r\n"},
      {"crlf inside a chunk", 10, "\r\n\r\n", "\n\n"},
      {"lone crs around crlfs inside a chunk", 10, "x\r\r\ny\r\n\rz\r",
       "x\r\ny\n\rz\r"},
  };
  testing::ScopedTempDir dir;
  SystemFileSystem disk;
  for (const auto& c : kCases) {
    std::string text = std::string(c.padding, 'a') + c.tail;
    std::string expected = std::string(c.padding, 'a') + c.expectedTail;
    InputStream memory = InputStream::fromText(text);
    EXPECT_EQ(expected, readAll(memory)) << c.name;
    EXPECT_TRUE(memory.atEnd()) << c.name;

    testing::writeFile(dir.file("f"), text);
    InputStream file = InputStream::open(disk, dir.file("f"));
    ASSERT_TRUE(file.opened()) << c.name;
    EXPECT_EQ(expected, readAll(file)) << c.name;
  }
}

TEST(InputStreamTest, DirectoryCannotBeOpened) {
  testing::ScopedTempDir dir;
  SystemFileSystem disk;
  InputStream stream = InputStream::open(disk, dir.path());
  EXPECT_FALSE(stream.opened());
  EXPECT_TRUE(stream.failed());
  EXPECT_EQ(dir.path() + ": Is a directory", stream.status().toString());
}

// A read that fails part way ends the stream, and its status says so: the
// readers stop as at the end, and the caller can tell the two apart.
TEST(InputStreamTest, ReadFailureIsNotTheEnd) {
  testing::MemoryFileSystem files;
  files.addFile("f", "line one\nline two\n");
  files.setReadChunk(4);
  files.failReadsAfter("f", 8);
  InputStream stream = InputStream::open(files, "f");
  ASSERT_TRUE(stream.opened());
  EXPECT_EQ("line one", readField(stream, '\n'));
  EXPECT_TRUE(stream.atEnd());
  EXPECT_EQ("f: Input/output error", stream.status().toString());

  InputStream whole = InputStream::open(files, "missing");
  EXPECT_EQ("missing: No such file or directory", whole.status().toString());
  EXPECT_TRUE(whole.status().isNotFound());
}

// Bytes written as hex pairs, "FF FE 61 00".
std::string bytes(std::string_view hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 3) {
    out.push_back(static_cast<char>(
        std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return out;
}

// Bytes as hex pairs, so a failure shows which bytes differ.
std::string hex(std::string_view text) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (!out.empty()) out.push_back(' ');
    out.push_back(kDigits[c >> 4]);
    out.push_back(kDigits[c & 15]);
  }
  return out;
}

// The byte order marks, read from memory and from a file that hands out
// its bytes one, two, three or five at a time or in whole chunks, so a
// mark or a character split over reads reads the same.
TEST(InputStreamTest, ByteOrderMarks) {
  static const struct {
    const char* name;
    const char* stored;
    const char* text;
  } kCases[] = {
      {"no mark", "61 0D 0A 62", "61 0A 62"},
      {"utf-8 mark dropped", "EF BB BF 61 0D 0A 62", "61 0A 62"},
      {"utf-8 mark alone", "EF BB BF", ""},
      {"second utf-8 mark stays", "EF BB BF EF BB BF 61", "EF BB BF 61"},
      {"utf-8 mark not at the start stays", "61 EF BB BF", "61 EF BB BF"},
      {"part of a utf-8 mark stays", "EF BB 61", "EF BB 61"},
      {"utf-8 mark bytes swapped", "BB EF BF 61", "BB EF BF 61"},
      {"utf-16le", "FF FE 61 00 0D 00 0A 00 62 00", "61 0A 62"},
      {"utf-16be", "FE FF 00 61 00 0D 00 0A 00 62", "61 0A 62"},
      {"utf-16le beyond ascii", "FF FE E9 00 AC 20 3D D8 00 DE",
       "C3 A9 E2 82 AC F0 9F 98 80"},
      {"utf-16be beyond ascii", "FE FF 00 E9 20 AC D8 3D DE 00",
       "C3 A9 E2 82 AC F0 9F 98 80"},
      {"lone high surrogate, then an odd byte", "FF FE 61 00 00 D8 62",
       "61 EF BF BD EF BF BD"},
      {"lone low surrogate", "FF FE 00 DC 61 00", "EF BF BD 61"},
      {"high surrogate before a pair", "FF FE 3D D8 3D D8 00 DE",
       "EF BF BD F0 9F 98 80"},
      {"high surrogate at the end", "FF FE 61 00 3D D8", "61 EF BF BD"},
      {"second utf-16 mark stays as U+FEFF", "FF FE FF FE 61 00",
       "EF BB BF 61"},
      {"utf-16 mark alone", "FF FE", ""},
      {"utf-16 mark and an odd byte", "FF FE 61", "EF BF BD"},
      {"utf-16 nul and a lone carriage return", "FF FE 00 00 0D 00 61 00",
       "00 0D 61"},
      {"one byte of a mark", "FF", "FF"},
  };
  testing::MemoryFileSystem files;
  for (const auto& c : kCases) {
    InputStream memory = InputStream::fromText(bytes(c.stored));
    EXPECT_EQ(c.text, hex(readAll(memory))) << c.name;
    EXPECT_TRUE(memory.status().isOk()) << c.name;
    for (std::size_t chunk : {1, 2, 3, 5, 64 * 1024}) {
      files.addFile("f", bytes(c.stored));
      files.setReadChunk(chunk);
      InputStream file = InputStream::open(files, "f");
      EXPECT_EQ(c.text, hex(readAll(file))) << c.name << ", reads of " << chunk;
    }
  }
}

// UTF-16 is decoded a chunk at a time: a character, a surrogate pair or a
// CR LF pair on every edge between two chunks reads as inside one.
TEST(InputStreamTest, Utf16AcrossChunkEdges) {
  static const struct {
    const char* name;
    std::u16string tail;
    std::string text;
  } kCases[] = {
      {"surrogate pair", u"\U0001F600b",
       "\xF0\x9F\x98\x80"
       "b"},
      {"crlf", u"\r\nb", "\nb"},
      {"lone cr", u"\rb", "\rb"},
      {"two crs, then lf", u"\r\r\nb", "\r\nb"},
      {"e acute", u"\u00E9b",
       "\xC3\xA9"
       "b"},
  };
  for (const auto& c : kCases) {
    for (bool bigEndian : {false, true}) {
      // The edges of the 32 KiB reads and of the 64 KiB text chunks fall
      // somewhere in these paddings.
      for (std::size_t padding : {16380, 16381, 16382, 16383, 16384, 16385,
                                  32764, 32765, 32766, 32767, 32768}) {
        std::u16string units = std::u16string(padding, u'a') + c.tail;
        std::string stored = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (char16_t unit : units) {
          const char high = static_cast<char>(unit >> 8);
          const char low = static_cast<char>(unit & 0xFF);
          stored.push_back(bigEndian ? high : low);
          stored.push_back(bigEndian ? low : high);
        }
        InputStream stream = InputStream::fromText(stored);
        const std::string all = readAll(stream);
        ASSERT_EQ(padding + c.text.size(), all.size())
            << c.name << ", padding " << padding;
        EXPECT_EQ(std::string(padding, 'a') + c.text, all)
            << c.name << ", padding " << padding;
      }
    }
  }
}

// The native-log check sees the bytes as stored, before any mark is
// handled, and reading the text afterwards misses nothing.
TEST(InputStreamTest, StoredStartBeforeTheMark) {
  static const struct {
    const char* name;
    const char* stored;
    const char* start;
    const char* text;
  } kCases[] = {
      {"plain", "4E 65 74 53 01 02", "4E 65 74 53", "4E 65 74 53 01 02"},
      {"utf-8 mark", "EF BB BF 4E 65 74 53", "EF BB BF 4E", "4E 65 74 53"},
      {"utf-16 mark", "FF FE 4E 00 65 00", "FF FE 4E 00", "4E 65"},
      {"short file", "61 62", "61 62", "61 62"},
      {"empty file", "", "", ""},
  };
  testing::MemoryFileSystem files;
  for (const auto& c : kCases) {
    for (std::size_t chunk : {1, 3, 64 * 1024}) {
      files.addFile("f", bytes(c.stored));
      files.setReadChunk(chunk);
      InputStream stream = InputStream::open(files, "f");
      EXPECT_EQ(c.start, hex(stream.storedStart())) << c.name;
      EXPECT_EQ(c.start, hex(stream.storedStart())) << c.name;
      EXPECT_EQ(c.text, hex(readAll(stream))) << c.name;
      EXPECT_EQ(c.start, hex(stream.storedStart())) << c.name;
    }
  }
}

// No line handed to the readers is longer than the limit: a longer one
// ends the stream as a failed read does, with its own reason.  The limit
// counts characters as read, so a UTF-16 line of characters that take two
// bytes in UTF-8 reaches it at half as many.
TEST(InputStreamTest, LineLimit) {
  const std::size_t kLimit = InputStream::kLineLimit;
  const auto utf16 = [](std::size_t count) {
    std::string text = "\xFF\xFE";
    for (std::size_t i = 0; i < count; ++i) text += std::string("\xE9\0", 2);
    return text;
  };
  std::string shortLines;
  for (int i = 0; i < 300000; ++i) shortLines += "0123456789\n";
  const struct {
    const char* name;
    std::string text;
    bool refused;
  } kCases[] = {
      {"line of the limit", std::string(kLimit, 'x') + "\nab", false},
      {"last line of the limit", "ab\n" + std::string(kLimit, 'x'), false},
      {"line of the limit with cr lf", std::string(kLimit, 'x') + "\r\n",
       false},
      {"many short lines", shortLines, false},
      {"utf-16 line of the limit", utf16(kLimit / 2), false},
      {"one character more", std::string(kLimit + 1, 'x') + "\nab", true},
      {"one more at the end", "ab\n" + std::string(kLimit + 1, 'x'), true},
      {"a lone cr counts", std::string(kLimit, 'x') + "\r", true},
      {"after shorter lines",
       std::string(100000, '\n') + std::string(kLimit + 1, 'x'), true},
      {"utf-16 line of one character more", utf16(kLimit / 2 + 1), true},
  };
  for (const auto& c : kCases) {
    InputStream stream = InputStream::fromText(c.text);
    const std::string all = readAll(stream);
    EXPECT_TRUE(stream.atEnd()) << c.name;
    if (c.refused) {
      EXPECT_EQ("line longer than 1 MiB", stream.status().reason()) << c.name;
      EXPECT_EQ(std::string::npos, all.find(std::string(kLimit + 1, 'x')))
          << c.name;
    } else {
      EXPECT_TRUE(stream.status().isOk())
          << c.name << ": " << stream.status().toString();
      EXPECT_FALSE(all.empty()) << c.name;
    }
  }
}

// A record, which may run on over many short lines, is bounded as a line
// is once the reader says where it begins.
TEST(InputStreamTest, RecordLimit) {
  std::string lines;
  while (lines.size() <= 2 * InputStream::kLineLimit) lines += "abc\n";
  static const struct {
    const char* name;
    bool eachLineARecord;
    bool refused;
  } kCases[] = {
      {"each line a record", true, false},
      {"one record over all lines", false, true},
  };
  for (const auto& c : kCases) {
    InputStream stream = InputStream::fromText(lines);
    stream.beginRecord();
    std::size_t lineCount = 0;
    while (!stream.atEnd()) {
      std::string line = readField(stream, '\n');
      if (c.eachLineARecord) stream.beginRecord();
      if (!line.empty()) ++lineCount;
    }
    if (c.refused) {
      EXPECT_EQ("record longer than 1 MiB", stream.status().reason()) << c.name;
      EXPECT_LT(lineCount, lines.size() / 4) << c.name;
    } else {
      EXPECT_TRUE(stream.status().isOk()) << c.name;
      EXPECT_EQ(lines.size() / 4, lineCount) << c.name;
    }
  }
}

}  // namespace
}  // namespace quorvel
