#include "platform/buffered_file.h"

#include <gtest/gtest.h>

#include <string>

#include "maps/xml_text.h"
#include "memory_file_system.h"

namespace quorvel {
namespace {

using testing::MemoryFileSystem;

std::string repeated(std::string_view text, std::size_t times) {
  std::string result;
  for (std::size_t i = 0; i < times; ++i) result.append(text);
  return result;
}

// Escaped text comes out as from one call, however it is cut, and no
// append to the file or growth of the buffer is much more than a piece
// beyond a full buffer.
TEST(BufferedFileTest, EscapedTextGoesOutInPieces) {
  const std::size_t kMostAppend =
      BufferedFile::kFlushSize + BufferedFile::kPieceSize;
  static const struct {
    const char* name;
    std::string text;
  } kCases[] = {
      {"empty", ""},
      {"short", "a<b>&c"},
      {"a megabyte of quotes", std::string(1 << 20, '"')},
      // One, two, three and four bytes, so every cut meets every place in
      // a sequence.
      {"utf-8 sequences across the cuts",
       repeated("a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E", 60000)},
      {"bytes that continue no sequence", std::string(100000, '\x80')},
      {"leads without their sequences", repeated("\xE2\x82x\xF0", 50000)},
  };
  for (const auto& c : kCases) {
    MemoryFileSystem files;
    BufferedFile file;
    ASSERT_TRUE(file.create(files, "out.xml").isOk());
    file.append("<x>");
    file.appendEscaped(c.text, kXmlTextGrowth, writeXmlText);
    file.append("</x>");
    EXPECT_LE(file.capacity(), BufferedFile::kReleaseSize) << c.name;
    ASSERT_TRUE(file.close().isOk()) << c.name;

    std::string expected = "<x>";
    appendXmlText(expected, c.text);
    expected += "</x>";
    EXPECT_TRUE(expected == files.content("out.xml")) << c.name;
    for (std::size_t size : files.appendSizes("out.xml")) {
      EXPECT_LE(size, kMostAppend) << c.name;
    }
  }
}

TEST(BufferedFileTest, AGrownBufferIsReleasedOnceWritten) {
  MemoryFileSystem files;
  BufferedFile file;
  ASSERT_TRUE(file.create(files, "out.txt").isOk());
  const std::string big(3 << 20, 'x');
  file.append(big);
  EXPECT_GE(file.capacity(), big.size());
  ASSERT_TRUE(file.flushIfFull().isOk());
  EXPECT_LE(file.capacity(), BufferedFile::kReleaseSize);
  file.append("end");
  ASSERT_TRUE(file.close().isOk());
  EXPECT_TRUE(big + "end" == files.content("out.txt"));
}

// A buffer that never held text has no memory at all: moving it or
// appending nothing to it must not hand a null pointer to a copy.
TEST(BufferedFileTest, EmptyTextsMoveAndAppend) {
  MemoryFileSystem files;
  BufferedFile empty, file;
  ASSERT_TRUE(file.create(files, "out.txt").isOk());
  empty.moveBufferTo(file);
  file.moveBufferTo(empty);
  file.append(std::string_view());
  file.appendEscaped(std::string_view(), kXmlTextGrowth, writeXmlText);
  ASSERT_TRUE(file.close().isOk());
  EXPECT_EQ("", files.content("out.txt"));
}

// A write that fails inside a long text is kept until the writer asks.
TEST(BufferedFileTest, AFailedWriteInsideATextSticks) {
  MemoryFileSystem files;
  files.failWritesAfter("out.xml", 1000);
  BufferedFile file;
  ASSERT_TRUE(file.create(files, "out.xml").isOk());
  file.appendEscaped(std::string(1 << 20, '&'), kXmlTextGrowth, writeXmlText);
  const Status failure = file.flushIfFull();
  EXPECT_FALSE(failure.isOk());
  EXPECT_EQ("out.xml", failure.path());
  file.append("more");
  EXPECT_EQ(failure.toString(), file.close().toString());
  EXPECT_EQ(1000u, files.content("out.xml").size());
}

}  // namespace
}  // namespace quorvel
