/*
 * Tests openZipMember against archives built in memory by zipArchive. readMember opens data.vs1
 * through a memory file system and reads it to the end in reads of a given size, recording the
 * content and any failure reason. One test reads the member in each way it can be stored, alone or
 * among other members, and when it is empty. The other breaks archives in chosen ways and checks
 * both whether the open succeeds and the reason given.
 */
#include "input/zip_member.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "memory_file_system.h"
#include "zip_text.h"

namespace quorvel::testing {
namespace {

// opened is false both when the open fails and when the file cannot be found; in the second case
// error stays empty.
struct Read {
  bool opened = false;
  std::string content;
  std::string error;  // the reason of the failure, open or read
};

// Opens the member data.vs1 of `archive` and reads all of it, in reads of
// `chunk` bytes.
Read readMember(const std::string& archive, std::size_t chunk = 4096) {
  MemoryFileSystem files;
  files.addFile("a.vsz", archive);
  std::unique_ptr<ReadableFile> file;
  Read out;
  if (!files.openForReading("a.vsz", &file).isOk()) return out;
  // The first four bytes are taken before openZipMember, as a caller sniffing the type with
  // isZipStart would, and passed on as `head`.
  char head[4];
  std::size_t got = 0;
  (void)file->read(head, sizeof head, &got);
  std::unique_ptr<ReadableFile> member;
  Status status = openZipMember(std::move(file), std::string_view(head, got),
                                "a.vsz", "data.vs1", &member);
  if (!status.isOk()) {
    out.error = status.reason();
    return out;
  }
  out.opened = true;
  std::vector<char> buffer(chunk);
  for (;;) {
    status = member->read(buffer.data(), buffer.size(), &got);
    if (!status.isOk()) {
      out.error = status.reason();
      return out;
    }
    // A read of zero bytes with an ok status is the member's end, reached only after the archive's
    // tail has been checked.
    if (got == 0) return out;
    out.content.append(buffer.data(), got);
  }
}

std::string longText() {
  std::string text;
  // 20000 lines of at least 5 bytes each, over 100 KB, so the member spans several 64 KiB buffer
  // fills.
  for (int i = 0; i < 20000; ++i) text += std::to_string(i * 7919) + "|x\r\n";
  return text;
}

TEST(ZipMemberTest, ReadsTheMemberWhicheverWayItIsStored) {
  const std::string text = longText();
  static const struct {
    const char* name;
    std::vector<ZipMember> members;
  } kCases[] = {
      {"deflated", {{"data.vs1", text}}},
      {"stored", {{"data.vs1", text, 0}}},
      {"with a data descriptor", {{"data.vs1", text, 8, true}}},
      {"after stored and deflated members, before another",
       {{"a.txt", "abc", 0},
        {"b.txt", text, 8, true},
        {"Data.VS1", text},
        {"c.txt", "zzz", 0}}},
      {"empty", {{"data.vs1", "", 0}}},
  };
  for (const auto& c : kCases) {
    // With several members, the one named Data.VS1 holds `text`, and it is found despite the
    // difference in case.
    const std::string expected =
        c.members.size() > 1 ? text : c.members[0].content;
    for (std::size_t chunk : {std::size_t{1}, std::size_t{100000}}) {
      // Reading a long member one byte at a time would be slow, so a 4-byte member is read that
      // way instead.
      if (chunk == 1 && expected.size() > 1000) {
        // Byte by byte over a short member only: the same paths.
        const Read read = readMember(zipArchive({{"data.vs1", "tiny"}}), 1);
        EXPECT_EQ("tiny", read.content) << c.name;
        continue;
      }
      const Read read = readMember(zipArchive(c.members), chunk);
      EXPECT_EQ("", read.error) << c.name;
      EXPECT_TRUE(expected == read.content) << c.name;
    }
  }
}

// A broken archive fails, at the open or at a read, never by ending the
// member early.
TEST(ZipMemberTest, ABrokenArchiveFails) {
  const std::string text = longText();
  const std::string good = zipArchive({{"data.vs1", text}});
  const std::string stored = zipArchive({{"data.vs1", text, 0}});
  std::string badCrc = stored;
  // 30 bytes of local header and 8 of the name "data.vs1" put this 100 bytes into the stored data,
  // so only the CRC can catch it.
  badCrc[30 + 8 + 100] ^= 1;  // a byte of the data
  std::string wrongCount = good;
  // With no archive comment the end record is the last 22 bytes, and its total of entries lies 10
  // bytes in, so 12 bytes from the end.
  wrongCount[wrongCount.size() - 12] = 2;  // entries in the end record
  std::string notDeflate = stored;
  // Byte 8 is the low byte of the method, after the 4-byte signature, the version and the flags.
  notDeflate[8] = 8;  // the method in the local header
  static const struct {
    const char* name;
    std::string archive;
    bool opens;
    const char* error;
  } kCases[] = {
      {"cut inside the local header", good.substr(0, 20), false,
       "the archive ends early"},
      {"cut inside the data", good.substr(0, good.size() / 2), true,
       "the archive ends inside data.vs1"},
      {"cut inside the stored data", stored.substr(0, stored.size() / 2), true,
       "the archive ends early"},
      {"cut before the end record", good.substr(0, good.size() - 10), true,
       "the archive ends early"},
      {"a byte changed", badCrc, true, "data.vs1 fails its CRC-32 check"},
      {"an end record that disagrees", wrongCount, true,
       "the central directory does not match the members"},
      {"no data.vs1", zipArchive({{"other.vs1", text}}), false,
       "the archive holds no data.vs1"},
      {"bzip2", zipArchive({{"data.vs1", text, 12}}), false,
       "data.vs1 is compressed by method 12, not stored or deflated"},
      {"encrypted", zipArchive({{"data.vs1", text, 8, false, 1}}), false,
       "data.vs1 is encrypted"},
      {"stored text said to be deflated", notDeflate, true,
       "data.vs1 does not inflate"},
  };
  // Every case also expects a reason, so a member that ends early without one fails the test.
  for (const auto& c : kCases) {
    const Read read = readMember(c.archive);
    EXPECT_EQ(c.opens, read.opened) << c.name;
    EXPECT_NE(std::string::npos, read.error.find(c.error))
        << c.name << ": " << read.error;
  }
}

}  // namespace
}  // namespace quorvel::testing
