#include "maps/geojson_writer.h"

#include <gtest/gtest.h>

#include <random>

#include "input/utf8.h"
#include "maps/json_text.h"
#include "memory_file_system.h"
#include "survey_fixture.h"

namespace quorvel {
namespace {

using testing::mapRecordWith;
using testing::MemoryFileSystem;

TEST(JsonTextTest, Strings) {
  static const struct {
    const char* name;
    std::string text;
    std::string json;
  } kCases[] = {
      {"plain", "linksys", "\"linksys\""},
      {"empty", "", "\"\""},
      {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
      {"short escapes", "\b\t\n\f\r", "\"\\b\\t\\n\\f\\r\""},
      {"other controls", std::string("\0\x01\x1f", 3),
       "\"\\u0000\\u0001\\u001f\""},
      {"delete is a character", "\x7f", "\"\x7f\""},
      {"no closing script", "</script>", "\"\\u003c/script>\""},
      {"line and paragraph separators",
       "a\xE2\x80\xA8"
       "b\xE2\x80\xA9",
       "\"a\\u2028b\\u2029\""},
      {"UTF-8 kept", "Z\xC3\xBCrich \xF0\x9F\x93\xB6",
       "\"Z\xC3\xBCrich \xF0\x9F\x93\xB6\""},
      {"Windows-1252 bytes", "caf\xE9 \x80", "\"caf\xC3\xA9 \xE2\x82\xAC\""},
      {"undefined byte", "\x81", "\"\xEF\xBF\xBD\""},
      {"encoded surrogate", "\xED\xA0\x80", "\"\xC3\xAD\xC2\xA0\xE2\x82\xAC\""},
  };
  for (const auto& c : kCases) {
    std::string out;
    appendJsonString(out, c.text);
    EXPECT_EQ(c.json, out) << c.name;
  }
}

// What is wrong with `json` as one JSON string that is also safe in a
// script element, or "" (RFC 8259: escapes as listed, no raw control
// character, valid UTF-8; and no "<" and no raw U+2028 or U+2029).
std::string jsonStringProblem(const std::string& json) {
  if (json.size() < 2 || json.front() != '"' || json.back() != '"') {
    return "not quoted";
  }
  for (std::size_t i = 1; i + 1 < json.size();) {
    const auto c = static_cast<unsigned char>(json[i]);
    if (c == '\\') {
      const char e = json[i + 1];
      if (e == 'u') {
        if (i + 6 > json.size() - 1 ||
            json.find_first_not_of("0123456789abcdef", i + 2) < i + 6) {
          return "bad \\u at " + std::to_string(i);
        }
        i += 6;
      } else if (std::string_view("\"\\/bfnrt").find(e) ==
                     std::string_view::npos ||
                 i + 2 > json.size() - 1) {
        return "bad escape at " + std::to_string(i);
      } else {
        i += 2;
      }
      continue;
    }
    if (c == '"' || c < 0x20 || c == '<') {
      return "raw character " + std::to_string(c) + " at " + std::to_string(i);
    }
    if (c < 0x80) {
      ++i;
      continue;
    }
    char32_t codePoint = 0;
    const std::size_t length = utf8SequenceAt(
        std::string_view(json).substr(0, json.size() - 1), i, codePoint);
    if (length == 0) return "invalid UTF-8 at " + std::to_string(i);
    if (codePoint == 0x2028 || codePoint == 0x2029) {
      return "raw line separator at " + std::to_string(i);
    }
    i += length;
  }
  return "";
}

// Whatever the bytes, the text becomes one well-formed JSON string.
TEST(JsonTextTest, AnyBytesGiveAValidString) {
  std::string every;
  for (int c = 0; c < 256; ++c) every.push_back(static_cast<char>(c));
  std::string out;
  appendJsonString(out, every);
  EXPECT_EQ("", jsonStringProblem(out));

  std::mt19937 random(11);
  static const unsigned char kBytes[] = {
      'a',  '"',  '\\', '<',  0x00, 0x1F, 0x7F, 0x80, 0x81, 0xA0, 0xA8,
      0xA9, 0xBF, 0xC2, 0xE2, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF, 0x90};
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    const int length = static_cast<int>(random() % 12);
    for (int i = 0; i < length; ++i) {
      text.push_back(static_cast<char>(kBytes[random() % sizeof kBytes]));
    }
    out.clear();
    appendJsonString(out, text);
    ASSERT_EQ("", jsonStringProblem(out)) << "round " << round << ": " << out;
  }
}

TEST(GeoJsonWriterTest, SmallCollection) {
  MemoryFileSystem files;
  GeoJsonWriter writer(files, "out.geojson");
  ASSERT_TRUE(writer.begin("Wardrive <b>\"June\"</b>").isOk());
  ASSERT_TRUE(writer
                  .add(mapRecordWith("N 40.1234567", "W 75.1234567", "linksys ",
                                     "BSS", 0x0011, 30, "00000842"),
                       "A\\B", "2004-06-13")
                  .isOk());
  ASSERT_TRUE(writer
                  .add(mapRecordWith("N 360.0000000", "E 720.0000000", "nofix ",
                                     "BSS", 1, 4, ""),
                       "", "2004-06-13")
                  .isOk());
  ASSERT_TRUE(writer
                  .add(mapRecordWith("S 33.8688", "E 151.2093", " ", "ad-hoc",
                                     0x0012, 0, ""),
                       "", "")
                  .isOk());
  ASSERT_TRUE(writer.finish().isOk());
  EXPECT_EQ(2, writer.pointsWritten());
  EXPECT_EQ(1, writer.pointsLeftOut());
  EXPECT_EQ(
      "{\"type\":\"FeatureCollection\",\"name\":\"Wardrive \\\"June\\\"\","
      "\"features\":[\n"
      "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\","
      "\"coordinates\":[-75.1234567,40.1234567]},\"properties\":{"
      "\"Name\":\"linksys\",\"Kind\":\"Encrypted\",\"MAC\":"
      "\"00:06:25:a1:b2:c3\",\"Maker\":\"A\\\\B\",\"SSID\":\"linksys\","
      "\"FirstSeen\":\"2004-06-13T17:05:01Z\",\"Date\":\"2004-06-13\",\"SNR\":"
      "30,"
      "\"Flags\":\"0011\",\"Channels\":[1,6,11]}},\n"
      "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\","
      "\"coordinates\":[151.2093,-33.8688]},\"properties\":{"
      "\"Name\":\"(hidden)\",\"Kind\":\"Ad-hoc\",\"MAC\":"
      "\"00:06:25:a1:b2:c3\",\"Maker\":\"\",\"SSID\":\"\","
      "\"FirstSeen\":null,\"Date\":\"\",\"SNR\":0,"
      "\"Flags\":\"0012\",\"Channels\":[]}}\n"
      "]}\n",
      files.content("out.geojson"));
}

TEST(GeoJsonWriterTest, EmptyCollection) {
  MemoryFileSystem files;
  GeoJsonWriter writer(files, "e.geojson");
  ASSERT_TRUE(writer.begin("").isOk());
  ASSERT_TRUE(writer.finish().isOk());
  EXPECT_EQ(
      "{\"type\":\"FeatureCollection\",\"name\":\"\",\"features\":[\n\n]}\n",
      files.content("e.geojson"));
}

TEST(GeoJsonWriterTest, WriteErrorsAreReturned) {
  enum class Fault { kCreate, kWrite, kClose };
  const struct {
    const char* name;
    Fault fault;
  } kCases[] = {
      {"cannot be created", Fault::kCreate},
      {"a flush fails", Fault::kWrite},
      {"close fails", Fault::kClose},
  };
  const AccessPointRecord row =
      mapRecordWith("N 40.5", "W 75.5", "name ", "BSS", 0x0011, 30, "00000040");
  for (const auto& c : kCases) {
    MemoryFileSystem files;
    if (c.fault == Fault::kCreate) files.failCreate("g.geojson");
    if (c.fault == Fault::kWrite) files.failWritesAfter("g.geojson", 1000);
    if (c.fault == Fault::kClose) files.failClose("g.geojson");
    Status failure;
    {
      GeoJsonWriter writer(files, "g.geojson");
      failure = writer.begin("t");
      for (int i = 0; i < 5000 && failure.isOk(); ++i) {
        failure = writer.add(row, "", "2004-06-13");
      }
      if (failure.isOk()) failure = writer.finish();
      EXPECT_EQ(failure.toString(), writer.finish().toString()) << c.name;
    }
    EXPECT_EQ("g.geojson", failure.path()) << c.name;
    EXPECT_TRUE(files.openForWriting().empty()) << c.name;
  }
}

}  // namespace
}  // namespace quorvel
