// SPDX-License-Identifier: MIT
// Maildir folders on real files: messages whole in new/ and only there,
// names unique and tagged, moves that never replace, a full disk.
#include "platform/Maildir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <set>

#include "tests/support/SmallDisk.h"
#include "tests/support/TempDir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadText;
using testing_support::TempDir;
using testing_support::WriteText;

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  if (!fs::exists(folder)) return names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  return names;
}

mode_t ModeOf(const fs::path& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 0777;
}

class MaildirTest : public ::testing::Test {
 protected:
  FileTable files{[this](ErrorCode code) {
    failures.push_back(code);
    return ErrorAction::ContinueNext;
  }};
  std::vector<ErrorCode> failures;
  TempDir dir;
};

TEST_F(MaildirTest, DeliveredMessagesAreInNewWholeUnderUniqueTaggedNames) {
  Maildir outbox(files, (dir.path() / "outbox").string());
  ASSERT_TRUE(outbox.Make());
  EXPECT_EQ(ModeOf(dir.path() / "outbox"), 0700u);
  for (const char* folder : {"tmp", "new", "cur"})
    EXPECT_EQ(ModeOf(dir.path() / "outbox" / folder), 0700u);

  ASSERT_TRUE(outbox.Stage("Subject: one\n\nfirst\n", "12-20261231"));
  ASSERT_TRUE(outbox.Stage("Subject: two\n\nsecond\n", "7-20261231"));
  // Staged is not yet a message of the folder.
  EXPECT_TRUE(outbox.Messages().empty());
  EXPECT_EQ(Names(dir.path() / "outbox" / "tmp").size(), 2u);

  const std::vector<std::string> delivered = outbox.Deliver();
  ASSERT_EQ(delivered.size(), 2u);
  EXPECT_TRUE(Names(dir.path() / "outbox" / "tmp").empty());
  EXPECT_EQ(outbox.Messages(), delivered);
  EXPECT_EQ(ReadText(outbox.PathOf(delivered[0])), "Subject: one\n\nfirst\n");
  EXPECT_EQ(ReadText(outbox.PathOf(delivered[1])), "Subject: two\n\nsecond\n");
  EXPECT_EQ(ModeOf(outbox.PathOf(delivered[0])), 0600u);
  EXPECT_EQ(Maildir::TagOf(delivered[0]), "12-20261231");
  EXPECT_EQ(Maildir::TagOf(delivered[1]), "7-20261231");
  EXPECT_TRUE(delivered[0].starts_with("new/"));
  EXPECT_NE(delivered[0], delivered[1]);
  // A name holds nothing a mail program reads as its flags or a folder.
  for (const std::string& name : delivered) {
    EXPECT_EQ(name.find(':'), std::string::npos) << name;
    EXPECT_EQ(name.find('/', 4), std::string::npos) << name;
  }
  // Nothing to deliver is nothing delivered.
  EXPECT_TRUE(outbox.Deliver().empty());
  EXPECT_TRUE(failures.empty());
}

TEST_F(MaildirTest, ATagKeepsOnlyLettersDigitsAndDashes) {
  Maildir outbox(files, (dir.path() / "outbox").string());
  ASSERT_TRUE(outbox.Make());
  ASSERT_TRUE(outbox.Stage("x", "a/b:c,d.e-1"));
  ASSERT_TRUE(outbox.Stage("y", ""));
  const std::vector<std::string> delivered = outbox.Deliver();
  ASSERT_EQ(delivered.size(), 2u);
  EXPECT_EQ(Maildir::TagOf(delivered[0]), "abcde-1");
  EXPECT_EQ(Maildir::TagOf(delivered[1]), "");
}

TEST_F(MaildirTest, AMoveGoesToCurMarkedSeenAndNeverReplaces) {
  Maildir outbox(files, (dir.path() / "outbox").string());
  Maildir sent(files, (dir.path() / "sent").string());
  ASSERT_TRUE(outbox.Make());
  ASSERT_TRUE(sent.Make());
  ASSERT_TRUE(outbox.Stage("first", "1"));
  ASSERT_TRUE(outbox.Stage("second", "2"));
  std::vector<std::string> delivered = outbox.Deliver();
  ASSERT_EQ(delivered.size(), 2u);
  // A mail program that looked at the first moved it to cur/ with its flags.
  const std::string name = delivered[0].substr(4);
  fs::rename(outbox.PathOf(delivered[0]), dir.path() / "outbox" / "cur" / (name + ":2,F"));
  std::vector<std::string> messages = outbox.Messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], "cur/" + name + ":2,F");

  ASSERT_TRUE(outbox.MoveTo(messages[0], sent));
  EXPECT_EQ(sent.Messages(), (std::vector<std::string>{"cur/" + name + ":2,S"}));
  EXPECT_EQ(ReadText(sent.PathOf(sent.Messages()[0])), "first");
  EXPECT_EQ(outbox.Messages(), (std::vector<std::string>{delivered[1]}));

  // A file already there under the name is never replaced: 58, and the
  // message stays in the outbox.
  const std::string second = delivered[1].substr(4);
  WriteText(dir.path() / "sent" / "cur" / (second + ":2,S"), "other");
  EXPECT_FALSE(outbox.MoveTo(delivered[1], sent));
  EXPECT_EQ(failures, (std::vector<ErrorCode>{Error::FileAlreadyExists}));
  EXPECT_EQ(ReadText(dir.path() / "sent" / "cur" / (second + ":2,S")), "other");
  EXPECT_EQ(ReadText(outbox.PathOf(delivered[1])), "second");
}

// Names give the microseconds without leading zeros, so the order is by
// their numbers, not their letters: 99999 microseconds come before 100000,
// the count of a writer's messages 9 before 10, seconds before all.
TEST_F(MaildirTest, MessagesAreOldestFirstByTheNumbersOfTheirNames) {
  Maildir outbox(files, (dir.path() / "outbox").string());
  ASSERT_TRUE(outbox.Make());
  const std::vector<std::string> written = {"new/1798718399.M999999P42Q3.host,E=3-20261231",
                                            "new/1798718400.M99999P42Q8.host,E=1-20261231",
                                            "cur/1798718400.M100000P42Q9.host,E=2-20261231:2,S",
                                            "new/1798718400.M100000P42Q10.host,E=4-20261231",
                                            "new/1798718401.M5P7Q1.host"};
  for (std::size_t i = written.size(); i-- > 0;) WriteText(dir.path() / "outbox" / written[i], "m");
  EXPECT_EQ(outbox.Messages(), written);
}

TEST_F(MaildirTest, WhatAStoppedWriterLeftInTmpGoesAfter36Hours) {
  fs::create_directories(dir.path() / "outbox" / "tmp");
  WriteText(dir.path() / "outbox" / "tmp" / "old", "cut short");
  WriteText(dir.path() / "outbox" / "tmp" / "recent", "being written");
  const struct utimbuf old = {std::time(nullptr) - 37 * 3600, std::time(nullptr) - 37 * 3600};
  ::utime((dir.path() / "outbox" / "tmp" / "old").c_str(), &old);
  Maildir outbox(files, (dir.path() / "outbox").string());
  ASSERT_TRUE(outbox.Make());
  EXPECT_EQ(Names(dir.path() / "outbox" / "tmp"), (std::vector<std::string>{"recent"}));
  EXPECT_TRUE(outbox.Messages().empty());
}

TEST_F(MaildirTest, AFolderThatCannotBeMadeIsReported) {
  WriteText(dir.path() / "outbox", "a file, not a folder");
  Maildir outbox(files, (dir.path() / "outbox").string());
  EXPECT_FALSE(outbox.Make());
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0], 0);
  Maildir missing(files, (dir.path() / "no" / "outbox").string());
  EXPECT_FALSE(missing.Make());
  EXPECT_EQ(failures.back(), Error::PathNotFound);
}

TEST_F(MaildirTest, OnAFullDiskAMessageLeavesNothingBehindAndTheOthersStayWhole) {
  testing_support::SmallDisk disk(dir.path(), "256k");
  if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
  Maildir outbox(files, (dir.path() / "outbox").string());
  ASSERT_TRUE(outbox.Make());
  ASSERT_TRUE(outbox.Stage(std::string(1000, 'a'), "1"));
  ASSERT_EQ(outbox.Deliver().size(), 1u);
  disk.Fill();
  EXPECT_FALSE(outbox.Stage(std::string(200 * 1024, 'b'), "2"));
  EXPECT_EQ(failures, (std::vector<ErrorCode>{Error::DiskFull}));
  EXPECT_TRUE(Names(dir.path() / "outbox" / "tmp").empty());
  EXPECT_TRUE(outbox.Deliver().empty());
  ASSERT_EQ(outbox.Messages().size(), 1u);
  EXPECT_EQ(ReadText(outbox.PathOf(outbox.Messages()[0])), std::string(1000, 'a'));
}

}  // namespace
}  // namespace platform
