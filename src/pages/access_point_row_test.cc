/*
 * Checks the row writer in five ways. It checks the icon choice over SNR and flags text, and the
 * exact markup of a full row. It checks HTML escaping of every survey field and of the maker. It
 * checks the three forms of the maker cell. It checks that the prefix kept for an unlooked-up
 * maker is the start of a full row.
 */
#include "pages/access_point_row.h"

#include <gtest/gtest.h>

#include <optional>

#include "input/field_reader.h"

namespace quorvel {
namespace {

// SNR and flags start as text and go through decimalValue and hexValue, so the cases also pin how
// odd text lands. By the expected icons, an empty or negative SNR gives red.
TEST(AccessPointRowTest, Icons) {
  static const struct {
    const char* snr;
    const char* flags;
    const char* expected;
  } kSignal[] = {
      {"4", "0011", "wred"},      {"5", "0011", "wred"},
      {"6", "0011", "worange"},   {"9", "0011", "worange"},
      {"10", "0011", "wyellow"},  {"14", "0011", "wyellow"},
      {"15", "0011", "wltgreen"}, {"19", "0011", "wltgreen"},
      {"20", "0011", "wgreen"},   {"-3", "0011", "wred"},
      {"", "0011", "wred"},       {"4", "0001", "red"},
      {"5", "0001", "orange"},    {"6", "0001", "orange"},
      {"9", "0001", "orange"},    {"10", "0001", "yellow"},
      {"14", "0001", "yellow"},   {"15", "0001", "ltgreen"},
      {"19", "0001", "ltgreen"},  {"20", "0001", "green"},
      {"99", "0001", "green"},    {"-3", "0001", "red"},
      {"", "0001", "red"},
  };
  // The boundaries: with the privacy bit, 5 is still red and 6 is orange; without it, 4 is red and
  // 5 is orange. Both sets reach yellow at 10, light green at 15 and green at 20.
  for (const auto& c : kSignal) {
    EXPECT_EQ("<img src=\"" + std::string(c.expected) + ".gif\">",
              signalIcon(decimalValue(c.snr),
                         static_cast<std::int32_t>(hexValue(c.flags))))
        << "snr '" << c.snr << "' flags " << c.flags;
  }

  // The privacy bit, 0x0010 of the flags read as hexadecimal, picks the
  // padlock set; at SNR 5 the two sets differ in colour too.
  static const struct {
    const char* flags;
    bool encrypted;
  } kFlags[] = {
      {"0011", true},        {"0411", true},  {"0431", true},  {"0010", true},
      {"0012", true},        {" 0011", true}, {"11", true},    {"0001", false},
      {"0401", false},       {"0005", false}, {"0x11", false}, {"+11", false},
      {"4294967307", false}, {"", false},     {"0002", false},
  };
  // SNR 5 is used because the sets differ in colour there, and SNR 30 because they differ only in
  // the "w" prefix. Each flags text is therefore checked both ways.
  for (const auto& c : kFlags) {
    // By the expected results, a leading space still yields the bit. A 0x prefix, a plus sign or
    // empty text leave it clear.
    const std::int32_t flags = static_cast<std::int32_t>(hexValue(c.flags));
    EXPECT_EQ(
        c.encrypted ? "<img src=\"wred.gif\">" : "<img src=\"orange.gif\">",
        signalIcon(5, flags))
        << "flags '" << c.flags << "'";
    EXPECT_EQ(
        c.encrypted ? "<img src=\"wgreen.gif\">" : "<img src=\"green.gif\">",
        signalIcon(30, flags))
        << "flags '" << c.flags << "'";
  }

  static const struct {
    const char* type;
    const char* expected;
  } kType[] = {
      {"ad-hoc", "<img src=\"p2p.gif\">"},
      {"BSS", "<img src=\"ap.gif\">"},
      {"bss", ""},
      {"Ad-hoc", ""},
      {"", ""},
  };
  // The type icon depends only on the exact first character "a" or "B".
  for (const auto& c : kType) {
    EXPECT_EQ(c.expected, typeIcon(c.type)) << "'" << c.type << "'";
  }
}

// A record with the privacy bit and SNR 30, so its row opens with the wgreen icon.
AccessPointRecord sampleRecord() {
  AccessPointRecord r;
  r.latHemisphere = "N";
  r.latitude = "40.1234567";
  r.longitude = "W 75.1234567";
  // The trailing space shows that text is written as it is, not trimmed.
  r.ssid = "linksys ";
  r.networkType = "BSS";
  r.macOctets = {"00", "06", "25", "a1", "b2", "c3"};
  r.firstSeen = "14:03:27 (GMT)";
  r.snrText = "30";
  r.flagsText = "0011";
  // The numbers are set directly beside their text forms: the icon reads snr and flags, while the
  // SNR cell shows snrText. 0x11 matches "0011".
  r.snr = 30;
  r.flags = 0x11;
  return r;
}

// Pins every cell in order. "Linksys" appears unchanged since it has no markup characters.
TEST(AccessPointRowTest, WholeRow) {
  BufferedFile page;
  writeAccessPointRow(page, sampleRecord(), "2004-06-05", "Linksys");
  EXPECT_EQ(
      "  <tr>\n"
      "    <td><div align=\"center\"><img src=\"wgreen.gif\"></div></td>\n"
      "    <td><div align=\"center\">00:06:25:a1:b2:c3</div></td>\n"
      "    <td><div align=\"center\">linksys </div></td>\n"
      "    <td><div align=\"center\">Linksys</div></td>\n"
      "    <td><div align=\"center\"><img src=\"ap.gif\"></div></td>\n"
      "    <td><div align=\"center\">14:03:27 (GMT)</div></td>\n"
      "    <td><div align=\"center\">2004-06-05</div></td>\n"
      "    <td><div align=\"center\">N 40.1234567</div></td>\n"
      "    <td><div align=\"center\">W 75.1234567</div></td>\n"
      "    <td><div align=\"center\">30</div></td>\n"
      "  </tr>\n",
      page.buffered());
}

// Nothing a radio broadcasts, nor a maker's name, can add markup to a page.
TEST(AccessPointRowTest, SurveyTextIsEscaped) {
  // Each escaped field gets a markup character, so every such cell is checked.
  AccessPointRecord r = sampleRecord();
  r.ssid = "<script>alert('hi')</script> & \"more\" ";
  // Empty octets still get their colons: five of them lie between "<b>" and "'".
  r.macOctets = {"<b>", "", "", "", "", "'"};
  r.latHemisphere = "<";
  r.latitude = ">";
  r.longitude = "&";
  r.firstSeen = "\"";
  r.snrText = "<img>";
  BufferedFile page;
  writeAccessPointRow(page, r, "<date>", "AT&T <i>\"x\"</i>");
  // Each search is bracketed by '>' and '<' so that it matches a cell's whole content.
  const std::string text(page.buffered());
  EXPECT_NE(std::string::npos,
            text.find(">&lt;script&gt;alert(&#39;hi&#39;)&lt;/script&gt; "
                      "&amp; &quot;more&quot; <"));
  EXPECT_NE(std::string::npos, text.find(">&lt;b&gt;:::::&#39;<"));
  EXPECT_NE(std::string::npos,
            text.find(">AT&amp;T &lt;i&gt;&quot;x&quot;&lt;/i&gt;<"));
  EXPECT_NE(std::string::npos, text.find(">&lt;date&gt;<"));
  // Hemisphere "<" and latitude ">" share one cell, giving "&lt; &gt;".
  EXPECT_NE(std::string::npos, text.find(">&lt; &gt;<"));
  EXPECT_NE(std::string::npos, text.find(">&amp;<"));
  EXPECT_NE(std::string::npos, text.find(">&quot;<"));
  EXPECT_NE(std::string::npos, text.find(">&lt;img&gt;<"));
  // The row's own markup never contains "<script", so any match would come from survey text.
  EXPECT_EQ(std::string::npos, text.find("<script"));
}

TEST(AccessPointRowTest, MakerCell) {
  static const struct {
    const char* name;
    std::optional<std::string_view> maker;
    const char* cell;
  } kCases[] = {
      {"a maker the table names", "Linksys", "Linksys"},
      {"a maker the table does not know", "", " "},
      {"a run without a table", std::nullopt, ""},
  };
  // Each search takes the maker cell together with the start of the type-icon cell after it, so
  // the cell's content is pinned exactly, including an empty one.
  for (const auto& c : kCases) {
    BufferedFile page;
    writeAccessPointRow(page, sampleRecord(), "d", c.maker);
    const std::string cell = "<td><div align=\"center\">" +
                             std::string(c.cell) + "</div></td>\n" +
                             "    <td><div align=\"center\"><img src=\"ap";
    EXPECT_NE(std::string::npos, page.buffered().find(cell)) << c.name;
  }
}

// The prefix must be a byte-for-byte start of a full row. It must end just after the SSID cell,
// with the maker cell opened.
TEST(AccessPointRowTest, RowUpToTheMakerCell) {
  BufferedFile upToMaker;
  writeRowUpToMaker(upToMaker, sampleRecord());
  BufferedFile row;
  writeAccessPointRow(row, sampleRecord(), "d", "Maker");
  const std::string text(upToMaker.buffered());
  const std::string whole(row.buffered());
  EXPECT_EQ(text, whole.substr(0, text.size()));
  const std::string tail =
      "<td><div align=\"center\">linksys </div></td>\n"
      "    <td><div align=\"center\">";
  // ASSERT stops the test before the size difference below could wrap around and substr be given a
  // position past the text.
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(tail, text.substr(text.size() - tail.size()));
}

}  // namespace
}  // namespace quorvel
