/*
 * Checks format detection and reading on made-up excerpts shaped like each published list. Each
 * case first detects the format from the text and then reads it with that format. The helper
 * listed flattens the result to "prefix=name;" pairs, so that a single string comparison checks
 * the order, the lower-case prefixes, the trimmed names and the joined line breaks all at once.
 */
#include "registry/registry_reader.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// For example, {"a4b1c2", "X"} becomes "a4b1c2=X;", and an empty list becomes an empty string.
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

// The header row is skipped. The second record holds a comma and doubled quotes in a quoted name,
// and a line break in a quoted address. The third record's line break inside its name must come
// out as one space. The MA-M row has a seven-digit assignment and is dropped, while detection
// still sees MA-L as the first record's registry.
const char kOuiCsv[] =
    "Registry,Assignment,Organization Name,Organization Address\r\n"
    "MA-L,A4B1C2,Orchard & Vine Radio Works   ,12 Example Road Springfield "
    "ZZ 00000\r\n"
    "MA-L,0C0D0E,\"Comma, Quote \"\"Q\"\" Inc.\",\"Line one\r\nLine two\"\r\n"
    "MA-L,1A2B3C,\"Broken\r\nName Corp\",Somewhere\r\n"
    "MA-M,A4B1C2D,Block Holder,Inside a prefix\r\n";

// Five entry lines cover each manuf shape. The two comment lines are skipped. ShortOnly has no
// full name, so its short name is used. The /36 masked entry and the six-octet address are both
// dropped. The last line is in the older " # " style, whose full name follows the marker.
const char kManuf[] =
    "# This file was generated for a test\n"
    "#\n"
    "A4:B1:C2\tOrchardV\tOrchard & Vine Radio Works\n"
    "0C:0D:0E\tShortOnly\n"
    "00:1B:C5:00:00:00/36\tMasked\tMasked Block Holder\n"
    "01:02:03:04:05:06\tFullAddress\tNot a prefix\n"
    "1A:2B:3C\tOlder # Older Style Name\n";

// In each case the detected format must match, and then reading with that format must give the
// listed pairs in the file's order.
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

// The registries of blocks inside three-octet prefixes: their "(base 16)"
// lines hold a range where oui.txt has the prefix.
const char kMamText[] =
    "OUI\t\t\t\tOrganization\r\n"
    "OUI-28/MA-M Range\t\t\tOrganization\r\n"
    "\t\t\t\tAddress\r\n"
    "\r\n"
    "A4-B1-C2   (hex)\t\tOrchard & Vine Radio Works\r\n"
    "300000-3FFFFF     (base 16)\t\tOrchard & Vine Radio Works\r\n"
    "\t\t\t\t12 Example Road\r\n"
    "\r\n"
    "A4-B1-C2   (hex)\t\tSecond Tenant GmbH\r\n"
    "C00000-CFFFFF     (base 16)\t\tSecond Tenant GmbH\r\n";

// An MA-S excerpt: its "(base 16)" line holds a block range, which is what marks it as a block
// registry.
const char kOui36Text[] =
    "OUI\t\t\t\tOrganization\r\n"
    "OUI-36/MA-S Range\t\t\tOrganization\r\n"
    "\t\t\t\tAddress\r\n"
    "\r\n"
    "0C-0D-0E   (hex)\t\tTiny Block Devices\r\n"
    "5A7000-5A7FFF     (base 16)\t\tTiny Block Devices\r\n";

// The IAB list pads with spaces where the others have tabs.
const char kIabText[] =
    "OUI            Organization\r\n"
    "IAB Range      Organization\r\n"
    "\r\n"
    "0C-0D-0E          (hex)          Old Block Co\r\n"
    "123000-123FFF     (base 16)      Old Block Co\r\n";

// The text and CSV forms of each block registry must be detected as kBlockRegistry. For CSV, that
// comes from the registry name in the first record after the header.
TEST(RegistryReaderTest, BlockRegistriesAreToldApart) {
  static const struct {
    const char* name;
    const char* text;
  } kCases[] = {
      {"mam.txt", kMamText},
      {"oui36.txt", kOui36Text},
      {"iab.txt", kIabText},
      {"mam.csv",
       "Registry,Assignment,Organization Name,Organization Address\r\n"
       "MA-M,A4B1C23,Orchard & Vine Radio Works,12 Example Road\r\n"},
      {"oui36.csv",
       "Registry,Assignment,Organization Name,Organization Address\r\n"
       "MA-S,0C0D0E5A7,Tiny Block Devices,\"1 Road, Town\"\r\n"},
      {"iab.csv",
       "Registry,Assignment,Organization Name,Organization Address\r\n"
       "IAB,0C0D0E123,Old Block Co,Somewhere\r\n"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(RegistryFormat::kBlockRegistry, detectRegistryFormat(c.text))
        << c.name;
    // A block registry reads to nothing, so none of its shared prefixes can reach a three-octet
    // table.
    EXPECT_TRUE(readRegistry(c.text, RegistryFormat::kBlockRegistry).empty())
        << c.name;
  }
  // Only the "(hex)" lines of an MA-L list: still the MA-L text form.
  const char kHexOnly[] = "00-22-72   (hex)\t\tOnly Hex Lines Inc.\r\n";
  // With no "(base 16)" line, the "(hex)" lines alone decide the format, and the reader falls back
  // to the hex list because the base-16 list is empty.
  EXPECT_EQ(RegistryFormat::kOuiText, detectRegistryFormat(kHexOnly));
  EXPECT_EQ("002272=Only Hex Lines Inc.;",
            listed(readRegistry(kHexOnly, RegistryFormat::kOuiText)));
}

TEST(RegistryReaderTest, OtherTextIsNoRegistry) {
  // The texts cover empty input, plain words, a text shaped like the converter's own table, a lone
  // "Registry" that is not the CSV header, and control bytes.
  for (const char* text : {"", "hello\nworld\n", "000625\nLinksys\n",
                           "Registry\n", "\x01\x02\x03"}) {
    // None of these has a CSV header, a "(hex)" or "(base 16)" line, or a manuf "xx:xx:xx<TAB>"
    // line, so each must be kUnknown.
    EXPECT_EQ(RegistryFormat::kUnknown, detectRegistryFormat(text)) << text;
    EXPECT_TRUE(readRegistry(text, RegistryFormat::kUnknown).empty());
  }
}

}  // namespace
}  // namespace quorvel
