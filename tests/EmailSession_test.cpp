// SPDX-License-Identifier: MIT
// The weekly run with e-mail and post in one run, in a real terminal (tmux,
// 80 x 25) on a day fixed from outside the program: two employers with an
// e-mail address get a message, handed by msmtp to an SMTP server the test
// runs on 127.0.0.1, the third goes by post; the screens of the questions
// and of the sending are checked as a person sees them, and the data
// directory afterwards.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "records/ContactDetails.h"
#include "records/EmployerFile.h"
#include "tests/support/DataFiles.h"
#include "tests/support/MailServer.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/RealProgram.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

const Date Day{2026, 12, 31};

std::size_t Count(const fs::path& folder) {
  std::size_t count = 0;
  for (const char* part : {"new", "cur"}) {
    if (!fs::exists(folder / part)) continue;
    for (auto it = fs::directory_iterator(folder / part); it != fs::directory_iterator(); ++it)
      ++count;
  }
  return count;
}

// Three employers due on Day: the first and the third with an e-mail
// address (code page 437: ü 129, é 130).
std::vector<records::EmployerRecord> DueEmployers() {
  const int16_t week = static_cast<int16_t>(ScheduleOn(Day).cycleWeek);
  return {
      Employer('L', week, "Frau M\x81ller", "Caf\x82 Central", "", "1 Ring", "Wien 1010", ""),
      Employer('L', week, "Ann Archer", "Acme Corp", "", "12 Elm St", "Springfield, IL 62701", ""),
      Employer('L', week, "", "Globex", "", "4 Ash Ave", "Salem, OR 97301", ""),
  };
}

// The files set up as the program does, the first and third employers
// given an address, the user's settings with `send` and a letter template.
void SetUpEmail(const DataFiles& data, const std::vector<records::EmployerRecord>& employers,
                const std::string& send) {
  platform::FileTable files;
  records::EmployerStore store(files, data.dir.Prefix());
  DataFiles::SetUp(store);
  records::ContactDetails cafe;
  cafe.email = "jobs@cafe.example.at";
  records::ContactDetails globex;
  globex.email = "hr@globex.example.com";
  ASSERT_TRUE(records::WriteContact(store, 1, employers[0], cafe));
  ASSERT_TRUE(records::WriteContact(store, 3, employers[2], globex));
  files.CloseAll();
  WriteText(data.dir.path() / "marrowick.conf",
            "name = Ren\xC3\xA9"
            "e Dupont\nemail = renee@example.org\nsend = " +
                send + "\n");
  WriteText(data.dir.path() / "letter.txt",
            "Subject: Application at {{company}}\n\nDear {{#personnel}}{{personnel}}{{/personnel}}"
            "{{^personnel}}Sir or Madam{{/personnel}},\n\nI am writing to apply.\n\n{{my_name}}\n");
}

// Runs the weekly run to its e-mail question, the post going to merge.txt
// and labels.prn in `work`.
void ToEmailQuestion(ProgramSession& s, const TempDir& work) {
  ASSERT_TRUE(ToAddQuestion(s)) << s.ScreenText();
  ASSERT_TRUE(ToExtractionRun(s)) << s.ScreenText();
  s.Line((work.path() / "merge.txt").string());
  ASSERT_TRUE(s.WaitFor("Enter the device name you wish to type extracted labels to?"));
  s.Line((work.path() / "labels.prn").string());
  ASSERT_TRUE(s.WaitFor("Is this device Epson Compatible (Y,N)?"));
  s.Line("n");
  ASSERT_TRUE(s.WaitFor("E-mail the 2 employers with an e-mail address instead (Y,N)?"))
      << s.ScreenText();
}

TEST(EmailSession, ARunEMailsTheEmployersWithAnAddressAndPostsTheOthers) {
  if (!SessionsAvailable()) GTEST_SKIP() << "tmux, libfaketime or the program is missing";
  if (!MailToolsAvailable()) GTEST_SKIP() << "python3-aiosmtpd or msmtp missing";
  MailServer server;
  ASSERT_TRUE(server.Started());
  const std::vector<records::EmployerRecord> employers = DueEmployers();
  DataFiles data({}, employers);
  SetUpEmail(data, employers, server.SendCommand());
  TempDir work;
  Launch launch;
  launch.date = Day;
  launch.arguments = {ProgramPath(), data.dir.Prefix()};
  ProgramSession s(launch, "tmux-256color", work.path());
  ToEmailQuestion(s, work);
  if (HasFatalFailure()) return;
  const std::string question = s.ScreenText();
  s.Line("y");
  ASSERT_TRUE(s.WaitFor("Send the 2 messages now (Y,N)?")) << s.ScreenText();
  const std::string send = s.ScreenText();
  {
    // The question stands in the plain colours below the last card.
    const ShownScreen shown = s.Shown();
    int row = 0;
    for (int r = 1; r <= 25 && row == 0; ++r) {
      if (shown.Row(r).rfind("Send the 2 messages now (Y,N)?", 0) == 0) row = r;
    }
    ASSERT_NE(row, 0) << send;
    EXPECT_TRUE(shown.Coloured(row, 1, 30, 7, 0)) << shown.ColoursAlong(row, 1, 80);
  }
  s.Line("y");
  ASSERT_TRUE(s.WaitFor("Sending 2 of 2: Globex", std::chrono::milliseconds(20000)))
      << s.ScreenText();
  const std::string sending = s.ScreenText();
  EXPECT_NE(sending.find("Sending 1 of 2: Caf\xC3\xA9 Central"), std::string::npos) << sending;
  if (std::getenv("FERLINT_SHOW_SCREENS") != nullptr) {
    std::fprintf(stderr, "%s\n----\n%s\n----\n%s\n", question.c_str(), send.c_str(),
                 sending.c_str());
  }
  ASSERT_TRUE(s.WaitFor("press RETURN/ENTER to continue?", std::chrono::milliseconds(20000)))
      << s.ScreenText();
  EXPECT_NE(s.ScreenText().find("2 e-mailed, 1 merge line in "), std::string::npos)
      << s.ScreenText();
  s.Keys({"Enter"});
  ASSERT_TRUE(s.WaitFor("5. Quit this weeks job applicants", std::chrono::milliseconds(20000)))
      << s.ScreenText();
  s.Type("5");
  s.Keys({"Enter"});
  const std::optional<int> status = s.WaitForExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0);

  EXPECT_EQ(ReadText(work.path() / "merge.txt"), ExpectedMergeLine(employers[1]));
  EXPECT_EQ(ReadText(work.path() / "labels.prn"), ExpectedLabel(employers[1], false));
  const std::vector<fs::path> received = server.Received();
  ASSERT_EQ(received.size(), 2u);
  ReadBackMessage cafe = ReadMessage(received[0]);
  EXPECT_EQ(cafe.headers["Subject"], "Application at Caf\xC3\xA9 Central");
  EXPECT_EQ(cafe.to, (std::vector<std::pair<std::string, std::string>>{
                         {"Frau M\xC3\xBCller", "jobs@cafe.example.at"}}));
  EXPECT_EQ(cafe.body,
            "Dear Frau M\xC3\xBCller,\n\nI am writing to apply.\n\nRen\xC3\xA9"
            "e Dupont\n");
  EXPECT_EQ(server.RecipientsOf(received[1]), (std::vector<std::string>{"hr@globex.example.com"}));
  EXPECT_EQ(Count(data.dir.path() / "outbox"), 0u);
  EXPECT_EQ(Count(data.dir.path() / "sent"), 2u);
  const std::string log = ReadText(data.dir.path() / "worklog.csv");
  EXPECT_NE(log.find(",mailed application,,,,,\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find(",e-mailed application,,jobs@cafe.example.at,,,\r\n"), std::string::npos)
      << log;
  EXPECT_NE(log.find(",e-mailed application,,hr@globex.example.com,,,\r\n"), std::string::npos)
      << log;
  const std::vector<records::EmployerRecord> after =
      ReadEmployers(data.dir.path() / "employer.dat");
  ASSERT_EQ(after.size(), 3u);
  for (int n = 0; n < 3; ++n) EXPECT_EQ(after[n], AppliedOn(employers[n], Day)) << n + 1;
}

// Where the MIME library cannot be loaded (a broken one first on the
// library path), the Y to the e-mail question ends the program as an
// unrecoverable error, and nothing of the run is kept: the old merge file,
// no label printed, no message in the outbox, no employer recorded as sent.
TEST(EmailSessionWithoutTheMimeLibrary, TheProgramEndsAndNothingOfTheRunIsKept) {
  if (!SessionsAvailable()) GTEST_SKIP() << "tmux, libfaketime or the program is missing";
  ASSERT_TRUE(fs::exists(fs::path(FERLINT_NO_MAIL_LIBRARY_DIR) / "libgmime-3.0.so.0"));
  const std::vector<records::EmployerRecord> employers = DueEmployers();
  DataFiles data({}, employers);
  SetUpEmail(data, employers, "none");
  const std::string contacts = ReadText(data.dir.path() / "contacts.dat");
  TempDir work;
  WriteText(work.path() / "merge.txt", "last week's merge file");
  Launch launch;
  launch.date = Day;
  launch.arguments = {ProgramPath(), data.dir.Prefix()};
  launch.environment = {std::string("LD_LIBRARY_PATH=") + FERLINT_NO_MAIL_LIBRARY_DIR};
  ProgramSession s(launch, "tmux-256color", work.path());
  ToEmailQuestion(s, work);
  if (HasFatalFailure()) return;
  s.Line("y");
  ASSERT_TRUE(s.WaitFor("Advanced feature unavailable UNRECOVERABLE ERROR")) << s.ScreenText();
  if (std::getenv("FERLINT_SHOW_SCREENS") != nullptr)
    std::fprintf(stderr, "%s\n", s.ScreenText().c_str());
  EXPECT_EQ(s.WaitForExit(), std::optional<int>(1));
  EXPECT_EQ(ReadText(work.path() / "merge.txt"), "last week's merge file");
  // The label device is opened in place when it is named; nothing was printed on it.
  EXPECT_EQ(ReadText(work.path() / "labels.prn"), "");
  EXPECT_EQ(Count(data.dir.path() / "outbox"), 0u);
  EXPECT_FALSE(fs::exists(data.dir.path() / "worklog.csv"));
  EXPECT_EQ(ReadEmployers(data.dir.path() / "employer.dat"), employers);
  EXPECT_EQ(ReadText(data.dir.path() / "contacts.dat"), contacts);
}

}  // namespace
