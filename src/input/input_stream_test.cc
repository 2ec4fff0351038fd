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

}  // namespace
}  // namespace quorvel
