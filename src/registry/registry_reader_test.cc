#include "registry/registry_reader.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

std::string listed(const std::vector<Assignment>& assignments) {
  std::string text;
  for (const Assignment& a : assignments) text += a.prefix + "=" + a.name + ";";
  return text;
}

// Made-up excerpts in the shapes the registries are published in.
const char kOuiText[] =
    "\xEF\xBB\xBFOUI/MA-L                                                    "
    "Organization                                 \r\n"
    "company_id                                                  "
    "Organization                                 \r\n"
    "                                                            Address      "
    "                                \r\n"
    "\r\n"
    "A4-B1-C2   (hex)\t\tOrchard & Vine Radio Works   \r\n"
    "A4B1C2     (base 16)\t\tOrchard & Vine Radio Works   \r\n"
    "\t\t\t\t12 Example Road\r\n"
    "\t\t\t\tSpringfield  ZZ  00000\r\n"
    "\t\t\t\tZZ\r\n"
    "\r\n"
    "00-0A-0B   (hex)\t\t/Slashed Name Ltd\r\n"
    "000A0B     (base 16)\t\t/Slashed Name Ltd\r\n"
    "\t\t\t\tNowhere\r\n"
    "\r\n"
    "FC-FD-FE   (hex)\t\tCaf\xC3\xA9 Networks\r\n"
    "FCFDFE     (base 16)\t\tCaf\xC3\xA9 Networks\r\n";

const char kOuiCsv[] =
    "Registry,Assignment,Organization Name,Organization Address\r\n"
    "MA-L,A4B1C2,Orchard & Vine Radio Works   ,12 Example Road Springfield "
    "ZZ 00000\r\n"
    "MA-L,0C0D0E,\"Comma, Quote \"\"Q\"\" Inc.\",\"Line one\r\nLine two\"\r\n"
    "MA-L,1A2B3C,\"Broken\r\nName Corp\",Somewhere\r\n"
    "MA-M,A4B1C2D,Block Holder,Inside a prefix\r\n";

const char kManuf[] =
    "# This file was generated for a test\n"
    "#\n"
    "A4:B1:C2\tOrchardV\tOrchard & Vine Radio Works\n"
    "0C:0D:0E\tShortOnly\n"
    "00:1B:C5:00:00:00/36\tMasked\tMasked Block Holder\n"
    "01:02:03:04:05:06\tFullAddress\tNot a prefix\n"
    "1A:2B:3C\tOlder # Older Style Name\n";

TEST(RegistryReaderTest, EachPublishedForm) {
  static const struct {
    const char* name;
    const char* text;
    RegistryFormat format;
    const char* expected;
  } kCases[] = {
      {"oui.txt", kOuiText, RegistryFormat::kOuiText,
       "a4b1c2=Orchard & Vine Radio Works;000a0b=/Slashed Name Ltd;"
       "fcfdfe=Caf\xC3\xA9 Networks;"},
      {"oui.csv", kOuiCsv, RegistryFormat::kOuiCsv,
       "a4b1c2=Orchard & Vine Radio Works;0c0d0e=Comma, Quote \"Q\" Inc.;"
       "1a2b3c=Broken Name Corp;"},
      {"manuf", kManuf, RegistryFormat::kManuf,
       "a4b1c2=Orchard & Vine Radio Works;0c0d0e=ShortOnly;"
       "1a2b3c=Older Style Name;"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.format, detectRegistryFormat(c.text)) << c.name;
    EXPECT_EQ(c.expected, listed(readRegistry(c.text, c.format))) << c.name;
  }
}

TEST(RegistryReaderTest, OtherTextIsNoRegistry) {
  for (const char* text : {"", "hello\nworld\n", "000625\nLinksys\n",
                           "Registry\n", "\x01\x02\x03"}) {
    EXPECT_EQ(RegistryFormat::kUnknown, detectRegistryFormat(text)) << text;
    EXPECT_TRUE(readRegistry(text, RegistryFormat::kUnknown).empty());
  }
}

}  // namespace
}  // namespace quorvel
