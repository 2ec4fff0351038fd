#include "input/summary_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "input/field_reader.h"
#include "summary_text.h"
#include "survey_fixture.h"

namespace quorvel {
namespace {

// One data line as the survey tool writes it; `ssid` and `flags` vary.
std::string dataLine(const std::string& ssid = "linksys",
                     const std::string& flags = "0011",
                     const std::string& mac = "00:06:25:a1:b2:c3") {
  testing::SummaryLine line;
  line.ssid = ssid;
  line.flags = flags;
  line.mac = mac;
  return testing::summaryDataLine(line);
}

const std::string kHeaders = testing::summaryHeaderLines() +
                             testing::summaryDateLine("2004-06-05") + "\n";

std::string hex(std::int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(value));
  return text;
}

std::string described(const AccessPointRecord& r, const std::string& date) {
  std::string mac;
  for (std::size_t i = 0; i < r.macOctets.size(); ++i) {
    if (i > 0) mac += ':';
    mac += r.macOctets[i];
  }
  return r.latHemisphere + "|" + r.latitude + "|" + r.longitude + "|" + r.ssid +
         "|" + r.networkType + "|" + mac + "|" + r.firstSeen + "|" + r.snrText +
         "|" + r.flagsText + "|" + std::to_string(r.snr) + "|" + hex(r.flags) +
         "|" + date;
}

// The whole page pass: "H" for each header line, the record for each data
// line.
std::vector<std::string> pagePass(const std::string& text) {
  InputStream stream = InputStream::fromText(text);
  std::vector<std::string> steps;
  std::string date;
  AccessPointRecord record;
  for (int guard = 0; guard < 1000; ++guard) {
    LineKind kind = readNextLine(stream, date, record);
    if (kind == LineKind::kEnd) return steps;
    steps.push_back(kind == LineKind::kHeader ? "H" : described(record, date));
  }
  ADD_FAILURE() << "page pass does not end";
  return steps;
}

using testing::withCrlf;

std::int64_t counted(const std::string& text) {
  InputStream stream = InputStream::fromText(text);
  return countDataLines(stream);
}

const std::string kRecord =
    "N|40.1234567|W 75.1234567|linksys |BSS|00:06:25:a1:b2:c3|14:03:27 "
    "(GMT)|30|0011|30|11|2004-06-05";

TEST(SummaryReaderTest, WellFormedSurvey) {
  std::string text = kHeaders + dataLine() + "\n" + dataLine() + "\n" +
                     dataLine();  // the last line has no line break
  EXPECT_EQ(3, counted(text));
  std::vector<std::string> expected = {"H",     "H",     "H",    "H",
                                       kRecord, kRecord, kRecord};
  EXPECT_EQ(expected, pagePass(text));
}

TEST(SummaryReaderTest, SameRecordsFromCrlfText) {
  std::string text = kHeaders + dataLine() + "\n" + dataLine() + "\n";
  std::string crlf = withCrlf(text);
  EXPECT_EQ(pagePass(text), pagePass(crlf));
  EXPECT_EQ(2, counted(crlf));
}

TEST(SummaryReaderTest, FieldsOfUnusualLines) {
  static const struct {
    const char* name;
    std::string line;
    std::string expected;
  } kCases[] = {
      {"two-word ssid", dataLine("home network"),
       "N|40.1234567|W 75.1234567|home network |BSS|00:06:25:a1:b2:c3|"
       "14:03:27 (GMT)|30|0011|30|11|2004-06-05"},
      {"hidden network", dataLine(""),
       "N|40.1234567|W 75.1234567| |BSS|00:06:25:a1:b2:c3|14:03:27 "
       "(GMT)|30|0011|30|11|2004-06-05"},
      {"flags 0001", dataLine("x", "0001"),
       "N|40.1234567|W 75.1234567|x |BSS|00:06:25:a1:b2:c3|14:03:27 "
       "(GMT)|30|0001|30|1|2004-06-05"},
      {"flags 0411 read as hexadecimal", dataLine("x", "0411"),
       "N|40.1234567|W 75.1234567|x |BSS|00:06:25:a1:b2:c3|14:03:27 "
       "(GMT)|30|0411|30|411|2004-06-05"},
      {"flags 0x11 read up to the x", dataLine("x", "0x11"),
       "N|40.1234567|W 75.1234567|x |BSS|00:06:25:a1:b2:c3|14:03:27 "
       "(GMT)|30|0x11|30|0|2004-06-05"},
      {"line beginning with a space", std::string(1, ' ').append(dataLine()),
       "|N 40.1234567|W 75.1234567|linksys |BSS|00:06:25:a1:b2:c3|14:03:27 "
       "(GMT)|30|0011|30|11|2004-06-05"},
  };
  for (const auto& c : kCases) {
    std::vector<std::string> steps = pagePass(kHeaders + c.line + "\n");
    ASSERT_EQ(5u, steps.size()) << c.name;
    EXPECT_EQ(c.expected, steps[4]) << c.name;
  }
}

// A data line whose third column is `column` as it stands.
std::string lineWithSsidColumn(const std::string& column) {
  return "N 40.1234567\tW 75.1234567\t" + column +
         "\tBSS\t( 00:06:25:a1:b2:c3 )\t14:03:27 (GMT)\t[ 30 80 50 ]\t# (  )\t"
         "0011\t00000040\t100\t110\t6";
}

TEST(SummaryReaderTest, SsidRunsToTheLastParenthesisOfItsColumn) {
  static const struct {
    const char* name;
    std::string column;
    std::string ssid;
  } kCases[] = {
      {"plain", "( linksys )", "linksys "},
      {"hidden", "(  )", " "},
      {"parenthesised word", "( Guest (5G) )", "Guest (5G) "},
      {"several", "( a) b) c )", "a) b) c "},
      {"last one directly after the first", "( a))", "a)"},
      {"text after the last one is dropped", "( a) (b) )x", "a) (b) "},
      {"one only: cut there as before", "( a) b", "a"},
      {"a ) after a line feed is not looked at", "( a) b\nc)", "a"},
      {"read past a tab, then on to the last", "( a\tb) c)", "a\tb) c"},
      {"read past a line feed, then on to the last", "( a\nb) c)", "a\nb) c"},
  };
  for (const auto& c : kCases) {
    std::vector<std::string> steps =
        pagePass(kHeaders + lineWithSsidColumn(c.column) + "\n");
    ASSERT_EQ(5u, steps.size()) << c.name;
    EXPECT_EQ("N|40.1234567|W 75.1234567|" + c.ssid +
                  "|BSS|00:06:25:a1:b2:c3|14:03:27 (GMT)|30|0011|30|11|"
                  "2004-06-05",
              steps[4])
        << c.name;
  }
}

TEST(SummaryReaderTest, SsidLookAheadMeetsTheEndOfTheFile) {
  static const struct {
    const char* text;
    const char* ssid;
  } kCases[] = {
      {"N 1\tW 2\t( a) b) c", "a) b"}, {"N 1\tW 2\t( a) b", "a"},
      {"N 1\tW 2\t( a)", "a"},         {"N 1\tW 2\t( a))", "a)"},
      {"N 1\tW 2\t( a b", "a b"},
  };
  for (const auto& c : kCases) {
    InputStream stream = InputStream::fromText(c.text);
    std::string date;
    AccessPointRecord record;
    ASSERT_EQ(LineKind::kData, readNextLine(stream, date, record)) << c.text;
    EXPECT_EQ(c.ssid, record.ssid) << c.text;
    EXPECT_EQ("", record.networkType) << c.text;
    EXPECT_TRUE(stream.atEnd()) << c.text;
    EXPECT_EQ(LineKind::kEnd, readNextLine(stream, date, record)) << c.text;
  }
}

// The stream hands out 64 KiB chunks; a padding header puts the chunk edge
// on every character of the lines in turn, and the records must not change.
TEST(SummaryReaderTest, SsidLookAheadAcrossChunkEdges) {
  const std::size_t kChunk = 64 * 1024;
  const std::string kBodies[] = {
      lineWithSsidColumn("( a) (b) c )") + "\n",
      lineWithSsidColumn("( a) b") + "\n" + dataLine() + "\n",
      "N 1\tW 2\t( a) b)\n" + dataLine() + "\n",
      "N 1\tW 2\t( x\tb) c) d)",
  };
  for (const std::string& lfBody : kBodies) {
    for (bool crlf : {false, true}) {
      const std::string body = crlf ? withCrlf(lfBody) : lfBody;
      const std::string lineEnd = crlf ? "\r\n" : "\n";
      std::vector<std::string> expected = pagePass(body);
      expected.insert(expected.begin(), "H");
      for (std::size_t k = 0; k <= body.size(); ++k) {
        const std::string pad =
            "# $Pad " + std::string(kChunk - k - 7 - lineEnd.size(), 'x') +
            lineEnd;
        ASSERT_EQ(kChunk, pad.size() + k);
        EXPECT_EQ(expected, pagePass(pad + body))
            << "edge " << k << " into '" << body << "'";
      }
    }
  }
}

// The channel mask is the first column after the flags; the rest of the
// line is consumed with it, so the next line is read as before.
TEST(SummaryReaderTest, ChannelBits) {
  const std::string head =
      "N 40.1234567\tW 75.1234567\t( x )\tBSS\t( 00:06:25:a1:b2:c3 )\t"
      "14:03:27 (GMT)\t[ 30 80 50 ]\t# (  )\t0011\t";
  static const struct {
    const char* name;
    std::string tail;
    std::string expected;
  } kCases[] = {
      {"all columns", "00000842\t100\t110\t6", "00000842"},
      {"mask is the last column", "00000040", "00000040"},
      {"empty mask", "\t100", ""},
      {"nothing after the flags", "", ""},
  };
  for (const auto& c : kCases) {
    for (const std::string& text :
         {kHeaders + head + c.tail + "\n" + dataLine() + "\n",
          testing::withCrlf(kHeaders + head + c.tail + "\n" + dataLine() +
                            "\n")}) {
      InputStream stream = InputStream::fromText(text);
      std::string date;
      AccessPointRecord record;
      while (readNextLine(stream, date, record) == LineKind::kHeader) {
      }
      EXPECT_EQ(c.expected, record.channelBits) << c.name;
      ASSERT_EQ(LineKind::kData, readNextLine(stream, date, record)) << c.name;
      EXPECT_EQ(kRecord, described(record, date)) << c.name;
      EXPECT_EQ("00000040", record.channelBits) << c.name;
      EXPECT_EQ(LineKind::kEnd, readNextLine(stream, date, record)) << c.name;
    }
  }
}

TEST(SummaryReaderTest, DateHeaders) {
  std::string text = dataLine() + "\n" + "# $DateGMT: 2004-06-05\n" +
                     dataLine() + "\n" + "# $Dx y z\n" + dataLine() + "\n" +
                     "# D no date\n" + "#  $D\n" + dataLine() + "\n" +
                     "# $DateGMT: 2004-06-06\n" + dataLine() + "\n";
  std::vector<std::string> dates;
  for (const std::string& step : pagePass(text)) {
    dates.push_back(step == "H" ? "H" : step.substr(step.rfind('|') + 1));
  }
  // Only the second character of the second word marks a date header; a
  // one-character or empty second word never does.
  std::vector<std::string> expected = {
      "", "H", "2004-06-05", "H", "y z", "H", "H", "y z", "H", "2004-06-06"};
  EXPECT_EQ(expected, dates);
}

TEST(SummaryReaderTest, EndOfTheFileYieldsWhatWasCounted) {
  static const struct {
    const char* name;
    std::string tail;
  } kCases[] = {
      {"line break", "\n"},
      {"empty lines", "\n\n\n"},
      {"header lines", "\n# $Creator: x\n# end"},
      {"word without a space", "\nword"},
  };
  for (const auto& c : kCases) {
    std::string text = kHeaders + dataLine() + "\n" + dataLine() + c.tail;
    std::vector<std::string> steps = pagePass(text);
    std::int64_t records = std::count_if(steps.begin(), steps.end(),
                                         [](auto& s) { return s != "H"; });
    std::int64_t expected = c.tail == std::string("\nword") ? 3 : 2;
    EXPECT_EQ(expected, counted(text)) << c.name;
    EXPECT_EQ(2, records) << c.name;
  }
}

// A header line whose first word has no space after it runs on into the
// next line: that line's first word ends the header's first word, its
// second word is the header's second word, and the rest of it is dropped.
TEST(SummaryReaderTest, HeaderWithoutSpaceSwallowsTheNextLine) {
  std::string text = "#\n" + dataLine() + "\n" + dataLine() + "\n";
  EXPECT_EQ(2, counted(text));
  std::vector<std::string> steps = pagePass(text);
  ASSERT_EQ(2u, steps.size());
  EXPECT_EQ("H", steps[0]);
  EXPECT_EQ('N', steps[1][0]);

  // A header directly after it is handled as if it stood alone.
  std::string dated = "#\n# $DateGMT: 2004-06-09\n" + dataLine() + "\n";
  steps = pagePass(dated);
  ASSERT_EQ(2u, steps.size());
  EXPECT_EQ("2004-06-09", steps[1].substr(steps[1].rfind('|') + 1));
}

// An empty line before a header makes the header the start of a data line.
TEST(SummaryReaderTest, EmptyLineBeforeHeaderStartsADataLine) {
  std::string text =
      dataLine() + "\n\n# $DateGMT: 2004-06-07\n" + dataLine() + "\n";
  EXPECT_EQ(2, counted(text));
  std::vector<std::string> steps = pagePass(text);
  ASSERT_EQ(2u, steps.size());
  EXPECT_EQ("\n#|", steps[1].substr(0, 3));
  EXPECT_EQ("", steps[1].substr(steps[1].rfind('|') + 1))
      << "a date header in that place sets no date";

  // At the end of a file such a header yields one record more than counted.
  std::string tail = dataLine() + "\n\n# $Creator: x\n";
  EXPECT_EQ(1, counted(tail));
  EXPECT_EQ(2u, pagePass(tail).size());
}

// The count is the number of content lines a search with "#" comments
// finds, wherever the stream's chunks happen to end.
TEST(SummaryReaderTest, CountIsTheNumberOfContentLines) {
  const std::string boundary(64 * 1024 - 1, 'x');
  const std::string kTexts[] = {
      "",
      "\n",
      "a",
      "a\n",
      "\n\na\n\n",
      "#\n#a\n",
      "# a\nb\n#c",
      " \n\t\n",
      "a\r\nb\r\n#c\r\n\r\n",
      "\r\n\r",
      "\rx",
      boundary + "\n#y\nz",
      boundary + "\r\n#\n",
      "x" + boundary + "\nq",
      boundary + "\n\n\n",
  };
  for (const std::string& text : kTexts) {
    InputStream reference = InputStream::fromText(text);
    std::int64_t expected = 0;
    std::string line;
    while (!reference.atEnd() && readContentLine(reference, '#', line)) {
      ++expected;
    }
    EXPECT_EQ(expected, counted(text)) << "'" << text.substr(0, 20) << "'";
  }
}

// Text that would have a reader hold more than a line's limit ends the
// pass as a read error: no partial record is handed on, and a long survey
// of ordinary lines is read whole.
TEST(SummaryReaderTest, OverlongTextIsAReadError) {
  const std::size_t kOver = 2 * InputStream::kLineLimit;
  const auto repeated = [&](const std::string& line) {
    std::string text;
    while (text.size() < kOver) text += line;
    return text;
  };
  const struct {
    const char* name;
    std::string text;
    std::int64_t records;  // handed on before the error
    const char* reason;    // empty: no error
  } kCases[] = {
      {"a long survey", repeated(dataLine() + "\n"),
       static_cast<std::int64_t>((kOver + dataLine().size()) /
                                 (dataLine().size() + 1)),
       ""},
      {"a first word without end", repeated("abc\n"), 0,
       "record longer than 1 MiB"},
      {"columns running over many lines",
       dataLine() + "\nN 1\t" + repeated("abc\n"), 1,
       "record longer than 1 MiB"},
      {"ssid look-ahead over a long line",
       dataLine() + "\nN 1\tW 2\t( a)" + std::string(kOver, 'b'), 1,
       "line longer than 1 MiB"},
      {"a long header line", "# " + std::string(kOver, 'h'), 0,
       "line longer than 1 MiB"},
  };
  for (const auto& c : kCases) {
    InputStream stream = InputStream::fromText(c.text);
    std::string date;
    AccessPointRecord record;
    std::int64_t records = 0;
    LineKind kind;
    while ((kind = readNextLine(stream, date, record)) != LineKind::kEnd) {
      if (kind == LineKind::kData) ++records;
    }
    EXPECT_EQ(c.records, records) << c.name;
    EXPECT_EQ(c.reason, stream.status().reason()) << c.name;
  }
}

TEST(SummaryReaderTest, BrokenInputStillEnds) {
  static const char* const kInputs[] = {
      "",       "#",      "# ",  "\n\n\n", "N",      "N ",
      "N 1\t2", "\t\t\t", "(((", "# $D",   "#\n#\n", " \n \n",
  };
  for (const char* input : kInputs) {
    pagePass(input);  // fails inside when the pass does not end
    counted(input);
  }
}

}  // namespace
}  // namespace quorvel
