#include "input/input_stream.h"

#include <gtest/gtest.h>

#include "input/field_reader.h"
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
  };
  testing::ScopedTempDir dir;
  for (const auto& c : kCases) {
    std::string text = std::string(c.padding, 'a') + c.tail;
    std::string expected = std::string(c.padding, 'a') + c.expectedTail;
    InputStream memory = InputStream::fromText(text);
    EXPECT_EQ(expected, readAll(memory)) << c.name;
    EXPECT_TRUE(memory.atEnd()) << c.name;

    testing::writeFile(dir.file("f"), text);
    InputStream file = InputStream::openFile(dir.file("f"));
    ASSERT_TRUE(file.opened()) << c.name;
    EXPECT_EQ(expected, readAll(file)) << c.name;
  }
}

TEST(InputStreamTest, DirectoryCannotBeOpened) {
  testing::ScopedTempDir dir;
  InputStream stream = InputStream::openFile(dir.path());
  EXPECT_FALSE(stream.opened());
  EXPECT_TRUE(stream.failed());
}

}  // namespace
}  // namespace quorvel
