#include "overview/overview_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "input/utf8.h"
#include "memory_file_system.h"
#include "survey_fixture.h"
#include "test_util.h"

namespace quorvel::testing {
namespace {

// One record for the writer, with what the run hands over beside it.
struct Row {
  AccessPointRecord record;
  std::string maker;
  std::string date = "2004-06-05";
  std::int64_t page = 1;
  bool created = true;
  // What an input told beyond the privacy bit of the flags.
  std::optional<Security> security;
};

Row row(std::string_view ssid, std::int32_t flags = 0x0011,
        std::string_view type = "BSS", std::string_view lat = "N 40.1",
        std::string_view lon = "W 75.1") {
  Row r;
  r.record = recordWith(lat, lon, std::string(ssid) + " ", type, flags);
  r.record.macOctets = {"00", "06", "25", "a1", "b2", "c3"};
  r.record.firstSeen = "14:03:27 (GMT)";
  r.record.snrText = "30";
  r.record.snr = 30;
  r.record.channelBits = "00000040";
  return r;
}

OverviewSetup setup(std::string title = "Title") {
  return {std::move(title), {"survey.txt"}, "Quorvel 1.0",
          "out.htm",        "out_",         ".htm"};
}

// The record of `r` as the summary reader gives it: its values read from
// its texts and its date.
AccessPointRecord read(const Row& r) {
  AccessPointRecord record = r.record;
  record.date = r.date;
  parseSummaryValues(record);
  if (r.security) record.security = *r.security;
  return record;
}

// Writes `rows` into "o.html" and returns the page, or the failure.
std::string overviewOf(const std::vector<Row>& rows,
                       OverviewSetup s = setup()) {
  MemoryFileSystem files;
  OverviewWriter writer(files, "o.html");
  Status status = writer.begin(std::move(s));
  for (const Row& r : rows) {
    if (!status.isOk()) break;
    status = writer.add({read(r), r.maker, r.date, r.page, r.created});
  }
  if (status.isOk()) status = writer.finish();
  if (!status.isOk()) return "failed: " + status.toString();
  EXPECT_EQ(std::vector<std::string>{"o.html"}, files.names());
  return files.content("o.html");
}

// The script's rows as the page packs them: each field of each row, none
// where the row has none, and the texts that stand for fields.
struct Table {
  std::vector<std::array<std::optional<std::int64_t>, 14>> rows;
  std::string ssids, channels, securities, texts;  // as the page writes them
};
Table tableOf(const std::string& page) {
  const std::size_t start = page.find("\"table\":");
  const auto after = [&](const std::string& key, char end) {
    const std::size_t at =
        page.find("\"" + key + "\":", start) + key.size() + 4;
    return page.substr(at, page.find(end, at) - at);
  };
  const auto numbers = [](const std::string& list) {
    std::vector<std::int64_t> values;
    for (std::size_t at = 0; at < list.size();) {
      std::size_t end = list.find(',', at);
      if (end == std::string::npos) end = list.size();
      values.push_back(std::stoll(list.substr(at, end - at)));
      at = end + 1;
    }
    return values;
  };
  const std::vector<std::int64_t> widths = numbers(after("widths", ']'));
  const std::vector<std::int64_t> lows = numbers(after("lows", ']'));
  std::string bytes;
  std::uint32_t bits = 0;
  int held = 0;
  for (char c : after("packed", '"')) {
    const char* digits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const char* at = std::strchr(digits, c);
    if (c == '=' || at == nullptr) break;
    bits = bits << 6 | static_cast<std::uint32_t>(at - digits);
    held += 6;
    if (held >= 8) {
      held -= 8;
      bytes.push_back(static_cast<char>(bits >> held));
    }
  }
  Table table;
  std::size_t at = 0;
  while (at < bytes.size()) {
    auto& row = table.rows.emplace_back();
    for (std::size_t f = 0; f < row.size(); ++f) {
      std::uint64_t value = 0;
      for (std::int64_t b = 0; b < widths[f]; ++b) {
        value |= std::uint64_t{static_cast<unsigned char>(bytes[at++])}
                 << (8 * b);
      }
      if (value != 0) row[f] = static_cast<std::int64_t>(value) - 1 + lows[f];
    }
  }
  table.ssids = after("ssids", ']');
  table.channels = after("channels", ']');
  table.securities = after("securities", ']');
  table.texts = after("texts", ']');
  return table;
}

// The text of the breakdown `id` from its heading to its end.
std::string breakdownOf(const std::string& page, const std::string& id) {
  const std::size_t at = page.find("id=\"by-" + id + "\"");
  if (at == std::string::npos) return "<none>";
  return page.substr(at, page.find("</section>", at) - at);
}

// The totals and breakdowns count what the maps count, by the maps' rules.
TEST(OverviewWriterTest, TotalsAndBreakdowns) {
  std::vector<Row> rows;
  rows.push_back(row("home", 0x0011));
  rows.push_back(row("home", 0x0001));
  rows.push_back(row("", 0x0011));                                 // hidden
  rows.push_back(row("   ", 0x0002, "ad-hoc", "N 0.0", "E 0.0"));  // no fix
  rows.back().date = "2004-13-01";  // no valid date
  rows.push_back(row("five", 0x0001));
  rows.back().record.channelBits = "1000000002";  // channels 1 and 36
  rows.back().date = "2004-06-07";
  rows.push_back(row("none", 0x0001));
  rows.back().record.channelBits = "0";
  // Maker m0 on 17 rows, m1 on 16, ... m16 on 1; the SSIDs likewise.
  for (int maker = 0; maker < 17; ++maker) {
    for (int i = maker; i < 17; ++i) {
      rows.push_back(row("s" + std::to_string(maker), 0x0001));
      rows.back().maker = "m" + std::to_string(maker);
    }
  }
  const std::string page = overviewOf(rows);
  static const struct {
    const char* name;
    std::string expected;
  } kTotals[] = {
      {"networks", "159"},    {"encrypted", "2"},    {"open", "156"},
      {"ad-hoc", "1"},        {"hidden SSIDs", "2"}, {"with a position", "158"},
      {"maker known", "153"},
  };
  for (const auto& c : kTotals) {
    EXPECT_NE(std::string::npos,
              page.find("data-total=\"" + std::string(c.name) + "\">" +
                        c.expected + "</b>"))
        << c.name;
  }
  static const struct {
    const char* id;
    std::vector<std::string> parts;  // in this order
  } kBreakdowns[] = {
      {"kind",
       {"Encrypted</th><td class=\"n\">2<", "Open</th><td class=\"n\">156<",
        "Ad-hoc</th><td class=\"n\">1<"}},
      {"channel",
       {"<th>1</th><td class=\"n\">1<", "<th>6</th><td class=\"n\">157<",
        "<th>36</th><td class=\"n\">1<", "<th>none</th><td class=\"n\">1<"}},
      {"band",
       {"2.4 GHz</th><td class=\"n\">158<", "5 GHz</th><td class=\"n\">1<",
        "unknown</th><td class=\"n\">1<"}},
      {"maker",
       {"<th>m0</th>", "<th>m14</th>", "other makers</th><td class=\"n\">3<",
        "unknown</th><td class=\"n\">6<"}},
      {"day",
       {"2004-06-05</time></th><td class=\"n\">157<",
        "2004-06-07</time></th><td class=\"n\">1<",
        "no date</th><td class=\"n\">1<"}},
      {"ssid",
       {"<th>s0</th><td class=\"n\">17<", "<th>s14</th>",
        "other SSIDs</th><td class=\"n\">9</td><td class=\"bar\"></td>"}},
  };
  for (const auto& c : kBreakdowns) {
    const std::string text = breakdownOf(page, c.id);
    std::size_t at = 0;
    for (const std::string& part : c.parts) {
      const std::size_t found = text.find(part, at);
      EXPECT_NE(std::string::npos, found) << c.id << ": " << part << "\n"
                                          << text;
      if (found != std::string::npos) at = found;
    }
  }
  EXPECT_EQ(std::string::npos, breakdownOf(page, "maker").find("<th>m15</th>"));
  EXPECT_NE(std::string::npos,
            page.find("1 network has no position and is not on the map."));
  EXPECT_NE(std::string::npos, page.find("Surveyed <time>2004-06-05</time> to "
                                         "<time>2004-06-07</time>"));
}

// A channel is the record's channel number (as a summary's LastChannel or a
// WiGLE file gives it, 5 and 6 GHz channels above what the mask holds
// included), else each of the mask's; the band is the frequency's where
// there is one, else the channel's.
TEST(OverviewWriterTest, ChannelsAndBands) {
  static const struct {
    const char* name;
    const char* channelBits;
    const char* channelNumber;
    std::int32_t frequency;
    const char* channel;  // the one entry of its breakdown
    const char* band;
  } kCases[] = {
      {"channel number over the mask", "00000042", "9", 0, "9", "2.4 GHz"},
      {"the mask without a channel number", "00000040", "", 0, "6", "2.4 GHz"},
      {"channel number and frequency", "", "36", 5180, "36", "5 GHz"},
      {"a 6 GHz channel", "", "1", 5955, "1", "6 GHz"},
      {"a channel above the mask's", "", "149", 0, "149", "5 GHz"},
      {"a frequency alone", "", "", 2437, "none", "2.4 GHz"},
      {"neither", "", "", 0, "none", "unknown"},
  };
  for (const auto& c : kCases) {
    Row r = row("net");
    r.record.channelBits = c.channelBits;
    r.record.lastChannel = c.channelNumber;
    r.record.frequency = c.frequency;
    const std::string page = overviewOf({r});
    EXPECT_NE(std::string::npos, breakdownOf(page, "channel")
                                     .find("<th>" + std::string(c.channel) +
                                           "</th><td class=\"n\">1<"))
        << c.name << "\n"
        << breakdownOf(page, "channel");
    EXPECT_NE(std::string::npos,
              breakdownOf(page, "band")
                  .find(std::string(c.band) + "</th><td class=\"n\">1<"))
        << c.name << "\n"
        << breakdownOf(page, "band");
  }
}

// True when `text` is UTF-8 throughout.
bool isUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    char32_t ignored;
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
    } else if (std::size_t length = utf8SequenceAt(text, i, ignored)) {
      i += length;
    } else {
      return false;
    }
  }
  return true;
}

// Hostile text in the SSID, the maker, the time and the title stays text
// in every place it stands: the breakdowns, the rows without scripts, the
// script's data, the head.
TEST(OverviewWriterTest, HostileTextIsData) {
  static const struct {
    const char* name;
    std::string text;
    std::string markup;  // must not stand in the page, or in its data
    bool dataOnly = false;
  } kCases[] = {
      {"an image with a handler", "<img src=x onerror=alert(1)>", "<img"},
      {"the end of the script", "</script><script>alert(1)</script>",
       "<script>alert"},
      {"the end of noscript", "</noscript><b>x</b>", "<b>x"},
      {"a comment", "<!--", "<!--"},
      {"an attribute's end", "\" onmouseover=\"alert(1)", "=\"alert"},
      {"line separator", "a\xE2\x80\xA8z", "\xE2\x80\xA8", true},
      {"control bytes", std::string("a\x01\x1b[31m", 6), "\x1b"},
      {"invalid UTF-8", "caf\xE9\xFF", "\xFF"},
  };
  for (const auto& c : kCases) {
    std::vector<Row> rows = {row(c.text), row(c.text)};
    rows[0].maker = c.text;
    rows[1].record.firstSeen = c.text;
    const std::string page = overviewOf(rows, setup(c.text));
    const std::size_t data = page.find("id=\"data\"");
    ASSERT_NE(std::string::npos, data) << c.name;
    EXPECT_EQ(std::string::npos, page.find(c.markup, c.dataOnly ? data : 0))
        << c.name;
    EXPECT_TRUE(isUtf8(page)) << c.name;
    // The two script elements and their two ends, no more.
    EXPECT_EQ(2u, occurrences(page, "<script")) << c.name;
    EXPECT_EQ(2u, occurrences(page, "</script")) << c.name;
    EXPECT_EQ(1u, occurrences(page, "</noscript")) << c.name;
  }
}

// Each security value has its bar, in the order of the values, and each
// row its value in the table.
TEST(OverviewWriterTest, BySecurity) {
  std::vector<Row> rows;
  for (Security security : {Security::kWpa2, Security::kWpa3, Security::kWpa2,
                            Security::kEncrypted, Security::kOpen}) {
    rows.push_back(row("x"));
    rows.back().security = security;
  }
  const std::string page = overviewOf(rows);
  const std::string text = breakdownOf(page, "security");
  std::size_t at = 0;
  for (const char* part :
       {"<h2>By security</h2>", "<th>Open</th><td class=\"n\">1<",
        "<th>WPA2</th><td class=\"n\">2<", "<th>WPA3</th><td class=\"n\">1<",
        "<th>Encrypted</th><td class=\"n\">1<"}) {
    const std::size_t found = text.find(part, at);
    EXPECT_NE(std::string::npos, found) << part << "\n" << text;
    if (found != std::string::npos) at = found;
  }
  EXPECT_EQ(std::string::npos, text.find("WEP")) << text;
  EXPECT_EQ(1u, occurrences(page, "<td>WPA3</td></tr>"));
  const Table table = tableOf(page);
  ASSERT_EQ(rows.size(), table.rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(static_cast<std::int64_t>(*rows[i].security), table.rows[i][13])
        << "row " << i;
  }
  EXPECT_NE(std::string::npos, table.securities.find("\"WPA2\",\"WPA2/WPA3\""))
      << table.securities;
  EXPECT_NE(std::string::npos, page.find("<th scope=\"col\">Security</th>"));
}

// Without scripts the page holds the first kNoScriptRows rows; the
// script's data holds all, with the page of each.
TEST(OverviewWriterTest, RowsWithAndWithoutScripts) {
  std::vector<Row> rows(OverviewWriter::kNoScriptRows + 2, row("x"));
  rows[1].page = 2;
  rows[2].page = 3;
  rows[2].created = false;
  const std::string page = overviewOf(rows);
  EXPECT_EQ(static_cast<std::size_t>(OverviewWriter::kNoScriptRows),
            occurrences(page, "<tr><td><i class=\"i-wgreen\">"));
  const Table table = tableOf(page);
  ASSERT_EQ(rows.size(), table.rows.size());
  for (const auto& r : table.rows) EXPECT_EQ(0x000625a1b2c3, r[2]);
  EXPECT_NE(std::string::npos, page.find("The first 10000 of 10002 networks"));
  EXPECT_NE(std::string::npos, page.find("<a href=\"out.htm\">1</a>"));
  EXPECT_NE(std::string::npos, page.find("<a href=\"out_2.htm\">2</a>"));
  EXPECT_NE(std::string::npos,
            page.find("<td class=\"n\">3</td><td>Encrypted</td></tr>"));
  EXPECT_EQ(1, table.rows[0][8]);
  EXPECT_EQ(2, table.rows[1][8]);
  EXPECT_EQ(-3, table.rows[2][8]);
  for (const auto& r : table.rows) {
    EXPECT_EQ(static_cast<std::int64_t>(Security::kEncrypted), r[13]);
  }
}

// Each row's fields as numbers, from their least value on in as few bytes
// as they need; the texts no number gives stand apart.
TEST(OverviewWriterTest, RowsAsPackedFields) {
  std::vector<Row> rows = {
      row("home"), row("", 0x0002, "ad-hoc"),
      row("caf\xC3\xA9", 0x0001, "BSS", "S 33.8688", "E 151.2093"),
      row("home", 0x0011, "BSS", "N 0.0", "E 0.0")};
  rows[0].maker = "m0";
  rows[1].record.macOctets = {"00", "06", "25", "A1", "B2", "C3"};
  rows[1].record.snrText = "-5";
  rows[2].record.macOctets = {"zz", "1"};
  rows[2].record.channelBits = "00000802";  // 1 and 11
  rows[3].date = "";  // no date: the time is only its text
  rows[3].page = 40000;
  const Table table = tableOf(overviewOf(rows));
  using V = std::optional<std::int64_t>;
  static const struct {
    const char* name;
    std::array<V, 14> fields;  // kind, SSID, MAC, maker, SNR, seen, lat,
                               // lon, page, channels, last, input, day,
                               // security
  } kCases[] = {
      {"an encrypted network with a maker",
       {0,
        0,
        0x000625a1b2c3,
        0,
        30,
        1086444207,
        401000000,
        -751000000,
        1,
        0,
        {},
        {},
        12574,
        static_cast<std::int64_t>(Security::kEncrypted)}},
      {"hidden, ad-hoc, a MAC in capitals, a negative SNR",
       {2,
        1,
        {},
        {},
        -5,
        1086444207,
        401000000,
        -751000000,
        1,
        0,
        {},
        {},
        12574,
        static_cast<std::int64_t>(Security::kOpen)}},
      {"southern and eastern, a malformed MAC, two channels",
       {1,
        2,
        {},
        {},
        30,
        1086444207,
        -338688000,
        1512093000,
        1,
        1,
        {},
        {},
        12574,
        static_cast<std::int64_t>(Security::kOpen)}},
      {"no position, no date",
       {0,
        0,
        0x000625a1b2c3,
        {},
        30,
        {},
        {},
        {},
        40000,
        0,
        {},
        {},
        {},
        static_cast<std::int64_t>(Security::kEncrypted)}},
  };
  ASSERT_EQ(std::size(kCases), table.rows.size());
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    for (std::size_t f = 0; f < 14; ++f) {
      EXPECT_EQ(kCases[i].fields[f], table.rows[i][f])
          << kCases[i].name << ", field " << f;
    }
  }
  EXPECT_EQ("\"home\",\"\",\"caf\xC3\xA9\"", table.ssids);
  EXPECT_EQ("\"6\",\"1, 11\"", table.channels);
  EXPECT_EQ("1,2,\"00:06:25:A1:B2:C3\",2,2,\"zz:1::::\",3,5,\"14:03:27 (GMT)\"",
            table.texts);
}

// The map is a few paths, one per kind and dot size, with every point
// that has a position; with none there is no map.
TEST(OverviewWriterTest, MapPaths) {
  std::vector<Row> rows;
  for (int i = 0; i < 50; ++i) {
    rows.push_back(row("x", i % 2 ? 0x0011 : 0x0001, "BSS",
                       "N 40." + std::to_string(100 + i),
                       "W 75." + std::to_string(300 + i)));
  }
  std::string page = overviewOf(rows);
  EXPECT_EQ(2u, occurrences(page, "<path class=\"k"));
  EXPECT_EQ(
      50u, occurrences(page.substr(0, page.find("<g class=\"scale\">")), "h0"));
  EXPECT_NE(std::string::npos, page.find("<g class=\"scale\">"));
  EXPECT_NE(std::string::npos, page.find("Every network has a position."));

  page = overviewOf({row("x", 0x0011, "BSS", "N 0.0", "E 0.0")});
  EXPECT_EQ(std::string::npos, page.find("<svg id=\"chart\""));
  EXPECT_NE(std::string::npos, page.find("No network has a position."));
  EXPECT_NE(std::string::npos, page.find("\"map\":null"));
}

// A writer that fails, or is dropped before finishing, leaves the page as
// far as it was written (it removes nothing, not even its own page) and no
// part file; later calls return the first failure.
TEST(OverviewWriterTest, FailuresLeaveAnIncompletePage) {
  static const struct {
    const char* name;
    const char* fail;  // the file whose writes fail, or "(temporary)"
    bool finish;
  } kCases[] = {
      {"page", "o.html", true},
      {"a temporary file", "(temporary)", false},
      {"dropped unfinished", nullptr, false},
  };
  for (const auto& c : kCases) {
    MemoryFileSystem files;
    if (c.fail != nullptr && std::string_view(c.fail) == "(temporary)") {
      files.failTemporaryWritesAfter("o.html", 100);
    } else if (c.fail != nullptr) {
      files.failWritesAfter(c.fail, 100);
    }
    {
      OverviewWriter writer(files, "o.html");
      ASSERT_TRUE(writer.begin(setup()).isOk()) << c.name;
      Status status;
      const Row r = row("x");
      for (int i = 0; i < 20000 && status.isOk(); ++i) {
        status = writer.add({r.record, r.maker, r.date, r.page, r.created});
      }
      if (c.finish) status = writer.finish();
      EXPECT_EQ(c.fail != nullptr, !status.isOk()) << c.name;
      if (!status.isOk()) {
        EXPECT_EQ(status.toString(), writer.finish().toString()) << c.name;
      }
    }
    EXPECT_EQ(std::vector<std::string>{"o.html"}, files.names()) << c.name;
    EXPECT_FALSE(files.content("o.html").ends_with("</html>\n")) << c.name;
    EXPECT_EQ(0u, files.temporariesHeld()) << c.name;
    EXPECT_TRUE(files.openForWriting().empty()) << c.name;
  }
}

}  // namespace
}  // namespace quorvel::testing

namespace quorvel::testing {
namespace {

// "hidden" ranks among the SSIDs by its count; the bars are scaled to the
// largest shown, and the rest is a total line without a bar.
TEST(OverviewWriterTest, HiddenRanksAmongSsids) {
  std::vector<Row> rows = {row("a"), row(""),  row("b"),
                           row(""),  row("b"), row("")};
  for (int i = 0; i < 15; ++i) rows.push_back(row("z" + std::to_string(i)));
  const std::string text = breakdownOf(overviewOf(rows), "ssid");
  const std::size_t hidden =
      text.find("<em>hidden</em></th><td class=\"n\">3<");
  const std::size_t b = text.find("<th>b</th><td class=\"n\">2<");
  EXPECT_NE(std::string::npos, hidden) << text;
  EXPECT_LT(hidden, b) << text;
  EXPECT_NE(std::string::npos, text.find("data-value=\"\"")) << text;
  EXPECT_NE(std::string::npos, text.find("width:100%")) << text;
  EXPECT_NE(std::string::npos, text.find("width:66.7%")) << text;
  EXPECT_NE(std::string::npos,
            text.find("class=\"total\"><th>other SSIDs</th><td "
                      "class=\"n\">3</td><td class=\"bar\"></td>"))
      << text;
}

Sighting sightingAt(std::int64_t seconds, std::int32_t dBm) {
  Sighting s;
  s.time = UtcTime{1086444000 + seconds};
  s.dBm = dBm;
  s.position = Position{40 + static_cast<double>(seconds) * 1e-5, -75};
  return s;
}

// A network keeps every sighting up to the most, else the strongest and
// the one nearest the middle of each slice of its time, each once.
TEST(OverviewWriterTest, ChooseSightings) {
  static const struct {
    const char* name;
    int count;      // sightings, a second apart
    int strongest;  // the one of -40 dBm, the others -80
    bool timed;
    std::size_t kept;
  } kCases[] = {
      {"one sighting: none", 1, 0, true, 0},
      {"up to the most: all", 64, 10, true, 64},
      {"more: the most", 1000, 500, true, 64},
      {"more, strongest at the end", 1000, 999, true, 64},
      {"more without times", 1000, 3, false, 64},
  };
  for (const auto& c : kCases) {
    std::vector<Sighting> sightings;
    for (int i = 0; i < c.count; ++i) {
      sightings.push_back(sightingAt(i, i == c.strongest ? -40 : -80));
      if (!c.timed) sightings.back().time.reset();
    }
    const std::vector<std::size_t> chosen = chooseSightings(sightings, 64);
    EXPECT_EQ(c.kept, chosen.size()) << c.name;
    if (chosen.empty()) continue;
    EXPECT_NE(chosen.end(), std::find(chosen.begin(), chosen.end(),
                                      static_cast<std::size_t>(c.strongest)))
        << c.name;
    EXPECT_TRUE(std::is_sorted(chosen.begin(), chosen.end())) << c.name;
    EXPECT_EQ(chosen.end(), std::adjacent_find(chosen.begin(), chosen.end()))
        << c.name;
    if (c.timed && c.count > 64) {
      // Slices of 999/63 seconds: the first middle is near 8, the last
      // near 991.
      EXPECT_LE(chosen.front(), 9u) << c.name;
      EXPECT_GE(chosen[chosen.size() - 1], 990u) << c.name;
    }
  }
}

// Sightings are packed 12 bytes each into base64 beside an index; past
// the total the networks with most keep fewer, and the page says so.
TEST(OverviewWriterTest, SightingsPackedAndCapped) {
  MemoryFileSystem files;
  OverviewWriter writer(files, "o.html");
  writer.setSightingsInAll(30);
  ASSERT_TRUE(writer.begin(setup()).isOk());
  for (int i = 0; i < 3; ++i) {
    const Row r = row("n" + std::to_string(i));
    ASSERT_TRUE(
        writer.add({read(r), r.maker, r.date, r.page, r.created}).isOk());
  }
  std::vector<Sighting> many, few, one;
  for (int i = 0; i < 100; ++i) many.push_back(sightingAt(i, -50 - i % 40));
  for (int i = 0; i < 10; ++i) few.push_back(sightingAt(i, -60));
  few[3].position.reset();
  few[4].dBm.reset();
  one.push_back(sightingAt(0, -60));
  ASSERT_TRUE(writer.addSightings(2, many).isOk());
  ASSERT_TRUE(writer.addSightings(0, few).isOk());
  ASSERT_TRUE(writer.addSightings(1, one).isOk());
  ASSERT_TRUE(writer.finish().isOk());
  const std::string page = files.content("o.html");
  // 10 + 20 = 30: the network of 100 keeps 20.
  EXPECT_NE(std::string::npos, page.find("\"cap\":20,\"fewer\":1,")) << page;
  EXPECT_NE(std::string::npos,
            page.find("\"index\":[2,0,20,100,1086444000,1,0,20,10,10,"
                      "1086444000,1]"));
  const std::size_t packed = page.find("\"packed\":\"") + 10;
  EXPECT_EQ(30u * 16, page.find('"', packed) - packed);
  // The first record of network 0 (after 20 of network 2): 40.00000 N,
  // 75 W, time 0, -60 dBm: 00 84 d7 17 | 80 e8 4b d3 | 00 00 00 | c4.
  EXPECT_EQ("AITXF4DoS9MAAADE", page.substr(packed + 20 * 16, 16));
  EXPECT_NE(std::string::npos,
            page.find("1 networks with most sightings keep at most 20"));
  EXPECT_EQ(std::string::npos, page.find("\"fewer\":1,\"packed\":\"\""));
}

// The track is drawn under the networks, and gives each input file its
// distance; a network is new to the run in the first file that has it;
// channel congestion counts overlapping 2.4 GHz channels by SNR.
TEST(OverviewWriterTest, TrackInputsAndCongestion) {
  MemoryFileSystem files;
  OverviewWriter writer(files, "o.html");
  OverviewSetup s = setup();
  s.inputs = {"a.txt", "b.txt"};
  ASSERT_TRUE(writer.begin(std::move(s)).isOk());
  for (int input : {0, 0, 1}) {
    Row r = row("x");
    if (input == 0 &&
        writer.addTrack({0, {{{40.1, -75.1}, {}}, {{40.109, -75.1}, {}}}})
                .isOk() == false) {
      FAIL();
    }
    const AccessPointRecord record = read(r);
    OutputRow out{record, r.maker, r.date, r.page, r.created, true, input};
    ASSERT_TRUE(writer.add(out).isOk());
  }
  ASSERT_TRUE(writer.finish().isOk());
  const std::string page = files.content("o.html");
  const std::size_t track =
      page.find("<path class=\"track\" data-kind=\"track\" d=\"M");
  ASSERT_NE(std::string::npos, track);
  const std::string path = page.substr(track, page.find("/>", track) - track);
  EXPECT_EQ(2u, occurrences(path, "M")) << path;
  EXPECT_EQ(2u, occurrences(path, "L")) << path;
  const std::string inputs =
      page.substr(page.find("id=\"inputs\""),
                  page.find("</table>", page.find("id=\"inputs\"")) -
                      page.find("id=\"inputs\""));
  // Row 1: 2 networks, 1 new (the same MAC twice), 2 km; row 2: none new.
  EXPECT_NE(std::string::npos,
            inputs.find("<td class=\"n\">2</td><td class=\"n\">1</td><td "
                        "class=\"n\">2 km</td><td class=\"n\">0.5</td>"))
      << inputs;
  EXPECT_NE(std::string::npos,
            inputs.find("<td class=\"n\">1</td><td class=\"n\">0</td><td "
                        "class=\"n\"></td><td class=\"n\"></td>"))
      << inputs;
  // Three networks on channel 6 with SNR 30: 90 on channels 4 to 8.
  for (const char* channel : {"4", "5", "7", "8"}) {
    EXPECT_NE(std::string::npos,
              page.find(std::string("<tr data-channel=\"") + channel +
                        "\"><th>" + channel +
                        "</th><td class=\"n\">0</td><td class=\"n\">3</td><td "
                        "class=\"n\">90</td>"))
        << channel;
  }
  EXPECT_NE(
      std::string::npos,
      page.find("<tr data-channel=\"6\"><th>6</th><td class=\"n\">3</td>"));
  EXPECT_EQ(std::string::npos, page.find("data-channel=\"3\""));
}

}  // namespace
}  // namespace quorvel::testing
