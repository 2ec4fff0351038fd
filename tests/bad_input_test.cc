// Broken and hostile inputs, end to end: the console, the exit status and
// the files on disk afterwards.  The inputs are left byte for byte as they
// were, whatever happens.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

#include "console_text.h"
#include "kismet_log_text.h"
#include "native_log_text.h"
#include "program_runner.h"
#include "sqlite_fixture.h"
#include "survey_fixture.h"
#include "test_util.h"
#include "vistumbler_text.h"
#include "zip_text.h"

namespace quorvel::testing {
namespace {

struct Files {
  std::string settings = "survey.txt\nout\nhtm\n25\nTitle\n";
  std::string summary = surveyText(3);
  std::string table = manufacturerTable();
  std::vector<std::string> arguments;  // of the run
};

// Lines 1 and 2 of a WiGLE file, with the columns the reader needs.
constexpr const char* kWigleColumns =
    "WigleWifi-1.6,appRelease=2.70\nMAC,SSID,AuthMode,FirstSeen,RSSI,Type\n";

// Far beyond the longest line an input may hold.
constexpr std::uintmax_t k300Mb = 300u * 1000 * 1000;

// `head`, then zero bytes up to `size`: a long line without white space,
// made without writing it (the file is sparse) or holding it.
void writeLongLine(const std::string& path, const std::string& head,
                   std::uintmax_t size) {
  writeFile(path, head);
  std::filesystem::resize_file(path, size);
}

// A file of airodump-ng's capture under tests/data.
std::string airodumpFile(const std::string& name) {
  return readFile(std::string(QUORVEL_TEST_DATA) + "/airodump/" + name);
}

void makeFifo(const std::string& path) {
  std::filesystem::remove(path);
  ASSERT_EQ(0, ::mkfifo(path.c_str(), 0644)) << path;
}

void linkTo(const std::string& target, const std::string& link) {
  std::filesystem::remove(link);
  std::filesystem::create_symlink(target, link);
}

// The names in the folder, sorted, joined by spaces.
std::string folderNames(const ScopedTempDir& dir) {
  std::string joined;
  for (const std::string& name : fileNames(dir.path())) {
    joined += (joined.empty() ? "" : " ") + name;
  }
  return joined;
}

// What a file holds, for a check that it is left as it was: its content,
// or for a file too large to hold, its size; nothing for anything but a
// regular file.
std::string snapshot(const std::string& path) {
  if (!std::filesystem::is_regular_file(path)) return "";
  const std::uintmax_t size = std::filesystem::file_size(path);
  return size > 16 * 1024 * 1024 ? std::to_string(size) + " bytes"
                                 : readFile(path);
}

// Every run of the table gets this long before it counts as hung.
const ProgramSetup kGuarded = {.closed = {}, .timeLimit = 60};

// The first page of a run with these files, for the cases whose page must
// be the same.
std::string firstPageOf(const Files& files) {
  ScopedTempDir dir;
  writeFile(dir.file("quorvel.ini"), files.settings);
  writeFile(dir.file("survey.txt"), files.summary);
  writeFile(dir.file("macs.dat"), files.table);
  runProgramWith(QUORVEL_BINARY, dir.path(), kGuarded);
  return readFile(dir.file("out.htm"));
}

TEST(BadInputTest, Table) {
  const std::string dataLine = surveyDataLine(0);
  const std::string twin = firstPageOf(Files());
  ASSERT_NE(std::string::npos, twin.find("</html>"));
  const auto isTwin = [&](const std::string& page) {
    EXPECT_TRUE(page == twin) << "differs from the page of the plain files";
  };
  // A run that ends at the first lookup keeps the page up to that maker.
  const auto endsAtTheMakerCell = [](const std::string& page) {
    const std::string cellOpen = "    <td><div align=\"center\">";
    ASSERT_GE(page.size(), cellOpen.size());
    EXPECT_EQ(cellOpen, page.substr(page.size() - cellOpen.size()));
    EXPECT_EQ(std::string::npos, page.find("</html>"));
  };
  const std::string onePerPage = "survey.txt\nout\nhtm\n1\nTitle\n";
  const std::string log = nativeLog(12, std::vector<LogAccessPoint>(3));
  const std::string bigLog = nativeLog(8, std::vector<LogAccessPoint>(3000));
  std::string kismetSql = kismetSchemaSql(9);
  for (int i = 0; i < 200; ++i) {
    KismetDevice device;
    device.mac = "00:00:00:00:" + std::string(i < 16 ? "0" : "") + [](int n) {
      static const char kHex[] = "0123456789abcdef";
      return std::string{kHex[n >> 4], kHex[n & 15]};
    }(i) + ":01";
    kismetSql += kismetDeviceSql(device, 9);
  }
  const std::string kismetLog = databaseBytes(kismetSql);
  KismetDevice committed;
  committed.ssid = "committed";
  KismetDevice uncommitted;
  uncommitted.mac = "00:11:22:33:44:66";
  uncommitted.ssid = "uncommitted";
  const std::string many = kismetManyDevicesSql(uncommitted, 9);
  const CrashedDatabase crashed =
      crashedDatabase(kismetSchemaSql(9) + kismetDeviceSql(committed, 9), many);
  // A run ended part way keeps the pages it wrote.
  const auto keepsRows = [](const std::string& page) {
    EXPECT_NE(std::string::npos, page.find("  <tr>\n"));
  };
  // A Vistumbler survey of 200 networks, and its .vsz.
  std::string vs1 = vs1Header();
  for (int i = 1; i <= 200; ++i) {
    vs1 +=
        vs1Gps(i, "N 4000.0000", "W 07500.0000", "2024-05-01", "17:05:01.250");
  }
  vs1 += vs1AccessPointHeader();
  for (int i = 1; i <= 200; ++i) {
    vs1 += vs1AccessPoint(
        "net" + std::to_string(i),
        "00:11:22:33:44:" + std::string(1, "0123456789abcdef"[i / 16 % 16]) +
            std::string(1, "0123456789abcdef"[i % 16]),
        std::to_string(i) + ",50,-80");
  }
  const std::string vsz = zipArchive({{"data.vs1", vs1}});
  std::string vszChanged = zipArchive({{"data.vs1", vs1, 0}});
  vszChanged[vszChanged.size() / 2] ^= 0x01;
  const struct {
    const char* name;
    std::function<void(Files&)> change;
    int status;
    const char* console;  // a text the transcript must hold
    std::function<void(const std::string& page)> checkPage;
    // Run after the files are written, for what is not a plain file.
    std::function<void(const ScopedTempDir&)> setUp = nullptr;
    unsigned long fileSizeLimit = 0;  // as ProgramSetup has it
    std::vector<std::string> args = {};
    // What must stand in the folder afterwards, besides the inputs.
    std::function<void(const ScopedTempDir&)> checkFolder = nullptr;
    // Run once while the pages are written, when the first row is shown;
    // the inputs are then compared with what it left.
    std::function<void(const ScopedTempDir&)> during = nullptr;
  } kCases[] = {
      {"empty settings file", [](Files& f) { f.settings = ""; }, 1,
       "Error 4: Records per page must be at least 1!\n", nullptr},
      {"empty summary", [](Files& f) { f.summary = ""; }, 0, "Log Parcing",
       [](const std::string& page) {
         EXPECT_EQ(std::string::npos, page.find("  <tr>\n"));
       }},
      {"empty table", [](Files& f) { f.table = ""; }, 0,
       "3 Access Points Processed",
       [](const std::string& page) {
         EXPECT_NE(std::string::npos,
                   page.find("<div align=\"center\"> </div>"));
       }},
      {"only header lines",
       [](Files& f) { f.summary = summaryHeader("2004-06-05"); }, 0,
       "Log Parcing", nullptr},
      {"no line break at all", [&](Files& f) { f.summary = dataLine; }, 0,
       "1 Access Points Processed", nullptr},
      {"one word, no line break", [](Files& f) { f.summary = "garbage"; }, 0,
       "Log Parcing", nullptr},
      {"nul bytes and bytes above 127",
       [](Files& f) {
         const std::string nul(1, '\0');
         f.summary = summaryHeader("2004") + "N 1\tW 2\t( a" + nul +
                     "b\xff\xe9 )\tBSS\t( 00:06:25:\xff:" + nul +
                     ":01 )\tt\t[ 5 1 1 ]\t#\t1\t\n";
       },
       0, "1 Access Points Processed",
       [](const std::string& page) {
         const std::string nul(1, '\0');
         EXPECT_NE(std::string::npos,
                   page.find(">a" + nul + "b\xff\xe9 </div>"));
         EXPECT_NE(std::string::npos,
                   page.find(">00:06:25:\xff:" + nul + ":01</div>"));
       }},
      {"an ssid as long as a line may be",
       [](Files& f) {
         f.summary = "N 1\tW 2\t( " + std::string((1 << 20) - 100, 'S') +
                     " )\tBSS\t( 00:06:25:00:00:01 )\tt\t[ 5 1 1 ]\t#\t1\t\n";
       },
       0, "1 Access Points Processed",
       [](const std::string& page) {
         EXPECT_NE(std::string::npos,
                   page.find(std::string((1 << 20) - 100, 'S')));
       }},
      {"a 1 MiB ssid, past the line limit",
       [](Files& f) {
         f.summary = "N 1\tW 2\t( " + std::string(1 << 20, 'S') +
                     " )\tBSS\t( 00:06:25:00:00:01 )\tt\t[ 5 1 1 ]\t#\t1\t\n";
       },
       1, "Error 6: Unable to read input file!\n", nullptr},
      // Three SSIDs of quotes as long as a line allows, one in each folder
      // of the KML, so the folders after the first go through part files
      // whose buffers were written out just before they are copied in.
      {"three huge ssids of quotes with both maps",
       [](Files& f) {
         const std::string ssid((1 << 20) - 200, '"');
         f.summary.clear();
         for (const char* kind :
              {"BSS\t( 00:06:25:00:00:01 )\tt\t[ 5 1 1 ]\t#\t0011",
               "BSS\t( 00:06:25:00:00:02 )\tt\t[ 5 1 1 ]\t#\t0001",
               "ad-hoc\t( 00:06:25:00:00:03 )\tt\t[ 5 1 1 ]\t#\t0002"}) {
           f.summary += "N 1\tW 2\t( " + ssid + " )\t" + kind + "\t\n";
         }
         f.arguments = {"--kml", "--gpx"};
       },
       0, "3 Access Points Processed", nullptr},
      {"100,000 tabs and no space: a first word without end",
       [](Files& f) { f.summary = std::string(100000, '\t') + "\n"; }, 0,
       "Log Parcing", nullptr},
      {"100,000 tabs after a first word",
       [](Files& f) { f.summary = "N " + std::string(100000, '\t') + "\n"; }, 0,
       "1 Access Points Processed", nullptr},
      {"summary is a directory",
       [](Files& f) { f.settings = "folder\nout\nhtm\n25\nT\n"; }, 1,
       "Error 1: Unable to open input file!\n", nullptr},
      {"table key without a name", [](Files& f) { f.table = "000625\n"; }, 0,
       "3 Access Points Processed",
       [](const std::string& page) {
         EXPECT_EQ(std::string::npos, page.find("Linksys"));
       }},
      // Records per page that are no number from 1 (0, -5, abc): with
      // the run's other failures in RunTest.EndsOnErrors.
      {"records per page wrapping to a large number",
       [](Files& f) { f.settings = "survey.txt\nout\nhtm\n99999999999\nT\n"; },
       0, "3 Access Points Processed\n",
       [](const std::string& page) {
         EXPECT_NE(std::string::npos, page.find("</table>\n<p align=\"center\">"
                                                "<font size=\"2\">"));
       }},
      {"records per page wrapping to a negative number",
       [](Files& f) { f.settings = "survey.txt\nout\nhtm\n2147483648\nT\n"; },
       1, "Error 4: Records per page must be at least 1!\n", nullptr},
      {"output base in a missing folder",
       [](Files& f) { f.settings = "survey.txt\nmissing/out\nhtm\n25\nT\n"; },
       1, "Error 2: Unable to open output file!\n", nullptr},
      {"output base that would overwrite the summary",
       [](Files& f) { f.settings = "survey.txt\nsurvey\ntxt\n25\nT\n"; }, 1,
       "Error 2: Unable to open output file!\n", nullptr},

      // Byte order marks: a file saved as UTF-8 with a mark or as UTF-16
      // converts like its plain twin.
      {"settings with a utf-8 mark",
       [](Files& f) { f.settings = "\xEF\xBB\xBF" + f.settings; }, 0,
       "3 Access Points Processed", isTwin},
      {"settings in utf-16le",
       [](Files& f) {
         f.settings = utf16WithMark(withCrlf(f.settings), false);
       },
       0, "3 Access Points Processed", isTwin},
      {"settings in utf-16be",
       [](Files& f) { f.settings = utf16WithMark(f.settings, true); }, 0,
       "3 Access Points Processed", isTwin},
      {"summary with a utf-8 mark",
       [](Files& f) { f.summary = "\xEF\xBB\xBF" + withCrlf(f.summary); }, 0,
       "3 Access Points Processed", isTwin},
      {"summary in utf-16le",
       [](Files& f) { f.summary = utf16WithMark(withCrlf(f.summary), false); },
       0, "3 Access Points Processed", isTwin},
      {"summary in utf-16be",
       [](Files& f) { f.summary = utf16WithMark(withCrlf(f.summary), true); },
       0, "3 Access Points Processed", isTwin},
      // A spreadsheet's "CSV UTF-8" starts with a mark: still WiGLE's.
      {"WiGLE file with a utf-8 mark",
       [](Files& f) {
         f.summary = "\xEF\xBB\xBF" + std::string(kWigleColumns) +
                     "00:11:22:33:44:55,x,[ESS],2025-01-01 00:00:00,-50,WIFI\n";
       },
       0, "1 Access Points Processed",
       [](const std::string& page) {
         EXPECT_NE(std::string::npos, page.find("00:11:22:33:44:55"));
       }},
      {"WiGLE file in utf-16le",
       [](Files& f) {
         f.summary = utf16WithMark(
             std::string(kWigleColumns) +
                 "00:11:22:33:44:55,x,[ESS],2025-01-01 00:00:00,-50,WIFI\n",
             false);
       },
       0, "1 Access Points Processed",
       [](const std::string& page) {
         EXPECT_NE(std::string::npos, page.find("00:11:22:33:44:55"));
       }},
      {"table in utf-16le",
       [](Files& f) { f.table = utf16WithMark(f.table, false); }, 0,
       "3 Access Points Processed", isTwin},
      {"utf-16 summary with names beyond latin-1",
       [](Files& f) {
         f.summary = utf16WithMark(
             "N 1\tW 2\t( Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\xB6 )"
             "\tBSS\t( 00:06:25:00:00:01 )\tt\t[ 5 1 1 ]\t#\t1\t\r\n",
             false);
       },
       0, "1 Access Points Processed",
       [](const std::string& page) {
         EXPECT_NE(std::string::npos,
                   page.find(">Caf&#233; &#8364; &#128246; </div>"));
       }},

      // Only regular files are read, and nothing waits on a FIFO.
      {"summary is a fifo", [](Files&) {}, 1,
       "Error 1: Unable to open input file!\n", nullptr,
       [](const ScopedTempDir& d) { makeFifo(d.file("survey.txt")); }},
      {"settings file is a fifo", [](Files&) {}, 1,
       "Error 0: Unable to open quorvel.ini!\n", nullptr,
       [](const ScopedTempDir& d) { makeFifo(d.file("quorvel.ini")); }},
      {"table is a fifo", [](Files&) {}, 1,
       "Error 3: Unable to open macs.dat!\n", endsAtTheMakerCell,
       [](const ScopedTempDir& d) { makeFifo(d.file("macs.dat")); }},
      {"summary links to /dev/zero", [](Files&) {}, 1,
       "Error 1: Unable to open input file!\n", nullptr,
       [](const ScopedTempDir& d) {
         linkTo("/dev/zero", d.file("survey.txt"));
       }},
      {"table links to /dev/zero", [](Files&) {}, 1,
       "Error 3: Unable to open macs.dat!\n", endsAtTheMakerCell,
       [](const ScopedTempDir& d) { linkTo("/dev/zero", d.file("macs.dat")); }},
      {"first page links to /dev/null", [](Files&) {}, 1,
       "Error 2: Unable to open output file!\n", nullptr,
       [](const ScopedTempDir& d) { linkTo("/dev/null", d.file("out.htm")); }},
      {"first page is a fifo", [](Files&) {}, 1,
       "Error 2: Unable to open output file!\n", nullptr,
       [](const ScopedTempDir& d) { makeFifo(d.file("out.htm")); }},
      {"second page is a fifo", [&](Files& f) { f.settings = onePerPage; }, 2,
       "1 Access Points ProcessedERROR CREATING NEW FILE!\n", nullptr,
       [](const ScopedTempDir& d) { makeFifo(d.file("out_2.htm")); }},

      // A page never replaces a page of the same run: page 1 keeps its
      // first access point, and the third is lost.
      {"third page links to the first",
       [&](Files& f) { f.settings = onePerPage; }, 2,
       "2 Access Points ProcessedERROR CREATING NEW FILE!\n",
       [](const std::string& page) {
         EXPECT_NE(std::string::npos, page.find(">00:06:25:00:00:00<"));
         EXPECT_EQ(std::string::npos, page.find(">00:0f:66:0e:1a:02<"));
       },
       [](const ScopedTempDir& d) { linkTo("out.htm", d.file("out_3.htm")); }},

      // The KML's folders wait in files without a name: nothing that stands
      // beside the map (at the names part files once had) is opened,
      // emptied or removed, and nothing is left behind.
      {"summary named as a kml part file",
       [](Files& f) { f.settings = "drive.open.part\nout\nhtm\n25\nT\n"; },
       0,
       "Log Parcing",
       nullptr,
       [](const ScopedTempDir& d) {
         writeFile(d.file("drive.open.part"), surveyText(3));
       },
       0,
       {"--kml=drive"},
       [](const ScopedTempDir& d) {
         EXPECT_EQ(surveyText(3), readFile(d.file("drive.open.part")));
         EXPECT_EQ(folderNames(d),
                   "drive drive.open.part folder macs.dat "
                   "out.htm quorvel.ini survey.txt");
       }},
      {"fifo at a kml part file's name",
       [](Files&) {},
       0,
       "Log Parcing",
       nullptr,
       [](const ScopedTempDir& d) { makeFifo(d.file("drive.adhoc.part")); },
       0,
       {"--kml=drive"},
       [](const ScopedTempDir& d) {
         EXPECT_TRUE(std::filesystem::is_fifo(d.file("drive.adhoc.part")));
       }},
      {"gpx map named as a kml part file",
       [](Files&) {},
       0,
       "Log Parcing",
       nullptr,
       nullptr,
       0,
       {"--kml=drive", "--gpx=drive.adhoc.part"},
       [](const ScopedTempDir& d) {
         const std::string gpx = readFile(d.file("drive.adhoc.part"));
         EXPECT_NE(std::string::npos, gpx.find("</gpx>"));
         EXPECT_EQ(folderNames(d),
                   "drive drive.adhoc.part folder macs.dat "
                   "out.htm quorvel.ini survey.txt");
       }},

      // NetStumbler's native log in place of the summary.
      {"a native log", [&](Files& f) { f.summary = log; }, 0,
       "3 Access Points Processed",
       [](const std::string& page) {
         EXPECT_NE(std::string::npos, page.find(">00:06:25:a1:b2:c3<"));
       }},
      {"a native log with bytes after its last access point",
       [&](Files& f) { f.summary = log + "NetS" + std::string(5000, '\xff'); },
       0, "3 Access Points Processed", nullptr},
      {"a native log cut inside its last access point",
       [&](Files& f) { f.summary = log.substr(0, log.size() - 1); }, 1,
       "Error 6: Unable to read input file!\n", nullptr},
      {"a native log of version 13",
       [&](Files& f) { f.summary = "NetS\x0d" + log.substr(5); }, 1,
       "Error 1: Unable to open input file!\n", nullptr},

      // An input that changes while the pages are written: the run ends
      // with Error 6, and the pages keep what they have.
      {"summary truncated during the run",
       [](Files& f) { f.summary = surveyText(3000); },
       1,
       "Error 6: Unable to read input file!\n",
       keepsRows,
       nullptr,
       0,
       {},
       nullptr,
       [](const ScopedTempDir& d) {
         std::filesystem::resize_file(d.file("survey.txt"), 1000);
       }},
      {"summary grown during the run",
       [](Files& f) { f.summary = surveyText(3000); },
       1,
       "Error 6: Unable to read input file!\n",
       keepsRows,
       nullptr,
       0,
       {},
       nullptr,
       [](const ScopedTempDir& d) {
         writeFile(d.file("survey.txt"), surveyText(6000));
       }},
      {"native log truncated during the run",
       [&](Files& f) { f.summary = bigLog; },
       1,
       "Error 6: Unable to read input file!\n",
       keepsRows,
       nullptr,
       0,
       {},
       nullptr,
       [](const ScopedTempDir& d) {
         std::filesystem::resize_file(d.file("survey.txt"), 1000);
       }},

      // Vistumbler: a broken .vsz is a read error of its file, a .vsz
      // without data.vs1 not one at all.
      {"a .vsz cut in the middle",
       [&](Files& f) { f.summary = vsz.substr(0, vsz.size() / 2); }, 1,
       "Error 6: Unable to read input file!\n", nullptr},
      {"a .vsz with a byte changed", [&](Files& f) { f.summary = vszChanged; },
       1, "Error 6: Unable to read input file!\n", nullptr},
      {"a .vsz without data.vs1",
       [&](Files& f) {
         f.summary = zipArchive({{"notes.txt", vs1}});
       },
       1, "Error 1: Unable to open input file!\n", nullptr},

      // Bounded memory: a line past 1 MiB is a read error of its file, found
      // without reading the rest of it.
      {"a 300 MB summary line without white space",
       [](Files& f) { f.settings = "long.txt\nout\nhtm\n25\nTitle\n"; }, 1,
       "Error 6: Unable to read input file!\n", nullptr,
       [](const ScopedTempDir& d) {
         writeLongLine(d.file("long.txt"), "xxxx", k300Mb);
       }},
      {"a 300 MB summary line after a first word",
       [](Files& f) { f.settings = "long.txt\nout\nhtm\n25\nTitle\n"; }, 1,
       "Error 6: Unable to read input file!\n", nullptr,
       [](const ScopedTempDir& d) {
         writeLongLine(d.file("long.txt"), surveyText(3) + "N ", k300Mb);
       }},
      {"a 300 MB settings line", [](Files& f) { f.settings = ""; }, 1,
       "Error 0: Unable to open quorvel.ini!\n", nullptr,
       [](const ScopedTempDir& d) {
         writeLongLine(d.file("quorvel.ini"), "survey.txt\n", k300Mb);
       }},
      {"a 300 MB table line", [](Files& f) { f.table = ""; }, 1,
       "Error 3: Unable to open macs.dat!\n", endsAtTheMakerCell,
       [](const ScopedTempDir& d) {
         writeLongLine(d.file("macs.dat"), "000625\n", k300Mb);
       }},
      // A header line is read as any other line: one too long is a read
      // error, not a file that cannot be opened.
      {"a 300 MB first line of a WiGLE file",
       [](Files&) {},
       1,
       "Error 6: Unable to read input file!\n",
       nullptr,
       [](const ScopedTempDir& d) {
         writeLongLine(d.file("long.txt"), "WigleWifi-1.6,", k300Mb);
       },
       0,
       {"long.txt"}},
      {"a 300 MB column line of a WiGLE file",
       [](Files&) {},
       1,
       "Error 6: Unable to read input file!\n",
       nullptr,
       [](const ScopedTempDir& d) {
         writeLongLine(d.file("long.txt"), "WigleWifi-1.6\nMAC,SSID,", k300Mb);
       },
       0,
       {"long.txt"}},
      {"a 300 MB header line of a summary named on the command line",
       [](Files&) {},
       1,
       "Error 6: Unable to read input file!\n",
       nullptr,
       [](const ScopedTempDir& d) {
         writeLongLine(d.file("long.txt"), "# $Comment: ", k300Mb);
       },
       0,
       {"long.txt"}},

      // A time that is not a real one from 1980 to 2100 leaves its row
      // without a time; the row is still a network.
      {"WiGLE rows with impossible times",
       [](Files& f) {
         f.summary = std::string(kWigleColumns) +
                     "00:11:22:33:44:55,x,[ESS],1970-01-01 00:00:00,-50,WIFI\n"
                     "00:11:22:33:44:56,y,[ESS],2025-02-31 09:00:00,-50,WIFI\n"
                     "00:11:22:33:44:57,z,[ESS],25-06-05 10:00:60,-50,WIFI\n";
       },
       0, "3 Access Points Processed",
       [](const std::string& page) {
         for (const char* text : {"1970", "02-31", "(GMT)", "0025"}) {
           EXPECT_EQ(std::string::npos, page.find(text)) << text;
         }
       }},
      // Rows that are all unreadable end the run before any output is
      // opened; rows of other radios are rows read, told in the farewell.
      {"a WiGLE file whose every row is unreadable",
       [](Files& f) {
         f.summary = std::string(kWigleColumns) +
                     "00:11,x,[ESS],2025-01-01 00:00:00,-50,WIFI\n"
                     "00:11:22:33:44:55,x,[ESS],someday,-50,WIFI\n";
       },
       1, "Error 6: Unable to read input file!\n", nullptr},
      {"a WiGLE file of other radios only",
       [](Files& f) {
         f.summary = std::string(kWigleColumns) +
                     "00:11:22:33:44:55,x,[LE],2025-01-01 00:00:00,-50,BLE\n"
                     "310260_1,x,LTE,2025-01-01 00:00:00,-50,LTE\n"
                     "00:11:22:33:44:56,x,,2025-01-01 00:00:00,-50,BT\n";
       },
       0,
       "3 rows of other radios (Bluetooth, cell) of survey.txt were left "
       "out\n",
       [](const std::string& page) {
         EXPECT_EQ(std::string::npos, page.find("  <tr>\n"));
       }},

      // An output at the maker table's name is refused there or not, and
      // a refused output leaves nothing at that name for a later run.
      {"a CSV named as the absent maker table",
       [](Files&) {},
       1,
       "Error 8: Unable to write report file!\n",
       [](const std::string&) {},
       [](const ScopedTempDir& d) {
         std::filesystem::remove(d.file("macs.dat"));
       },
       0,
       {"--csv=macs.dat"},
       [](const ScopedTempDir& d) {
         EXPECT_FALSE(std::filesystem::exists(d.file("macs.dat")));
       }},
      {"pages named as the absent maker table",
       [](Files&) {},
       1,
       "Error 2: Unable to open output file!\n",
       nullptr,
       [](const ScopedTempDir& d) {
         std::filesystem::remove(d.file("macs.dat"));
       },
       0,
       {"-o", "macs", "--ext=dat"},
       [](const ScopedTempDir& d) {
         EXPECT_FALSE(std::filesystem::exists(d.file("macs.dat")));
       }},

      {"a CSV named as the maker table beside the first file",
       [](Files&) {},
       1,
       "Error 8: Unable to write report file!\n",
       nullptr,
       [](const ScopedTempDir& d) {
         std::filesystem::create_directory(d.file("d"));
         writeFile(d.file("d/s.txt"), surveyText(3));
       },
       0,
       {"-o", "out", "--ext=htm", "--csv=d/macs.dat", "d/s.txt"},
       [](const ScopedTempDir& d) {
         EXPECT_FALSE(std::filesystem::exists(d.file("d/macs.dat")));
         EXPECT_EQ(std::vector<std::string>{"s.txt"}, fileNames(d.file("d")));
       }},

      // Every output is judged before any is created or emptied: an
      // earlier run's overview and page stay whole when the CSV clashes.
      {"a CSV named as the input, after the overview",
       [](Files&) {},
       1,
       "Error 8: Unable to write report file!\n",
       [](const std::string& page) { EXPECT_EQ("an earlier page", page); },
       [](const ScopedTempDir& d) {
         writeFile(d.file("out.htm"), "an earlier page");
         writeFile(d.file("out-overview.html"), "an earlier overview");
       },
       0,
       {"--overview", "--csv=survey.txt"},
       [](const ScopedTempDir& d) {
         EXPECT_EQ("an earlier overview",
                   readFile(d.file("out-overview.html")));
       }},

      // A page that would grow past the limit on the size of files
      // (`ulimit -f 10`) is a write error: it keeps the 10 KiB written.
      // airodump-ng's files, recognised by their content.
      {"an airodump-ng .csv cut in the middle of a row",
       [](Files& f) {
         const std::string whole = airodumpFile("drive-01.csv");
         f.summary = whole.substr(0, whole.find("02:00:00:00:00:03") + 40);
       },
       0, "1 row of survey.txt could not be read and was left out\n",
       [](const std::string& page) {
         EXPECT_EQ(3u, occurrences(page, "<tr>"));
       }},
      {"an airodump-ng log cut in the middle of a row",
       [](Files& f) {
         const std::string whole = airodumpFile("drive-01.log.csv");
         f.summary = whole.substr(0, whole.find("Cafe, Free") + 4);
       },
       0, "1 row of survey.txt could not be read and was left out\n",
       [](const std::string& page) {
         EXPECT_EQ(10u, occurrences(page, "<tr>"));
       }},
      {"airodump-ng ESSIDs with \", \", quotes, UTF-8 and bytes that are not",
       [](Files& f) { f.summary = airodumpFile("drive-01.csv"); }, 0,
       "9 Access Points Processed",
       [](const std::string& page) {
         for (const char* ssid :
              {">Cafe, Free WiFi </div>", ">Say &quot;hi&quot;, \\o/ </div>",
               ">B&#252;ro </div>", ">caf\xe9. </div>"}) {
           EXPECT_NE(std::string::npos, page.find(ssid)) << ssid;
         }
       }},
      {"an airodump-ng Kismet CSV with ';' and zero bytes in ESSIDs",
       [](Files& f) {
         f.summary = airodumpFile("drive-01.kismet.csv");
         const std::size_t at = f.summary.find("HomeNet");
         f.summary.replace(at, 7, std::string("Ho;me\0", 6) + "Net");
       },
       0, "9 Access Points Processed",
       [](const std::string& page) {
         EXPECT_NE(std::string::npos,
                   page.find(">Ho;me" + std::string(1, '\0') + "Net </div>"));
       }},
      {"a file-size limit of 10 KiB",
       [](Files& f) { f.summary = surveyText(300); }, 1,
       "Error 5: Unable to write output file!\n",
       [](const std::string& page) { EXPECT_EQ(10240u, page.size()); }, nullptr,
       10240},

      // Databases: read-only, never beside them; a torn or foreign one is
      // refused with SQLite's reason.
      {"a Kismet log cut in half",
       [&](Files& f) { f.summary = kismetLog.substr(0, kismetLog.size() / 2); },
       1, "Error 6: Unable to read input file!\n", nullptr},
      {"a Kismet log with its pages overwritten",
       [&](Files& f) {
         f.summary = kismetLog.substr(0, 4096) +
                     std::string(kismetLog.size() - 4096, '\x55');
       },
       1, "Error 6: Unable to read input file!\n", nullptr},
      {"a Kismet log of db_version 3",
       [](Files& f) { f.summary = databaseBytes(kismetSchemaSql(3)); }, 1,
       "Error 1: Unable to open input file!\n", nullptr},
      {"another program's database",
       [](Files& f) { f.summary = databaseBytes("CREATE TABLE t (a);"); }, 1,
       "Error 1: Unable to open input file!\n", nullptr},
      {"SQLite's first bytes and nothing else",
       [](Files& f) { f.summary = std::string("SQLite format 3\0", 16); }, 1,
       "Error 6: Unable to read input file!\n", nullptr},
      {"a Kismet log with the hot journal of a write in progress",
       [&](Files& f) { f.summary = crashed.database; },
       0,
       "has a journal of a write in progress",
       nullptr,
       [&](const ScopedTempDir& d) {
         writeFile(d.file("survey.txt-journal"), crashed.journal);
       },
       0,
       {},
       [](const ScopedTempDir& d) {
         // The committed network only, and nothing new beside the log.
         EXPECT_NE(std::string::npos,
                   readFile(d.file("out.htm")).find("committed"));
         EXPECT_EQ(std::string::npos,
                   readFile(d.file("out.htm")).find("uncommitted"));
         EXPECT_EQ(
             "folder macs.dat out.htm quorvel.ini survey.txt "
             "survey.txt-journal",
             folderNames(d));
       }},
  };
  for (const auto& c : kCases) {
    ScopedTempDir dir;
    Files files;
    c.change(files);
    writeFile(dir.file("quorvel.ini"), files.settings);
    writeFile(dir.file("survey.txt"), files.summary);
    writeFile(dir.file("macs.dat"), files.table);
    std::filesystem::create_directory(dir.file("folder"));
    if (c.setUp) c.setUp(dir);
    std::map<std::string, std::string> before;
    for (const char* name :
         {"quorvel.ini", "survey.txt", "macs.dat", "long.txt",
          "drive.open.part", "survey.txt-journal"}) {
      before[name] = snapshot(dir.file(name));
    }

    ProgramSetup setup = kGuarded;
    setup.fileSizeLimit = c.fileSizeLimit;
    bool changed = false;
    if (c.during) {
      // A small output pipe holds the run at its first rows while the input
      // changes, far before it read past its first chunk.
      setup.outputPipeSize = 4096;
      setup.onOutput = [&](const std::string& output) {
        if (changed ||
            output.find("Access Points Processed") == std::string::npos) {
          return;
        }
        changed = true;
        c.during(dir);
        before["survey.txt"] = snapshot(dir.file("survey.txt"));
      };
    }
    std::vector<std::string> arguments = c.args;
    arguments.insert(arguments.end(), files.arguments.begin(),
                     files.arguments.end());
    ProgramResult result =
        runProgramWith(QUORVEL_BINARY, dir.path(), setup, arguments);
    EXPECT_EQ(c.during != nullptr, changed) << c.name;
    EXPECT_EQ(c.status, result.status) << c.name;
    EXPECT_EQ(0u, result.output.find(kGreeting)) << c.name;
    EXPECT_NE(std::string::npos, result.output.find(c.console))
        << c.name << ":\n"
        << result.output.substr(0, 500);
    // Status 2 is a run that went on without a page.
    EXPECT_EQ(c.status != 1, result.output.find(kFarewell) != std::string::npos)
        << c.name;
    // A failure names the file and the reason on standard error; a run
    // that completes says there at most how it read a records-per-page
    // text that is not a plain number, or which rows it left out.
    if (c.status != 0) {
      EXPECT_EQ(0u, result.errors.rfind("quorvel: ", 0))
          << c.name << ": " << result.errors;
    } else {
      EXPECT_TRUE(result.errors.empty() ||
                  result.errors.find("\" is read as ") != std::string::npos ||
                  result.errors.rfind("quorvel: survey.txt:", 0) == 0)
          << c.name << ": " << result.errors;
    }

    // The inputs are left as they were.
    for (const auto& [name, content] : before) {
      EXPECT_TRUE(content == snapshot(dir.file(name)))
          << c.name << ": " << name;
    }
    const bool pageWritten =
        std::filesystem::is_regular_file(dir.file("out.htm"));
    const std::string page = pageWritten ? readFile(dir.file("out.htm")) : "";
    if (c.status != 1) {
      EXPECT_EQ("</html>", page.substr(page.size() -
                                       std::min<std::size_t>(7, page.size())))
          << c.name;
    }
    if (c.checkPage) {
      SCOPED_TRACE(c.name);
      c.checkPage(page);
    } else if (c.status == 1) {
      EXPECT_FALSE(pageWritten) << c.name;
    }
    if (c.checkFolder) {
      SCOPED_TRACE(c.name);
      c.checkFolder(dir);
    }
  }
}

// quorvel-macs with an output it must not or cannot write as named: the
// source under another name, links, a folder nobody can write.  The
// source is left as it was; a refusal changes nothing; a link keeps
// pointing where it did and its final target gets the table and keeps its
// rights.
TEST(BadInputTest, MacsOutputs) {
  const std::string registry =
      "Registry,Assignment,Organization Name,Organization Address\n"
      "MA-L,000625,New Maker,1 Road\n";
  const std::string oldTable = "000625\nOld Maker\n";
  using SetUp = std::function<void(const std::string& folder)>;
  const struct {
    const char* name;
    std::vector<std::string> args;
    SetUp setUp;
    int status;
    const char* errors;  // a text standard error must hold
    bool replaced;       // tables/real.dat holds the new table
  } kCases[] = {
      {"output is the source",
       {"oui.csv", "oui.csv"},
       nullptr,
       1,
       "oui.csv: refused: it is the source",
       false},
      {"output is the source spelt otherwise",
       {"oui.csv", "../d/oui.csv"},
       nullptr,
       1,
       "refused: it is the source",
       false},
      {"output is a hard link to the source",
       {"oui.csv", "copy.csv"},
       [](const std::string& at) {
         std::filesystem::create_hard_link(at + "/oui.csv", at + "/copy.csv");
       },
       1,
       "copy.csv: refused: it is the source",
       false},
      {"macs.dat links to the source",
       {"oui.csv"},
       [](const std::string& at) { linkTo("oui.csv", at + "/macs.dat"); },
       1,
       "macs.dat: refused: it is the source",
       false},
      {"macs.dat links through a link to a table in another folder",
       {"oui.csv"},
       [&](const std::string& at) {
         std::filesystem::create_directory(at + "/tables");
         writeFile(at + "/tables/real.dat", oldTable);
         ::chmod((at + "/tables/real.dat").c_str(), 0600);
         linkTo("t", at + "/macs.dat");
         linkTo("tables/real.dat", at + "/t");
       },
       0,
       "",
       true},
      {"macs.dat links to nothing",
       {"oui.csv"},
       [](const std::string& at) { linkTo("gone.dat", at + "/macs.dat"); },
       1,
       "macs.dat: a symbolic link to nothing",
       false},
      {"macs.dat links into a folder nobody can write",
       {"oui.csv"},
       [](const std::string& at) { linkTo("/proc/version", at + "/macs.dat"); },
       1,
       "cannot write the table: /proc/version.tmp-",
       false},
  };
  // Each entry of `at` with its content, or a link's target.
  const auto listing = [](const std::string& at) {
    std::string all;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(at)) {
      all += entry.path().string() + " ";
      all += entry.is_symlink()
                 ? std::filesystem::read_symlink(entry.path()).string()
                 : snapshot(entry.path().string());
      all += "\n";
    }
    return all;
  };
  for (const auto& c : kCases) {
    ScopedTempDir dir;
    // A folder of its own, so that "../d/oui.csv" is a second spelling.
    const std::string at = dir.file("d");
    std::filesystem::create_directory(at);
    writeFile(at + "/oui.csv", registry);
    if (c.setUp) c.setUp(at);
    const std::string before = listing(at);
    ProgramResult result = runProgram(QUORVEL_MACS_BINARY, at, "", {}, c.args);
    EXPECT_EQ(c.status, result.status) << c.name;
    EXPECT_NE(std::string::npos, result.errors.find(c.errors))
        << c.name << ": " << result.errors;
    EXPECT_EQ(registry, readFile(at + "/oui.csv")) << c.name;
    if (!c.replaced) {
      EXPECT_EQ(before, listing(at)) << c.name << ": nothing changed";
      continue;
    }
    const std::string table = at + "/tables/real.dat";
    EXPECT_NE(std::string::npos, readFile(table).find("New Maker")) << c.name;
    struct stat st;
    ASSERT_EQ(0, ::stat(table.c_str(), &st)) << c.name;
    EXPECT_EQ(0600u, st.st_mode & 07777) << c.name;
    EXPECT_EQ("t", std::filesystem::read_symlink(at + "/macs.dat").string())
        << c.name;
    EXPECT_EQ("tables/real.dat",
              std::filesystem::read_symlink(at + "/t").string())
        << c.name;
  }
}

// Started with standard descriptors closed, the program opens them on the
// null device first, so no file it opens takes their place and the pages
// hold no console text.
TEST(BadInputTest, ClosedStandardDescriptors) {
  Files files;
  files.settings = "survey.txt\nout\nhtm\n2\nTitle\n";
  const auto runWith = [&](const ScopedTempDir& dir, std::vector<int> closed) {
    writeFile(dir.file("quorvel.ini"), files.settings);
    writeFile(dir.file("survey.txt"), files.summary);
    writeFile(dir.file("macs.dat"), files.table);
    return runProgramWith(QUORVEL_BINARY, dir.path(),
                          {.closed = std::move(closed), .timeLimit = 60});
  };
  ScopedTempDir reference;
  ASSERT_EQ(0, runWith(reference, {}).status);
  const std::string first = readFile(reference.file("out.htm"));
  const std::string second = readFile(reference.file("out_2.htm"));
  ASSERT_NE(std::string::npos, second.find("</html>"));

  static const struct {
    const char* name;
    std::vector<int> closed;
  } kCases[] = {
      {"input and output", {0, 1}},
      {"all three", {0, 1, 2}},
      {"output", {1}},
      {"input", {0}},
      {"error", {2}},
  };
  for (const auto& c : kCases) {
    ScopedTempDir dir;
    ProgramResult result = runWith(dir, c.closed);
    EXPECT_EQ(0, result.status) << c.name;
    EXPECT_TRUE(first == readFile(dir.file("out.htm"))) << c.name;
    EXPECT_TRUE(second == readFile(dir.file("out_2.htm"))) << c.name;
    EXPECT_EQ("", result.errors) << c.name;
    const bool outputOpen =
        std::find(c.closed.begin(), c.closed.end(), 1) == c.closed.end();
    EXPECT_EQ(outputOpen, result.output.find(kFarewell) != std::string::npos)
        << c.name;
  }
}

// A disk that fills up while the pages are written ends the run with
// Error 5.  The pages go to a 64 KiB file system mounted for this run
// alone, which needs the rights to mount one (root, or a user namespace);
// without them the test is skipped, and the in-memory runs still cover it.
TEST(BadInputTest, DiskFullEndsTheRun) {
  const std::string unshare = requireTool("unshare", "util-linux");
  if (unshare.empty()) return;
  ScopedTempDir dir;
  writeFile(dir.file("quorvel.ini"), "survey.txt\npages/out\nhtm\n25\nT\n");
  writeFile(dir.file("survey.txt"), surveyText(300));
  writeFile(dir.file("macs.dat"), manufacturerTable());
  std::filesystem::create_directory(dir.file("pages"));
  ProgramResult result = runProgramWith(
      unshare, dir.path(), kGuarded,
      {"--mount", "/bin/sh", "-c",
       "mount -t tmpfs -o size=64k quorvel-test pages || exit 77; exec \"$0\"",
       QUORVEL_BINARY});
  if (result.status == 77 || result.errors.rfind("unshare", 0) == 0) {
    GTEST_SKIP() << "no rights to mount a file system: " << result.errors;
  }
  EXPECT_EQ(1, result.status);
  const std::string message = "Error 5: Unable to write output file!\n";
  ASSERT_GE(result.output.size(), message.size());
  EXPECT_EQ(message,
            result.output.substr(result.output.size() - message.size()));
  EXPECT_EQ(0u, result.errors.rfind("quorvel: pages/out", 0)) << result.errors;
  EXPECT_NE(std::string::npos, result.errors.find("No space left on device"))
      << result.errors;
  // The file system was the run's own: nothing is left in the folder.
  EXPECT_TRUE(std::filesystem::is_empty(dir.file("pages")));
}

}  // namespace
}  // namespace quorvel::testing
