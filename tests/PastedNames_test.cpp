// SPDX-License-Identifier: MIT
// Names as people write them, pasted into the real program in a real
// terminal (tmux, 80 x 25): accented letters, a typographic apostrophe,
// quotes and dash, letters code page 437 lacks and the euro sign go into the
// entry form as the plain forms the loader gives them, the prompt area says
// so once a field, the name is then found by its plain spelling, and a line
// question says the same while its answer is typed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/EmployerRecord.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/RealProgram.h"
#include "tests/support/TempDir.h"

namespace {

using namespace testing_support;

std::string Field(const std::string& field) {
  return std::string(records::WithoutTrailingBlanks(field));
}

TEST(PastedNames, AreStoredInTheirPlainFormsAndFoundByThem) {
  if (!SessionsAvailable()) GTEST_SKIP() << "tmux, libfaketime or the program is missing";
  TempDir data;
  TempDir work;
  WriteEmployers(data.path() / "employer.dat", {});
  WriteText(data.path() / "deleted.rec", DeletedRecText({}));
  Launch launch;
  launch.arguments = {ProgramPath(), data.Prefix()};
  ProgramSession s(launch, "tmux-256color", work.path());
  ASSERT_TRUE(ToAddQuestion(s)) << s.ScreenText();
  s.Line("y");
  ASSERT_TRUE(s.WaitFor("Extraction code"));
  s.Keys({"Enter", "Enter"});

  // Each field pasted whole, as a paste delivers it; the prompt area's last
  // row names the first character changed in it.
  const struct Pasted {
    const char* question;
    std::string utf8;
    std::string shown;
    std::string notice;
  } pasted[] = {
      {"Personnel is the person or department", "Se\u00e1n O\u2019Brien", "Se\u00e1n O'Brien",
       "U+2019 stored as '"},
      {"Company is the institution", "\u201con call\u201d Nursing", "\"on call\" Nursing",
       "U+201C stored as \""},
      {"", "Site office \u2013 Dock 3", "Site office - Dock 3", "U+2013 stored as -"},
      {"", "", "", ""},
      {"", "S\u00e3o Paulo \u0141\u00f3d\u017a S\u00f8ren 50\u20ac",
       "Sao Paulo L\u00f3dz Soren 50EUR", "U+00E3 stored as a"},
  };
  for (const Pasted& p : pasted) {
    SCOPED_TRACE(p.utf8);
    if (*p.question != '\0') {
      ASSERT_TRUE(s.WaitFor(p.question)) << s.ScreenText();
    }
    if (!p.utf8.empty()) {
      s.Paste(p.utf8);
      EXPECT_TRUE(s.WaitFor(p.shown)) << s.ScreenText();
      EXPECT_TRUE(s.WaitForAt(23, 5, p.notice)) << s.ScreenText();
    }
    s.Keys({"Enter"});
  }
  s.Keys({"Enter"});
  ASSERT_TRUE(s.WaitFor("Is the that entered here complete")) << s.ScreenText();
  s.Type("y");
  ASSERT_TRUE(s.WaitFor("Press {Return/Enter} to add another record"));
  const std::vector<records::EmployerRecord> stored = ReadEmployers(data.path() / "employer.dat");
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(Field(stored[0].personnel), "Se\xA0n O'Brien");
  EXPECT_EQ(Field(stored[0].company), "\"on call\" Nursing");
  EXPECT_EQ(Field(stored[0].location), "Site office - Dock 3");
  EXPECT_EQ(Field(stored[0].cityStateZip),
            "Sao Paulo L\xA2"
            "dz Soren 50EUR");

  // Found by the apostrophe as it is typed on a keyboard.
  s.Keys({"Enter"});
  ASSERT_TRUE(s.WaitFor("any more to add (Y,N)?"));
  s.Line("n");
  ASSERT_TRUE(s.WaitForAt(25, 5, "F2 find by name")) << s.ScreenText();
  s.Keys({"F2"});
  ASSERT_TRUE(s.WaitFor("Find by name:"));
  s.Type("o'brien");
  ASSERT_TRUE(s.WaitFor("1 of 1 employers")) << s.ScreenText();
  s.Escape();
  ASSERT_TRUE(s.WaitForAt(18, 5, "What record do you want to edit 0 for none?")) << s.ScreenText();

  // A line question: the plain form echoed, the notice on the prompt area's
  // last row while the answer is typed.
  s.Line("0");
  ASSERT_TRUE(s.WaitFor("What record do you what to Delete 0 for none?"));
  s.Line("0");
  ASSERT_TRUE(s.WaitFor("you want written ?")) << s.ScreenText();
  s.Paste("O\u2019Brien\u2013letters.txt");
  EXPECT_TRUE(s.WaitFor("you want written ? O'Brien-letters.txt")) << s.ScreenText();
  EXPECT_TRUE(s.WaitForAt(23, 5, "U+2019 stored as '")) << s.ScreenText();
}

}  // namespace
