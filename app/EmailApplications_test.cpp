// SPDX-License-Identifier: MIT
// Applications by e-mail on a data directory of the test's own: messages
// written into the outbox and read back as a mail program reads them, and
// handed through msmtp to an SMTP server the test runs on 127.0.0.1.
#include "app/EmailApplications.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/Program.h"
#include "console/Console.h"
#include "platform/MailSubmission.h"
#include "records/EmployerRecord.h"
#include "tests/support/DataFiles.h"
#include "tests/support/Employers.h"
#include "tests/support/MailServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestConsole.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using records::EmployerRecord;
using testing_support::ReadBackMessage;
using testing_support::ReadText;
using testing_support::WriteText;

EmployerRecord Employer(const std::string& personnel, const std::string& company) {
  return testing_support::Employer('L', 3, personnel, company, "", "1 Main St", "Springfield", "");
}

// "Jürgen Groß" and "Café Ωmega" in code page 437 (ü 129, ß 225, é 130, Ω 234).
const EmployerRecord Juergen = Employer("J\x81rgen Gro\xE1", "Caf\x82 \xEAmega GmbH");
const EmployerRecord Hiring = Employer("", "Acme Corp");

std::string Cv() {
  return std::string("%PDF-1.4\n") + std::string(100 * 1024, '\x9c') + "\n%%EOF\n";
}

class EmailTest : public ::testing::Test, public testing_support::TestConsole {
 protected:
  EmailTest() : TestConsole({12, 31, 2026}) {}

  void SetUp() override {
    if (!testing_support::MailToolsAvailable()) GTEST_SKIP() << "python3-aiosmtpd or msmtp missing";
    program.store.dataPrefix = dir.Prefix();
    WriteText(dir.path() / "Lebenslauf Renée.pdf", Cv());
    sender.name = "Renée Dupont";
    sender.address = "renee@example.org";
    sender.cvPath = (dir.path() / "Lebenslauf Renée.pdf").string();
  }
  // Writes one message each for Juergen (1) and Hiring (2) and puts them in place.
  std::vector<OutboxMessage> WriteTwo(EmailOutput& output) {
    EXPECT_TRUE(output.Open());
    EXPECT_TRUE(output.Write(
        1, Juergen, "jobs@cafe.example.de", "Bewerbung – Größe",
        "Sehr geehrter Herr Groß,\n\n" + std::string(30, 'x') + " " + Words(20) + "\n"));
    EXPECT_TRUE(
        output.Write(2, Hiring, "hr@acme.example.com", "Application", "Dear Sir or Madam,\n"));
    return output.Close();
  }
  static std::string Words(int count) {
    std::string words;
    for (int i = 0; i < count; ++i) words += (i ? " " : "") + std::string("word");
    return words;
  }
  int RowShowing(const std::string& text) const {
    for (int row = 1; row <= 25; ++row) {
      if (console.screen.Text(row).find(text) != std::string::npos) return row;
    }
    return 0;
  }

  testing_support::TempDir dir;
  platform::FileTable files;
  Program program{console, files, {}};
  MailSender sender;
};

TEST(OutboxTag, NamesTheEmployerAndTheDay) {
  EXPECT_EQ(OutboxTag(12, {12, 31, 2026}), "12-20261231");
  EXPECT_EQ(OutboxTag(32767, {1, 2, 2027}), "32767-20270102");
  struct Case {
    const char* message;
    bool read;
    int16_t number;
    int day;
  } cases[] = {
      {"new/1798.M1P2Q3.host,E=12-20261231", true, 12, 20261231},
      {"cur/1798.M1P2Q3.host,E=7-20270102:2,S", true, 7, 20270102},
      {"new/1798.M1P2Q3.host", false, 0, 0},
      {"new/1798.M1P2Q3.host,E=0-20261231", false, 0, 0},
      {"new/1798.M1P2Q3.host,E=40000-20261231", false, 0, 0},
      {"new/1798.M1P2Q3.host,E=12-2026123", false, 0, 0},
      {"new/1798.M1P2Q3.host,E=x2-20261231", false, 0, 0},
  };
  for (const Case& c : cases) {
    int16_t number = 0;
    int day = 0;
    EXPECT_EQ(ReadOutboxTag(c.message, number, day), c.read) << c.message;
    if (c.read) {
      EXPECT_EQ(number, c.number) << c.message;
      EXPECT_EQ(day, c.day) << c.message;
    }
  }
}

TEST_F(EmailTest, EachEmployerGetsAWholeMessageInTheOutboxThatAMailProgramReadsRight) {
  EmailOutput output(program, sender);
  const std::vector<OutboxMessage> written = WriteTwo(output);
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(written[0].number, 1);
  EXPECT_EQ(written[0].day, 20261231);
  EXPECT_EQ(written[0].address, "jobs@cafe.example.de");
  EXPECT_TRUE(written[0].message.starts_with("new/"));
  EXPECT_TRUE(fs::is_empty(dir.path() / "outbox" / "tmp"));
  EXPECT_TRUE(fs::is_directory(dir.path() / "sent" / "cur"));

  ReadBackMessage first = testing_support::ReadMessage(output.Outbox().PathOf(written[0].message));
  EXPECT_TRUE(first.defects.empty()) << first.defects.front();
  EXPECT_EQ(
      first.from,
      (std::vector<std::pair<std::string, std::string>>{{"Renée Dupont", "renee@example.org"}}));
  EXPECT_EQ(
      first.to,
      (std::vector<std::pair<std::string, std::string>>{{"Jürgen Groß", "jobs@cafe.example.de"}}));
  EXPECT_EQ(first.headers["Subject"], "Bewerbung – Größe");
  EXPECT_TRUE(first.headers["Message-ID"].ends_with("@example.org>"))
      << first.headers["Message-ID"];
  // The body wrapped at 72 characters.
  EXPECT_EQ(first.body, "Sehr geehrter Herr Groß,\n\n" + std::string(30, 'x') + " " + Words(8) +
                            "\n" + Words(12) + "\n");
  ASSERT_EQ(first.attachments.size(), 1u);
  EXPECT_EQ(first.attachments[0].fileName, "Lebenslauf Renée.pdf");
  EXPECT_EQ(first.attachments[0].contentType, "application/pdf");
  EXPECT_TRUE(first.attachments[0].bytes == Cv());

  // No personnel: the address alone.
  ReadBackMessage second = testing_support::ReadMessage(output.Outbox().PathOf(written[1].message));
  EXPECT_EQ(second.to,
            (std::vector<std::pair<std::string, std::string>>{{"", "hr@acme.example.com"}}));
}

TEST_F(EmailTest, NoEmployerGetsTwoMessagesWrittenOnOneDay) {
  {
    EmailOutput output(program, sender);
    WriteTwo(output);
  }
  EmailOutput again(program, sender);
  ASSERT_TRUE(again.Open());
  EXPECT_TRUE(again.WrittenToday(1));
  EXPECT_TRUE(again.WrittenToday(2));
  EXPECT_FALSE(again.WrittenToday(3));
  EXPECT_FALSE(again.Write(1, Juergen, "jobs@cafe.example.de", "s", "b"));
  EXPECT_TRUE(again.Write(3, Hiring, "other@acme.example.com", "s", "b"));
  EXPECT_FALSE(again.Write(3, Hiring, "other@acme.example.com", "s", "b"));
  EXPECT_EQ(again.Close().size(), 1u);
  EXPECT_EQ(again.Outbox().Messages().size(), 3u);
  // The next day is another day.
  clock.date = {1, 1, 2027};
  EmailOutput tomorrow(program, sender);
  ASSERT_TRUE(tomorrow.Open());
  EXPECT_FALSE(tomorrow.WrittenToday(1));
}

TEST_F(EmailTest, ACvThatIsMissingOrNoPdfIsRefusedBeforeAnythingIsWritten) {
  WriteText(dir.path() / "cv.doc", "PK\x03\x04 a word processor's file");
  struct Case {
    std::string cv;
    std::string line;
  } cases[] = {
      {(dir.path() / "cv.doc").string(), "is not a PDF"},
      {(dir.path() / "missing.pdf").string(), "cannot be read"},
  };
  for (const Case& c : cases) {
    sender.cvPath = c.cv;
    EmailOutput output(program, sender);
    EXPECT_FALSE(output.Open()) << c.cv;
    EXPECT_NE(RowShowing("The cv "), 0) << c.cv;
    EXPECT_NE(RowShowing(c.line), 0) << c.cv;
    console.screen.Clear();
  }
  EXPECT_FALSE(fs::exists(dir.path() / "outbox"));
}

TEST_F(EmailTest, MessagesLeftInTheOutboxAreReadBackWithTheirEmployersAndAddresses) {
  {
    EmailOutput output(program, sender);
    WriteTwo(output);
  }
  platform::Maildir outbox(files, (dir.path() / "outbox").string());
  const std::vector<OutboxMessage> left = MessagesLeft(program, outbox);
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0].number, 1);
  EXPECT_EQ(left[0].address, "jobs@cafe.example.de");
  EXPECT_EQ(left[1].number, 2);
  EXPECT_EQ(left[1].address, "hr@acme.example.com");
  EXPECT_EQ(left[1].day, 20261231);
}

TEST_F(EmailTest, SentMessagesMoveToSentAndARefusedOneStaysWithItsReasonShown) {
  testing_support::MailServer server({{"jobs@cafe.example.de"}, false});
  ASSERT_TRUE(server.Started());
  sender.sendCommand = platform::CommandWords(server.SendCommand());
  EmailOutput output(program, sender);
  std::vector<OutboxMessage> written = WriteTwo(output);
  console.screen.Clear();
  const SendReport report =
      SendMessages(program, output.Outbox(), output.Sent(), written, sender, 20000,
                   [](const OutboxMessage& m) { return "Employer " + std::to_string(m.number); });
  ASSERT_EQ(report.accepted.size(), 1u);
  EXPECT_EQ(report.accepted[0].number, 2);
  EXPECT_EQ(report.notSent, 1);
  EXPECT_EQ(console.screen.Text(1).substr(0, 24), "Sending 1 of 2: Employer");
  EXPECT_NE(RowShowing("  Not sent: msmtp: recipient address jobs@cafe.example.de not accepted"), 0)
      << console.screen.Text(2);
  EXPECT_NE(RowShowing("Sending 2 of 2: Employer 2"), 0);
  EXPECT_NE(RowShowing("1 message stays in the outbox, to be sent by a later run"), 0);

  // The server has the one it accepted, whole: the CV's bytes as written.
  ASSERT_EQ(server.Received().size(), 1u);
  ReadBackMessage arrived = testing_support::ReadMessage(server.Received()[0]);
  EXPECT_EQ(arrived.to,
            (std::vector<std::pair<std::string, std::string>>{{"", "hr@acme.example.com"}}));
  ASSERT_EQ(arrived.attachments.size(), 1u);
  EXPECT_TRUE(arrived.attachments[0].bytes == Cv());
  // It is in sent/, seen; the refused one is still in the outbox.
  const std::vector<std::string> sentMessages = output.Sent().Messages();
  ASSERT_EQ(sentMessages.size(), 1u);
  EXPECT_TRUE(sentMessages[0].ends_with(":2,S"));
  int16_t number = 0;
  int day = 0;
  ASSERT_TRUE(ReadOutboxTag(sentMessages[0], number, day));
  EXPECT_EQ(number, 2);
  EXPECT_EQ(output.Outbox().Messages(), (std::vector<std::string>{written[0].message}));
}

// Two messages written for a server that takes both, the first of which
// cannot be moved to sent/: a file of another message has the name it would
// take there.
class UnmovableTest : public EmailTest {
 protected:
  void SetUp() override {
    EmailTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(server.Started());
    sender.sendCommand = platform::CommandWords(server.SendCommand());
    output = std::make_unique<EmailOutput>(program, sender);
    written = WriteTwo(*output);
    ASSERT_EQ(written.size(), 2u);
    stuck = platform::Maildir::UniqueNameOf(written[0].message);
    WriteText(planted(), "another message");
  }
  fs::path planted() const { return dir.path() / "sent" / "cur" / (stuck + ":2,S"); }
  testing_support::MailServer server;
  std::unique_ptr<EmailOutput> output;
  std::vector<OutboxMessage> written;
  std::string stuck;
};

// A message the command accepted that cannot be moved to sent/ stays in the
// outbox on its list of messages sent: it counts as sent, is never offered
// again, and goes to sent/ once it can.
TEST_F(UnmovableTest, ASentMessageThatCannotBeMovedIsListedAsSentAndNeverOfferedAgain) {
  std::vector<platform::ErrorCode> failures;
  files.SetFailureHandler([&failures](platform::ErrorCode code) {
    failures.push_back(code);
    return platform::ErrorAction::ContinueNext;
  });
  console.screen.Clear();
  const SendReport report =
      SendMessages(program, output->Outbox(), output->Sent(), written, sender, 20000,
                   [](const OutboxMessage& m) { return "Employer " + std::to_string(m.number); });
  ASSERT_EQ(report.accepted.size(), 2u);
  EXPECT_EQ(report.notSent, 0);
  EXPECT_EQ(server.Received().size(), 2u);
  // The move's failure went to the handler (58: the name is taken there).
  EXPECT_EQ(failures, std::vector<platform::ErrorCode>{platform::Error::FileAlreadyExists});
  EXPECT_EQ(RowShowing("  Sent; it cannot be moved to sent/ and stays in outbox/, marked as sent"),
            2)
      << console.screen.Text(2);
  EXPECT_EQ(output->Outbox().Messages(), (std::vector<std::string>{written[0].message}));
  EXPECT_EQ(ReadText(dir.path() / "outbox" / ".sent"), stuck + "\n");
  EXPECT_TRUE(MessagesLeft(program, output->Outbox()).empty());

  // A mail program that opened the outbox moved it to cur/ with its flags:
  // still the same message, still not to be sent.
  fs::rename(dir.path() / "outbox" / written[0].message,
             dir.path() / "outbox" / "cur" / (stuck + ":2,S"));
  EXPECT_TRUE(MessagesLeft(program, output->Outbox()).empty());

  // Still not movable: it stays listed, without another word.
  MoveListedAsSent(program, output->Outbox(), output->Sent());
  EXPECT_EQ(failures.size(), 1u);
  EXPECT_EQ(output->Outbox().Messages().size(), 1u);
  EXPECT_EQ(ReadText(dir.path() / "outbox" / ".sent"), stuck + "\n");
  EXPECT_EQ(ReadText(planted()), "another message");

  // Movable again: it goes to sent/ and the list goes.
  fs::remove(planted());
  MoveListedAsSent(program, output->Outbox(), output->Sent());
  EXPECT_TRUE(output->Outbox().Messages().empty());
  EXPECT_EQ(output->Sent().Messages().size(), 2u);
  EXPECT_FALSE(fs::exists(dir.path() / "outbox" / ".sent"));
  EXPECT_EQ(server.Received().size(), 2u);
}

// A failure of the move that ends the program (disk full, say) comes after
// the message is on the list: the next run does not send it again.
TEST_F(UnmovableTest, AMoveThatEndsTheProgramLeavesTheSentMessageListed) {
  struct Ended {};
  files.SetFailureHandler([](platform::ErrorCode) -> platform::ErrorAction { throw Ended{}; });
  EXPECT_THROW(SendMessages(program, output->Outbox(), output->Sent(), written, sender, 20000,
                            [](const OutboxMessage&) { return std::string("x"); }),
               Ended);
  files.SetFailureHandler({});
  EXPECT_EQ(server.Received().size(), 1u);
  EXPECT_EQ(ReadText(dir.path() / "outbox" / ".sent"), stuck + "\n");
  const std::vector<OutboxMessage> left = MessagesLeft(program, output->Outbox());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].number, 2);
}

TEST_F(EmailTest, ACommandThatDoesNotAnswerIsEndedAndTheRestWait) {
  testing_support::MailServer server({{}, true});
  ASSERT_TRUE(server.Started());
  sender.sendCommand = platform::CommandWords(server.SendCommand());
  EmailOutput output(program, sender);
  std::vector<OutboxMessage> written = WriteTwo(output);
  console.screen.Clear();
  const SendReport report =
      SendMessages(program, output.Outbox(), output.Sent(), written, sender, 1000,
                   [](const OutboxMessage&) { return std::string("x"); });
  EXPECT_TRUE(report.accepted.empty());
  EXPECT_EQ(report.notSent, 2);
  EXPECT_NE(RowShowing("  Not sent: the mail command did not answer within 1 second"), 0);
  EXPECT_EQ(RowShowing("Sending 2 of 2"), 0);
  EXPECT_NE(RowShowing("2 messages stay in the outbox, to be sent by a later run"), 0);
  EXPECT_EQ(output.Outbox().Messages().size(), 2u);
  EXPECT_TRUE(output.Sent().Messages().empty());
}

}  // namespace
}  // namespace app
