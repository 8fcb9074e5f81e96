// SPDX-License-Identifier: MIT
// The weekly run with its e-mail channel, in process on a data directory of
// the test's own: the questions as typed answers, the messages handed
// through msmtp to an SMTP server the test runs on 127.0.0.1 and read back
// with Python's email package, the post outputs, the histories and the log.
#include "app/EmailRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "app/CreationMenu.h"
#include "app/ExtractionRun.h"
#include "app/Program.h"
#include "console/Console.h"
#include "records/ContactDetails.h"
#include "records/EmployerFile.h"
#include "records/History.h"
#include "tests/support/DataFiles.h"
#include "tests/support/Employers.h"
#include "tests/support/MailServer.h"
#include "tests/support/PdfReading.h"
#include "tests/support/TestConsole.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using records::EmployerRecord;
using testing_support::MailServer;
using testing_support::ReadBackMessage;
using testing_support::ReadText;
using testing_support::WriteText;

EmployerRecord Employer(const std::string& personnel, const std::string& company,
                        int16_t week = 3) {
  return testing_support::Employer('L', week, personnel, company, "", "1 Main St",
                                   "Springfield, IL 62701", "");
}

// 1 Jürgen Groß at Café Ωmega (e-mail), 2 Acme Corp (post only), 3 Globex
// (e-mail), all due in cycle week 3. Code page 437: ü 129, ß 225, é 130, Ω 234.
const EmployerRecord Cafe = Employer("J\x81rgen Gro\xE1", "Caf\x82 \xEAmega");
const EmployerRecord Acme = Employer("Ann Archer", "Acme Corp");
const EmployerRecord Globex = Employer("", "Globex");
const std::string CafeAddress = "jobs@cafe.example.de";
const std::string GlobexAddress = "hr@globex.example.com";

std::string Cv() { return std::string("%PDF-1.4\n") + std::string(5000, '\xb5') + "\n%%EOF\n"; }

class EmailRunTest : public ::testing::Test, public testing_support::TestConsole {
 protected:
  EmailRunTest() : TestConsole({12, 31, 2026}) {}

  void SetUp() override {
    if (!testing_support::MailToolsAvailable()) GTEST_SKIP() << "python3-aiosmtpd or msmtp missing";
    program.store.dataPrefix = dir.Prefix();
    program.schedule = calendar::ComputeSchedule("12-31-2026");
    program.schedule.cycleWeek = 3;
    program.schedule.weekOfQuarter = 7;
    SetUpFiles(program);
    ASSERT_TRUE(records::WriteContact(program.store, 1, Cafe, Details(CafeAddress)));
    ASSERT_TRUE(records::WriteContact(program.store, 3, Globex, Details(GlobexAddress)));
    WriteText(dir.path() / "cv.pdf", Cv());
    WriteText(
        dir.path() / "letter.txt",
        "Subject: Application {{#personnel}}to {{personnel}} {{/personnel}}at {{company}}\n\n"
        "{{#personnel}}Dear {{personnel}},{{/personnel}}{{^personnel}}Dear Sir or "
        "Madam,{{/personnel}}\n\n"
        "I would like to work at {{company}} and am writing to ask whether you have an opening for "
        "someone like me.\n\nYours sincerely,\n{{my_name}}\n");
    files.SetTimeLimits(2000, 20000);
    // Every screen shown, as the user saw it before the next replaced it.
    terminal.onPresent = [this] { seen += Screen(); };
  }
  static records::ContactDetails Details(const std::string& email) {
    records::ContactDetails details;
    details.email = email;
    return details;
  }
  void Settings(const std::string& send, const std::string& more = "") {
    WriteText(dir.path() / "marrowick.conf",
              "name = Ren\xC3\xA9"
              "e Dupont\nemail = renee@example.org\ncv = cv.pdf\nsend = " +
                  send + "\n" + more);
  }
  // Runs the extraction with the post answers, then `answers`.
  void Run(const std::vector<std::string>& answers) {
    terminal.TypeLine(merge.string());
    terminal.TypeLine(labels.string());
    terminal.TypeLine("N");
    for (const std::string& answer : answers) terminal.TypeLine(answer);
    ExtractionRun(program);
  }
  // Whether a screen shown during the run held `text` on one row.
  bool Shows(const std::string& text) const {
    return (seen + Screen()).find(text) != std::string::npos;
  }
  std::string Screen() const {
    std::string all;
    for (int row = 1; row <= 25; ++row) all += console.screen.Text(row) + "\n";
    return all;
  }
  std::string seen;
  std::vector<std::string> Folder(const std::string& name) const {
    std::vector<std::string> names;
    for (const char* part : {"new", "cur"}) {
      if (!fs::exists(dir.path() / name / part)) continue;
      for (const auto& entry : fs::directory_iterator(dir.path() / name / part))
        names.push_back(entry.path().string());
    }
    return names;
  }
  // The log's rows (without the header), their method and email cells.
  std::vector<std::string> LogRows() const {
    std::vector<std::string> rows;
    std::istringstream lines(ReadText(dir.path() / "worklog.csv"));
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) rows.push_back(line.substr(0, line.size() - 1));
    return rows;
  }
  std::string History(int16_t n) {
    EmployerRecord record;
    EXPECT_TRUE(records::ReadEmployer(program.store, n, record));
    return record.history.substr(0, 6);
  }

  testing_support::DataFiles data{{}, {Cafe, Acme, Globex}};
  const testing_support::TempDir& dir = data.dir;
  fs::path merge = dir.path() / "merge.txt";
  fs::path labels = dir.path() / "labels.prn";
  platform::FileTable files;
  Program program{console, files, {}};
};

TEST_F(EmailRunTest, EmployersWithAnAddressAreEMailedAndTheOthersGoByPost) {
  MailServer server;
  ASSERT_TRUE(server.Started());
  Settings(server.SendCommand());
  Run({"Y", "Y", ""});
  EXPECT_TRUE(Shows("E-mail the 2 employers with an e-mail address instead (Y,N)? Y")) << seen;
  // The closing screen counts each channel.
  EXPECT_TRUE(Shows("2 e-mailed, 1 merge line in ")) << seen;
  EXPECT_TRUE(Shows("Send the 2 messages now (Y,N)? Y")) << seen;
  EXPECT_TRUE(Shows("Sending 2 of 2: Globex")) << seen;
  // Only Acme by post.
  EXPECT_EQ(ReadText(merge), "Ann Archer\\Acme Corp\\\\1 Main St\\Springfield, IL 62701\\\r\n");
  EXPECT_NE(ReadText(labels).find("Acme Corp"), std::string::npos);
  EXPECT_EQ(ReadText(labels).find("Globex"), std::string::npos);

  const std::vector<fs::path> received = server.Received();
  ASSERT_EQ(received.size(), 2u);
  ReadBackMessage cafe = testing_support::ReadMessage(received[0]);
  EXPECT_TRUE(cafe.defects.empty()) << cafe.defects.front();
  EXPECT_EQ(
      cafe.from,
      (std::vector<std::pair<std::string, std::string>>{{"Renée Dupont", "renee@example.org"}}));
  EXPECT_EQ(cafe.to,
            (std::vector<std::pair<std::string, std::string>>{{"Jürgen Groß", CafeAddress}}));
  EXPECT_EQ(cafe.headers["Subject"], "Application to Jürgen Groß at Café Ωmega");
  EXPECT_EQ(
      cafe.body,
      "Dear Jürgen Groß,\n\nI would like to work at Café Ωmega and am writing to ask whether you\n"
      "have an opening for someone like me.\n\nYours sincerely,\nRenée Dupont\n");
  ASSERT_EQ(cafe.attachments.size(), 1u);
  EXPECT_EQ(cafe.attachments[0].fileName, "cv.pdf");
  EXPECT_TRUE(cafe.attachments[0].bytes == Cv());
  EXPECT_EQ(server.RecipientsOf(received[1]), (std::vector<std::string>{GlobexAddress}));

  EXPECT_TRUE(Folder("outbox").empty());
  EXPECT_EQ(Folder("sent").size(), 2u);
  const std::vector<std::string> rows = LogRows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_TRUE(rows[0].starts_with("2026-12-31,2,Acme Corp,")) << rows[0];
  EXPECT_TRUE(rows[0].ends_with(",mailed application,,,,,")) << rows[0];
  EXPECT_TRUE(rows[1].starts_with("2026-12-31,1,Café Ωmega,")) << rows[1];
  EXPECT_TRUE(rows[1].ends_with(",e-mailed application,," + CafeAddress + ",,,")) << rows[1];
  EXPECT_TRUE(rows[2].ends_with(",e-mailed application,," + GlobexAddress + ",,,")) << rows[2];
  for (int16_t n : {int16_t{1}, int16_t{2}, int16_t{3}}) EXPECT_EQ(History(n), "311226") << n;
}

// The setting send_pause: the run waits that long between two messages it
// hands over (not before the first, not after the last), on the program's
// clock.
TEST_F(EmailRunTest, TheSendPauseIsWaitedBetweenTwoMessages) {
  MailServer server;
  ASSERT_TRUE(server.Started());
  Settings(server.SendCommand(), "send_pause = 2\n");
  Run({"Y", "Y", ""});
  EXPECT_TRUE(Shows("Sending 2 of 2: Globex")) << seen;
  EXPECT_EQ(server.Received().size(), 2u);
  EXPECT_EQ(clock.waits, std::vector<int>{2000});
}

TEST_F(EmailRunTest, TheSendPauseIsInWholeSecondsUpToAnHour) {
  const struct {
    const char* setting;
    int seconds;
  } cases[] = {
      {"", 0},     {"0", 0},  {"5", 5},       {"90 seconds", 90}, {"1.5", 1},
      {"soon", 0}, {"-3", 0}, {"3600", 3600}, {"3601", 3600},     {"99999999999999999999", 3600}};
  for (const auto& c : cases) {
    records::Settings settings;
    settings.send = "none";
    settings.sendPause = c.setting;
    EXPECT_EQ(MailSenderOf(program, settings).pauseSeconds, c.seconds) << c.setting;
  }
}

TEST_F(EmailRunTest, ARefusedMessageStaysUnrecordedAndTheNextRunSendsIt) {
  {
    MailServer refusing({{CafeAddress}, false});
    ASSERT_TRUE(refusing.Started());
    Settings(refusing.SendCommand());
    Run({"Y", "Y", "", ""});
    EXPECT_TRUE(Shows("1 e-mailed, 1 left in outbox/")) << seen;
    EXPECT_TRUE(Shows("  Not sent: msmtp: recipient address " + CafeAddress + " not accepted"))
        << seen;
    EXPECT_EQ(refusing.Received().size(), 1u);
  }
  EXPECT_EQ(Folder("outbox").size(), 1u);
  EXPECT_EQ(Folder("sent").size(), 1u);
  std::vector<std::string> rows = LogRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_TRUE(rows[1].ends_with(",e-mailed application,," + GlobexAddress + ",,,")) << rows[1];
  EXPECT_EQ(History(1), Cafe.history.substr(0, 6));

  // The next run offers it first; the run goes on as ever after it, and
  // writes no second message for Café Ωmega on the same day.
  MailServer server;
  ASSERT_TRUE(server.Started());
  Settings(server.SendCommand());
  console.screen.Clear();
  terminal.TypeLine("Y");
  terminal.TypeLine("");
  Run({"Y", ""});
  EXPECT_TRUE(Shows("1 message from an earlier run was not sent: send it now (Y,N)? Y")) << seen;
  EXPECT_TRUE(Shows("Sending 1 of 1: Caf\x82 \xEAmega")) << seen;
  // Today's message for Caf\x82 \xEAmega is the one sent: no question of a new one for it.
  EXPECT_TRUE(Shows("E-mail the 2 employers")) << seen;
  ASSERT_EQ(server.Received().size(), 1u);
  EXPECT_EQ(server.RecipientsOf(server.Received()[0]), (std::vector<std::string>{CafeAddress}));
  EXPECT_TRUE(Folder("outbox").empty());
  EXPECT_EQ(Folder("sent").size(), 2u);
  rows = LogRows();
  ASSERT_EQ(rows.size(), 3u) << ReadText(dir.path() / "worklog.csv");
  EXPECT_TRUE(rows[2].starts_with("2026-12-31,1,Café Ωmega,")) << rows[2];
  EXPECT_TRUE(rows[2].ends_with(",e-mailed application,," + CafeAddress + ",,,")) << rows[2];
  EXPECT_EQ(History(1), "311226");
}

// Messages sent that cannot be moved to sent/ (its cur/ made immutable, as
// root may not write it then either) are recorded as sent and stay in the
// outbox, and no later run offers them again: they go to sent/ at the start
// of the first run that can move them.
TEST_F(EmailRunTest, SentMessagesThatCannotBeMovedAreNeverSentTwice) {
  MailServer server;
  ASSERT_TRUE(server.Started());
  Settings(server.SendCommand());
  const fs::path cur = dir.path() / "sent" / "cur";
  fs::create_directories(cur);
  if (std::system(("chattr +i '" + cur.string() + "' 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "a file system without chattr, or no right to use it";
  }
  struct Unlock {
    fs::path path;
    ~Unlock() {
      if (std::system(("chattr -i '" + path.string() + "' 2>/dev/null").c_str()) != 0)
        ADD_FAILURE() << path;
    }
  } unlock{cur};
  std::vector<platform::ErrorCode> failures;
  files.SetFailureHandler([&failures](platform::ErrorCode code) {
    failures.push_back(code);
    return platform::ErrorAction::ContinueNext;
  });
  Run({"Y", "Y", "", ""});
  EXPECT_TRUE(Shows("  Sent; it cannot be moved to sent/ and stays in outbox/, marked as sent"))
      << seen;
  EXPECT_TRUE(Shows("2 e-mailed, 1 merge line in ")) << seen;
  // Each move's failure went to the handler (among what the run passes over).
  EXPECT_EQ(std::count(failures.begin(), failures.end(), platform::Error::PermissionDenied), 2);
  const std::size_t failed = failures.size();
  EXPECT_EQ(server.Received().size(), 2u);
  EXPECT_EQ(Folder("outbox").size(), 2u);
  const std::vector<std::string> rows = LogRows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_TRUE(rows[1].ends_with(",e-mailed application,," + CafeAddress + ",,,")) << rows[1];
  EXPECT_TRUE(rows[2].ends_with(",e-mailed application,," + GlobexAddress + ",,,")) << rows[2];

  // The next run's start offers nothing (and hands nothing over) while they
  // cannot be moved, and moves them once they can.
  EXPECT_FALSE(OfferEarlierMessages(program));
  EXPECT_EQ(server.Received().size(), 2u);
  EXPECT_EQ(Folder("outbox").size(), 2u);
  ASSERT_EQ(std::system(("chattr -i '" + cur.string() + "'").c_str()), 0);
  EXPECT_FALSE(OfferEarlierMessages(program));
  EXPECT_TRUE(Folder("outbox").empty());
  EXPECT_EQ(Folder("sent").size(), 2u);
  EXPECT_FALSE(fs::exists(dir.path() / "outbox" / ".sent"));
  EXPECT_EQ(server.Received().size(), 2u);
  EXPECT_EQ(failures.size(), failed);
  EXPECT_EQ(LogRows().size(), 3u);
}

TEST_F(EmailRunTest, WithoutASendCommandTheMessagesAreWrittenAndRecordedAsNotSent) {
  Settings("none");
  Run({"Y", ""});
  EXPECT_FALSE(Shows("Send the")) << seen;
  EXPECT_TRUE(Shows("2 e-mails in outbox/, not sent")) << seen;
  EXPECT_EQ(Folder("outbox").size(), 2u);
  const std::vector<std::string> rows = LogRows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_TRUE(rows[1].ends_with(",\"e-mail written, not sent\",," + CafeAddress + ",,,"))
      << rows[1];
  EXPECT_TRUE(rows[2].ends_with(",\"e-mail written, not sent\",," + GlobexAddress + ",,,"))
      << rows[2];
  EXPECT_EQ(History(3), "311226");
}

TEST_F(EmailRunTest, NoToTheQuestionSendsEveryoneByPost) {
  Settings("none");
  Run({"N"});
  std::istringstream merged(ReadText(merge));
  int lines = 0;
  for (std::string line; std::getline(merged, line);) ++lines;
  EXPECT_EQ(lines, 3);
  EXPECT_TRUE(Folder("outbox").empty());
  for (const std::string& row : LogRows())
    EXPECT_NE(row.find(",mailed application,"), std::string::npos) << row;
}

TEST_F(EmailRunTest, ACvThatIsNoPdfIsRefusedAndTheQuestionAskedAgain) {
  Settings("none");
  WriteText(dir.path() / "cv.pdf", "PK\x03\x04 not a PDF");
  Run({"Y", "N"});
  EXPECT_TRUE(Shows("is not a PDF")) << seen;
  EXPECT_FALSE(fs::exists(dir.path() / "outbox"));
  std::istringstream merged(ReadText(merge));
  int lines = 0;
  for (std::string line; std::getline(merged, line);) ++lines;
  EXPECT_EQ(lines, 3);
}

TEST_F(EmailRunTest, ACommandThatNeverAnswersIsEndedAndNothingIsRecordedForItsEmployers) {
  MailServer silent({{}, true});
  ASSERT_TRUE(silent.Started());
  Settings(silent.SendCommand());
  files.SetTimeLimits(2000, 1000);
  Run({"Y", "Y", "", ""});
  EXPECT_TRUE(Shows("  Not sent: the mail command did not answer within 1 second")) << seen;
  EXPECT_TRUE(Shows("2 messages stay in the outbox, to be sent by a later run")) << seen;
  EXPECT_EQ(Folder("outbox").size(), 2u);
  const std::vector<std::string> rows = LogRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_TRUE(rows[0].starts_with("2026-12-31,2,Acme Corp,")) << rows[0];
  EXPECT_EQ(History(1), Cafe.history.substr(0, 6));
}

TEST_F(EmailRunTest, WithAttachLetterEachMessageCarriesItsLetterAsAPdf) {
  if (!testing_support::PdfToolsAvailable()) GTEST_SKIP() << "poppler-utils missing";
  MailServer server;
  ASSERT_TRUE(server.Started());
  Settings(server.SendCommand(), "attach_letter = yes\n");
  Run({"Y", "Y", ""});
  ASSERT_EQ(server.Received().size(), 2u);
  ReadBackMessage globex = testing_support::ReadMessage(server.Received()[1]);
  ASSERT_EQ(globex.attachments.size(), 2u);
  EXPECT_EQ(globex.attachments[0].fileName, "cv.pdf");
  EXPECT_EQ(globex.attachments[1].fileName, "letter.pdf");
  EXPECT_EQ(globex.attachments[1].contentType, "application/pdf");
  WriteText(dir.path() / "letter-read.pdf", globex.attachments[1].bytes);
  const std::vector<testing_support::PdfPage> pages =
      testing_support::ReadPdfPages(dir.path() / "letter-read.pdf");
  ASSERT_EQ(pages.size(), 1u);
  std::string words;
  for (const testing_support::PdfWord& word : pages[0].words) words += word.text + " ";
  EXPECT_NE(words.find("Globex"), std::string::npos) << words;
  EXPECT_NE(words.find("Dear Sir or Madam,"), std::string::npos) << words;
  // Nothing of the making is left in the outbox.
  EXPECT_TRUE(fs::is_empty(dir.path() / "outbox" / "tmp"));
}

TEST_F(EmailRunTest, TheMailFoldersAreNeverAnOutput) {
  Settings("none");
  fs::create_directories(dir.path() / "outbox" / "new");
  fs::create_directories(dir.path() / "sent");
  terminal.TypeLine((dir.path() / "outbox" / "new" / "merge.txt").string());
  terminal.TypeLine((dir.path() / "sent").string());
  Run({"N"});
  EXPECT_TRUE(Shows("Path/File access error")) << seen;
  EXPECT_TRUE(fs::is_empty(dir.path() / "outbox" / "new"));
  EXPECT_TRUE(fs::is_directory(dir.path() / "sent"));
  EXPECT_TRUE(fs::exists(merge));
}

}  // namespace
}  // namespace app
