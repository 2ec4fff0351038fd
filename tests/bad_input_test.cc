// Broken and hostile inputs, end to end: the console, the exit status and
// the files on disk afterwards.  The inputs are left byte for byte as they
// were, whatever happens.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "console_text.h"
#include "program_runner.h"
#include "survey_fixture.h"
#include "test_util.h"

namespace quorvel::testing {
namespace {

struct Files {
  std::string settings = "survey.txt\nout\nhtm\n25\nTitle\n";
  std::string summary = surveyText(3);
  std::string table = manufacturerTable();
};

TEST(BadInputTest, Table) {
  const std::string dataLine = surveyDataLine(0);
  static const struct {
    const char* name;
    std::function<void(Files&)> change;
    int status;
    const char* console;  // a text the transcript must hold
    std::function<void(const std::string& page)> checkPage;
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
      {"1 MiB ssid",
       [](Files& f) {
         f.summary = "N 1\tW 2\t( " + std::string(1 << 20, 'S') +
                     " )\tBSS\t( 00:06:25:00:00:01 )\tt\t[ 5 1 1 ]\t#\t1\t\n";
       },
       0, "1 Access Points Processed",
       [](const std::string& page) {
         EXPECT_NE(std::string::npos, page.find(std::string(1 << 20, 'S')));
       }},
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
      {"records per page 0",
       [](Files& f) { f.settings = "survey.txt\nout\nhtm\n0\nT\n"; }, 1,
       "Error 4: Records per page must be at least 1!\n", nullptr},
      {"records per page -5",
       [](Files& f) { f.settings = "survey.txt\nout\nhtm\n-5\nT\n"; }, 1,
       "Error 4: Records per page must be at least 1!\n", nullptr},
      {"records per page abc",
       [](Files& f) { f.settings = "survey.txt\nout\nhtm\nabc\nT\n"; }, 1,
       "Error 4: Records per page must be at least 1!\n", nullptr},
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
  };
  for (const auto& c : kCases) {
    ScopedTempDir dir;
    Files files;
    c.change(files);
    writeFile(dir.file("quorvel.ini"), files.settings);
    writeFile(dir.file("survey.txt"), files.summary);
    writeFile(dir.file("macs.dat"), files.table);
    std::filesystem::create_directory(dir.file("folder"));

    ProgramResult result = runProgram(QUORVEL_BINARY, dir.path());
    EXPECT_EQ(c.status, result.status) << c.name;
    EXPECT_EQ(0u, result.output.find(kGreeting)) << c.name;
    EXPECT_NE(std::string::npos, result.output.find(c.console))
        << c.name << ":\n"
        << result.output.substr(0, 500);
    EXPECT_EQ(c.status == 0, result.output.find(kFarewell) != std::string::npos)
        << c.name;
    // A failure names the file and the reason on standard error.
    EXPECT_EQ(c.status != 0, result.errors.rfind("quorvel: ", 0) == 0)
        << c.name << ": " << result.errors;

    EXPECT_EQ(files.settings, readFile(dir.file("quorvel.ini"))) << c.name;
    EXPECT_EQ(files.summary, readFile(dir.file("survey.txt"))) << c.name;
    EXPECT_EQ(files.table, readFile(dir.file("macs.dat"))) << c.name;
    if (c.status == 0) {
      const std::string page = readFile(dir.file("out.htm"));
      EXPECT_EQ("</html>", page.substr(page.size() - 7)) << c.name;
      if (c.checkPage) c.checkPage(page);
    } else {
      EXPECT_FALSE(fileExists(dir.file("out.htm"))) << c.name;
    }
  }
}

}  // namespace
}  // namespace quorvel::testing
