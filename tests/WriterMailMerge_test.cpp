// SPDX-License-Identifier: MIT
// The merge files of a real weekly run (the real program in a real terminal,
// tmux 80 x 25) merged by LibreOffice Writer's own mail merge, without a
// screen, through scripts/mail-merge-check: the CSV file with Writer's
// settings for a .csv file, the backslash file with the settings the README
// gives for it. Every employer gets one letter, with the accented letters,
// the comma and the double quote of the records as they were; in the CSV
// file a note of digits keeps its leading zero. Skipped where Writer, its
// database parts or its Python bridge are not installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/ProgramSession.h"
#include "tests/support/RealProgram.h"
#include "tests/support/TempDir.h"
#include "tests/support/Tmux.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

const Date Day{1987, 6, 15};
constexpr int CycleWeek = 4;
const std::string Office = "/usr/lib/libreoffice/program/";

// What the check needs: Writer, the database document and the text driver
// (the address list), and the Python bridge of /usr/bin/python3.
bool WriterAvailable() {
  for (const char* part : {"libswlo.so", "libdbaxmllo.so", "libflatlo.so"}) {
    if (!fs::exists(Office + part)) return false;
  }
  return RunCommand("/usr/bin/python3 -c 'import uno' 2>&1 && echo found").find("found") !=
         std::string::npos;
}

// Employers with accented names (code page 437), a comma and a double
// quote inside fields and an empty location.
std::vector<records::EmployerRecord> Punctuated() {
  return {Employer('L', CycleWeek,
                   "Ren\x82"
                   "e Fa\xE1",
                   "Smith, Jones & Co", "The \"Old\" Mill", "1 Elm St", "Springfield, IL 62701",
                   "met at the fair, \"call\""),
          Employer('L', CycleWeek, "Se\xA0n O'Brien", "M\x81ller GmbH", "", "2 Main St",
                   "Salem, OR 97301", "")};
}
// Employers without a comma anywhere and notes of digits with a leading
// zero: Writer takes a column of bare digits in such a file for numbers.
std::vector<records::EmployerRecord> Digits() {
  return {Employer('L', CycleWeek, "J\x81rgen \"Jo\" Wei\xE1",
                   "B\x84"
                   "ckerei Gro\xE1",
                   "", "Hauptstr. 5", "80335 M\x81nchen", "0897654321"),
          Employer('L', CycleWeek, "Zo\x89 Adams", "Acme Ltd", "Unit 4", "9 High St",
                   "Leeds LS1 4AB", "0113496")};
}

// `printed` with each line cut after " Date".
std::string UpToTheDates(const std::string& printed) {
  std::string cut;
  std::size_t at = 0;
  while (at < printed.size()) {
    const std::size_t end = std::min(printed.find('\n', at), printed.size());
    const std::string line = printed.substr(at, end - at);
    const std::size_t date = line.find(" Date");
    cut += (date == std::string::npos ? line : line.substr(0, date + 5)) + "\n";
    at = end + 1;
  }
  return cut;
}

// The merge file of one weekly run into `merge` (labels to a plain file).
void RunTheWeek(const fs::path& merge, const std::vector<records::EmployerRecord>& employers) {
  TempDir data;
  TempDir work;
  WriteEmployers(data.path() / "employer.dat", employers);
  WriteText(data.path() / "deleted.rec", DeletedRecText({}));
  WriteIndex(data.path() / LocalIndexName(CycleWeek), {1, 2});
  Launch launch;
  launch.date = Day;
  launch.arguments = {ProgramPath(), data.Prefix()};
  ProgramSession s(launch, "tmux-256color", work.path());
  ASSERT_TRUE(ToAddQuestion(s)) << s.ScreenText();
  ASSERT_TRUE(ToExtractionRun(s)) << s.ScreenText();
  s.Line(merge.string());
  ASSERT_TRUE(s.WaitFor("extracted labels to?")) << s.ScreenText();
  s.Line((work.path() / "labels.prn").string());
  ASSERT_TRUE(s.WaitFor("Epson Compatible (Y,N)?")) << s.ScreenText();
  s.Line("n");
  ASSERT_TRUE(s.WaitFor("5. Quit this weeks job applicants")) << s.ScreenText();
  s.Type("5");
  s.Keys({"Enter"});
  ASSERT_EQ(s.WaitForExit(), std::optional<int>(0));
}

TEST(WriterMailMerge, BothMergeFilesGiveOneLetterPerEmployerWithTheirTexts) {
  if (!SessionsAvailable()) GTEST_SKIP() << "tmux, libfaketime or the program is missing";
  if (!WriterAvailable()) {
    GTEST_SKIP() << "LibreOffice Writer is not installed: apt-get install libreoffice-writer-nogui "
                    "libreoffice-base-nogui python3-uno";
  }
  // The letters as the check prints them, up to the date (which Writer
  // may show in the short form of its locale).
  const struct {
    const char* name;
    const char* option;
    std::vector<records::EmployerRecord> employers;
    std::vector<std::string> letters;
  } cases[] = {
      {"letters.csv",
       "",
       Punctuated(),
       {"[Ren\xC3\xA9"
        "e Fa\xC3\x9F|Smith, Jones & Co|The \"Old\" Mill|1 Elm St|Springfield, IL 62701] "
        "Note: met at the fair, \"call\" Record 1 Date",
        "[Se\xC3\xA1n O'Brien|M\xC3\xBCller GmbH||2 Main St|Salem, OR 97301] Note:  Record 2 "
        "Date"}},
      {"digits.csv",
       "",
       Digits(),
       {"[J\xC3\xBCrgen \"Jo\" Wei\xC3\x9F|B\xC3\xA4"
        "ckerei Gro\xC3\x9F||Hauptstr. 5|80335 M\xC3\xBCnchen] "
        "Note: 0897654321 Record 1 Date",
        "[Zo\xC3\xAB Adams|Acme Ltd|Unit 4|9 High St|Leeds LS1 4AB] Note: 0113496 Record 2 Date"}},
      // No record number in the backslash file.
      {"merge.txt",
       "--backslash ",
       Punctuated(),
       {"[Ren\xC3\xA9"
        "e Fa\xC3\x9F|Smith, Jones & Co|The \"Old\" Mill|1 Elm St|Springfield, IL 62701] "
        "Note: met at the fair, \"call\" Record  Date",
        "[Se\xC3\xA1n O'Brien|M\xC3\xBCller GmbH||2 Main St|Salem, OR 97301] Note:  Record  Date"}},
  };
  TempDir out;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path merge = out.path() / c.name;
    RunTheWeek(merge, c.employers);
    ASSERT_TRUE(fs::exists(merge));
    const std::string printed =
        RunCommand("/usr/bin/python3 " +
                   ShellQuote(std::string(FERLINT_SOURCE_DIR) + "/scripts/mail-merge-check") + " " +
                   c.option + ShellQuote(merge.string()) + " 2>/dev/null; echo \"status $?\"");
    std::string expected;
    for (const std::string& letter : c.letters) expected += letter + "\n";
    EXPECT_EQ(UpToTheDates(printed), expected + "2 letters for 2 employers\nstatus 0\n") << printed;
  }
}

}  // namespace
