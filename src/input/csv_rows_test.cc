/*
 * Checks CsvRows against texts held in a MemoryFileSystem: splitting rows and fields, quoting,
 * line numbers, starting at a given line and stopping at a failed read. rowsOf flattens every row
 * a reader yields into one string, so each case compares a single expected text.
 */
#include "input/csv_rows.h"

#include <gtest/gtest.h>

#include <string>

#include "memory_file_system.h"

namespace quorvel {
namespace {

// Every row as "LINE:field|field|...", a row cut short inside quotes marked
// "(cut)", one row a line.
std::string rowsOf(CsvRows& rows) {
  std::string out;
  while (rows.next()) {
    out += std::to_string(rows.line()) + ":";
    for (std::size_t i = 0; i < rows.count(); ++i) {
      // A field past the kept ones prints as empty, so "a,b,c,d" with two kept gives "a|b||".
      out += (i > 0 ? "|" : "") + std::string(rows.field(i));
    }
    if (rows.unterminated()) out += "(cut)";
    out += "\n";
  }
  return out;
}

TEST(CsvRowsTest, SplitsRowsAndFields) {
  static const struct {
    const char* name;
    std::string text;
    std::size_t kept;
    std::string rows;
  } kCases[] = {
      {"plain rows, the last without a line break", "a,b,c\n1,,3", 3,
       "1:a|b|c\n2:1||3\n"},
      {"empty fields at both ends", ",x,\n", 3, "1:|x|\n"},
      {"a quoted comma and a doubled quote", "\"a,b\",\"say \"\"hi\"\"\"\n", 2,
       "1:a,b|say \"hi\"\n"},
      {"a line break inside quotes moves the next row's line",
       "\"two\nlines\",x\ny\n", 2, "1:two\nlines|x\n3:y\n"},
      {"characters after a closing quote are kept", "\"ab\"cd,e\n", 2,
       "1:abcd|e\n"},
      {"a quote inside an unquoted field is a character", "a\"b\"c,d\n", 2,
       "1:a\"b\"c|d\n"},
      {"empty lines are no rows but count as lines", "\n\na\n\nb\n\n", 1,
       "3:a\n5:b\n"},
      {"a quoted empty field on a line of its own is a row", "\"\"\n", 1,
       "1:\n"},
      {"a text that ends inside quotes", "a\n\"open,\nstill", 2,
       "1:a\n2:open,\nstill(cut)\n"},
      {"CR LF line ends are single line feeds", "a,b\r\nc\r\n", 2,
       "1:a|b\n2:c\n"},
      {"fields past the kept ones are counted, read as empty",
       "a,b,c,d\n\"a\",b,c,d\n", 2, "1:a|b||\n2:a|b||\n"},
  };
  for (const auto& c : kCases) {
    // Whole rows in one buffer (the copy-free path), and reads of 3 bytes,
    // so rows run across reads.
    for (std::size_t chunk : {std::size_t{0}, std::size_t{3}}) {
      testing::MemoryFileSystem files;
      files.addFile("rows.csv", c.text);
      if (chunk > 0) files.setReadChunk(chunk);
      InputStream stream = InputStream::open(files, "rows.csv");
      CsvRows rows(stream, c.kept);
      // Both chunk settings must give the same rows, so the copy-free path and the
      // character-by-character path agree on every case.
      EXPECT_EQ(rowsOf(rows), c.rows) << c.name << ", chunk " << chunk;
      // Even the text cut inside quotes ends without a stream failure; the cut shows only through
      // unterminated().
      EXPECT_TRUE(stream.status().isOk()) << c.name;
    }
  }
}

TEST(CsvRowsTest, StartsAtTheLineItIsGiven) {
  InputStream stream = InputStream::fromText("h1,h2\nx\ny\n");
  CsvRows header(stream, 2);
  ASSERT_TRUE(header.next());
  EXPECT_EQ(header.nextLine(), 2);
  // A second reader on the same stream goes on where the first stopped, numbering from the line it
  // is given.
  CsvRows rows(stream, 1, header.nextLine());
  EXPECT_EQ(rowsOf(rows), "2:x\n3:y\n");
}

// The rows end at a failed read, which the stream's status tells apart
// from the end of the text.
TEST(CsvRowsTest, AFailedReadEndsTheRowsAsAFailure) {
  testing::MemoryFileSystem files;
  files.addFile("rows.csv", "a,b\nc,d\ne,f\n");
  files.failReadsAfter("rows.csv", 6);
  files.setReadChunk(2);
  InputStream stream = InputStream::open(files, "rows.csv");
  CsvRows rows(stream, 2);
  // Only the first row's text is compared; what the failed read leaves of the rest is not pinned
  // down.
  EXPECT_EQ(rowsOf(rows).substr(0, 6), "1:a|b\n");
  // Once the stream has failed, a further call still returns false.
  EXPECT_FALSE(rows.next());
  EXPECT_EQ(stream.status().toString(), "rows.csv: Input/output error");
}

}  // namespace
}  // namespace quorvel
