// SPDX-License-Identifier: MIT
// The submission command: its words as a setting gives them, and real
// commands run with a message on their standard input (small scripts, and
// msmtp submitting to a test server on 127.0.0.1).
#include "platform/MailSubmission.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>

#include "tests/support/MailServer.h"
#include "tests/support/TempDir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadText;
using testing_support::TempDir;
using testing_support::WriteText;

TEST(CommandWords, SplitAtBlanksWithQuotesKeepingThem) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
  } cases[] = {
      {"/usr/sbin/sendmail -t -oi", {"/usr/sbin/sendmail", "-t", "-oi"}},
      {"  msmtp\t-a  work  ", {"msmtp", "-a", "work"}},
      {"msmtp -C \"/home/me/my mail/rc\" -t", {"msmtp", "-C", "/home/me/my mail/rc", "-t"}},
      {"a 'b \"c\"' d''e", {"a", "b \"c\"", "de"}},
      {"prog ''", {"prog", ""}},
      {"prog 'unclosed rest", {"prog", "unclosed rest"}},
      // No shell: these are words like any other.
      {"prog $HOME *; rm x", {"prog", "$HOME", "*;", "rm", "x"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(CommandWords(c.line), c.words) << c.line;
}

TEST(ResolveCommand, FindsTheProgramOrSaysWhyNot) {
  TempDir dir;
  std::vector<std::string> words = {"sh", "-c", "true"};
  ErrorCode why = -1;
  ASSERT_TRUE(ResolveCommand(words, why));
  EXPECT_TRUE(words[0].ends_with("/sh")) << words[0];
  EXPECT_EQ(why, 0);
  words = {"no-such-mailer-program"};
  EXPECT_FALSE(ResolveCommand(words, why));
  EXPECT_EQ(why, Error::FileNotFound);
  words = {(dir.path() / "missing" / "sendmail").string()};
  EXPECT_FALSE(ResolveCommand(words, why));
  EXPECT_EQ(why, Error::PathNotFound);
  words = {};
  EXPECT_FALSE(ResolveCommand(words, why));
}

class SubmitTest : public ::testing::Test {
 protected:
  // A script standing in for a mailer.
  std::vector<std::string> Script(const std::string& body) {
    const fs::path script = dir.path() / ("mailer" + std::to_string(++scripts));
    WriteText(script, "#!/bin/sh\n" + body);
    fs::permissions(script, fs::perms::owner_all);
    return {script.string()};
  }
  std::string Message(const std::string& text) {
    WriteText(dir.path() / "message", text);
    return (dir.path() / "message").string();
  }
  TempDir dir;
  int scripts = 0;
};

TEST_F(SubmitTest, TheMessageIsTheCommandsInputAndStatusZeroAcceptsIt) {
  const std::string copy = (dir.path() / "copy").string();
  const SubmitResult result =
      SubmitMessage(Script("cat > '" + copy + "'\n"), Message("Subject: x\n\nbody\n"), 5000);
  EXPECT_EQ(result.outcome, Submission::Accepted);
  EXPECT_EQ(ReadText(copy), "Subject: x\n\nbody\n");
}

TEST_F(SubmitTest, ARefusalKeepsTheFirstLineOfTheCommandsMessages) {
  struct Case {
    const char* script;
    const char* line;
  } cases[] = {
      {"echo 'sendmail: recipient address rejected' >&2\necho second >&2\nexit 75\n",
       "sendmail: recipient address rejected"},
      {"printf '\\n  \\nmsmtp: cannot connect\\r\\nmore' >&2\nexit 1\n", "msmtp: cannot connect"},
      {"echo 'on standard output'\nexit 1\n", "on standard output"},
      {"exit 1\n", ""},
      {"kill -9 $$\n", ""},
  };
  for (const Case& c : cases) {
    const SubmitResult result = SubmitMessage(Script(c.script), Message("m"), 5000);
    EXPECT_EQ(result.outcome, Submission::Refused) << c.script;
    EXPECT_EQ(result.message, c.line) << c.script;
  }
  // A very long message is cut; a command that writes a lot never waits on
  // its pipe.
  const SubmitResult chatty = SubmitMessage(
      Script("head -c 300000 /dev/zero | tr '\\0' x >&2\nexit 1\n"), Message("m"), 5000);
  EXPECT_EQ(chatty.outcome, Submission::Refused);
  EXPECT_EQ(chatty.message, std::string(200, 'x'));
}

TEST_F(SubmitTest, ACommandThatNeverEndsIsEndedWithItsGroupAtTheLimit) {
  const std::string pidFile = (dir.path() / "pid").string();
  const auto start = std::chrono::steady_clock::now();
  const SubmitResult result =
      SubmitMessage(Script("sleep 30 &\necho $! > '" + pidFile + "'\nwait\n"), Message("m"), 300);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(result.outcome, Submission::NoAnswer);
  EXPECT_LT(took, std::chrono::seconds(10));
  // The mailer's own child went with it.
  const std::string pid = ReadText(pidFile);
  ASSERT_FALSE(pid.empty());
  EXPECT_FALSE(fs::exists("/proc/" + pid.substr(0, pid.find('\n')) + "/status") &&
               ReadText("/proc/" + pid.substr(0, pid.find('\n')) + "/status").find("State:\tZ") ==
                   std::string::npos);
}

TEST_F(SubmitTest, AMissingProgramIsNotStarted) {
  const SubmitResult result =
      SubmitMessage({(dir.path() / "no-such-mailer").string()}, Message("m"), 1000);
  EXPECT_EQ(result.outcome, Submission::NotStarted);
  const SubmitResult unreadable =
      SubmitMessage(Script("exit 0\n"), (dir.path() / "absent").string(), 1000);
  EXPECT_EQ(unreadable.outcome, Submission::Unreadable);
}

TEST_F(SubmitTest, MsmtpHandsTheMessageToAServerAndReportsItsRefusal) {
  if (!testing_support::MailToolsAvailable()) GTEST_SKIP() << "python3-aiosmtpd or msmtp missing";
  testing_support::MailServer server({{"nobody@example.com"}, false});
  ASSERT_TRUE(server.Started());
  const std::vector<std::string> words = CommandWords(server.SendCommand());
  const std::string accepted =
      Message("From: me@example.org\nTo: jobs@example.com\nSubject: hello\n\nbody\n");
  EXPECT_EQ(SubmitMessage(words, accepted, 20000).outcome, Submission::Accepted);
  ASSERT_EQ(server.Received().size(), 1u);
  EXPECT_EQ(server.RecipientsOf(server.Received()[0]),
            (std::vector<std::string>{"jobs@example.com"}));
  EXPECT_NE(ReadText(server.Received()[0]).find("Subject: hello"), std::string::npos);

  const std::string refused =
      Message("From: me@example.org\nTo: nobody@example.com\nSubject: x\n\nbody\n");
  const SubmitResult result = SubmitMessage(words, refused, 20000);
  EXPECT_EQ(result.outcome, Submission::Refused);
  // msmtp's own first line names the address the server refused.
  EXPECT_NE(result.message.find("nobody@example.com"), std::string::npos) << result.message;
  EXPECT_EQ(server.Received().size(), 1u);
}

TEST_F(SubmitTest, AServerThatNeverAnswersIsGivenUpAtTheLimit) {
  if (!testing_support::MailToolsAvailable()) GTEST_SKIP() << "python3-aiosmtpd or msmtp missing";
  testing_support::MailServer server({{}, true});
  ASSERT_TRUE(server.Started());
  const SubmitResult result =
      SubmitMessage(CommandWords(server.SendCommand()),
                    Message("From: me@example.org\nTo: a@example.com\n\nx\n"), 500);
  EXPECT_EQ(result.outcome, Submission::NoAnswer);
}

}  // namespace
}  // namespace platform
