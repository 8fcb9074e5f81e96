// SPDX-License-Identifier: MIT
// The settings file: lines read into settings, the problems each reported
// with its line number while the rest is used, one setting set anew in a
// text, and the file read and written through the file table.
#include "records/Settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/SmallDisk.h"
#include "tests/support/TempDir.h"

namespace records {
namespace {

TEST(Settings, LinesOfKeysAndValues) {
  const std::string text =
      "\xEF\xBB\xBF# My details\r\n"
      "name = Ren\xC3\xA9"
      "e O'Brien\r\n"
      "\r\n"
      "   # an indented comment\n"
      "street=12 Stra\xC3\x9F"
      "e #4\n"
      "\tcity\t=\t  Springfield, IL 62701  \n"
      "email = a=b@example.org\n"
      "phone =\n"
      "date_format = %B %d, %Y";
  const SettingsFile file = ParseSettings(text);
  EXPECT_TRUE(file.problems.empty());
  EXPECT_EQ(file.settings.name,
            "Ren\xC3\xA9"
            "e O'Brien");
  // "#" and "=" inside a value are the value's.
  EXPECT_EQ(file.settings.street,
            "12 Stra\xC3\x9F"
            "e #4");
  EXPECT_EQ(file.settings.city, "Springfield, IL 62701");
  EXPECT_EQ(file.settings.email, "a=b@example.org");
  EXPECT_EQ(file.settings.phone, "");
  // The last line needs no line end.
  EXPECT_EQ(file.settings.dateFormat, "%B %d, %Y");
  EXPECT_EQ(file.settings.letter, "");
}

TEST(Settings, EveryKeyOfTheProgramIsKnownAndHasItsOwnField) {
  const std::vector<std::string_view> keys = SettingKeys();
  const std::vector<std::string_view> expected = {
      "name",         "street",      "city",          "email",   "phone",      "letter",
      "cv",           "date_format", "attach_letter", "send",    "send_pause", "week_starts",
      "week_minimum", "repeat_rule", "date_order",    "country", "label_sheet"};
  EXPECT_EQ(keys, expected);
  std::string text;
  for (std::string_view key : keys)
    text += std::string(key) + " = value of " + std::string(key) + "\n";
  const SettingsFile file = ParseSettings(text);
  EXPECT_TRUE(file.problems.empty());
  for (std::string_view key : keys) {
    const std::string* value = SettingValue(file.settings, key);
    ASSERT_NE(value, nullptr) << key;
    EXPECT_EQ(*value, "value of " + std::string(key));
  }
  EXPECT_EQ(file.settings.dateFormat, "value of date_format");
  EXPECT_EQ(file.settings.labelSheet, "value of label_sheet");
  EXPECT_EQ(SettingValue(file.settings, "Name"), nullptr);
  EXPECT_EQ(SettingValue(file.settings, "nmae"), nullptr);
}

TEST(Settings, EachBadLineIsReportedWithItsNumberAndTheRestIsUsed) {
  struct Case {
    std::string line;
    std::string problem;
  } cases[] = {
      {"nmae = Ann", "\"nmae\" is no setting"},
      {"Name = Ann", "\"Name\" is no setting"},
      {"my name is Ann", "no \"=\" in \"my name is Ann\""},
      {"= Ann", "no key before \"=\" in \"= Ann\""},
      {"name = Ren\xE9"
       "e",
       "not UTF-8 text"},
      {"name = Ann\x1b[2J", "a control character in \"name = Ann?[2J\""},
      {"street = 1 Elm Rd", "\"street\" is set before, on line 1"},
      {std::string(21, 'x'), "no \"=\" in \"" + std::string(20, 'x') + "...\""},
      {"\xC3\xA9" + std::string(19, 'x'), "no \"=\" in \"\xC3\xA9" + std::string(19, 'x') + "\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const SettingsFile file =
        ParseSettings("street = 12 Main St\n# note\n" + c.line + "\r\ncity = Springfield\n");
    ASSERT_EQ(file.problems.size(), 1u);
    EXPECT_EQ(file.problems[0].line, 3);
    EXPECT_EQ(file.problems[0].text, c.problem);
    EXPECT_EQ(file.settings.street, "12 Main St");
    EXPECT_EQ(file.settings.city, "Springfield");
    EXPECT_EQ(file.settings.name, "");
  }
}

TEST(Settings, OneSettingSetAnewKeepsTheRestOfTheText) {
  struct Case {
    const char* what;
    std::string text;
    std::string expected;
  } cases[] = {
      {"a line that sets it", "# sheets\r\nlabel_sheet = Avery 5160\r\nname = Ann\r\n",
       "# sheets\r\nlabel_sheet = Avery L7160\r\nname = Ann\r\n"},
      {"a comment naming it", "# label_sheet = Avery 5160\nname = Ann\n",
       "# label_sheet = Avery 5160\nname = Ann\nlabel_sheet = Avery L7160\n"},
      {"a last line without its end", "name = Ann", "name = Ann\nlabel_sheet = Avery L7160\n"},
      {"an empty text", "", "label_sheet = Avery L7160\n"},
      {"the first of two", "label_sheet = a\nlabel_sheet = b\n",
       "label_sheet = Avery L7160\nlabel_sheet = b\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string changed = WithSetting(c.text, "label_sheet", "Avery L7160");
    EXPECT_EQ(changed, c.expected);
    EXPECT_EQ(ParseSettings(changed).settings.labelSheet, "Avery L7160");
  }
}

struct FailureCount {
  platform::FileTable files{[this](platform::ErrorCode code) {
    codes.push_back(code);
    return platform::ErrorAction::ContinueNext;
  }};
  std::vector<platform::ErrorCode> codes;
};

TEST(Settings, AMissingFileHoldsEverySettingEmptyAndIsNoFailure) {
  testing_support::TempDir dir;
  FailureCount count;
  const SettingsFile file = ReadSettingsFile(count.files, dir.Prefix());
  EXPECT_TRUE(count.codes.empty());
  EXPECT_TRUE(file.problems.empty());
  for (std::string_view key : SettingKeys())
    EXPECT_EQ(*SettingValue(file.settings, key), "") << key;
  EXPECT_EQ(count.files.OpenCount(), 0);
}

TEST(Settings, AFileThatCannotBeReadIsTheHandlersFailure) {
  testing_support::TempDir dir;
  std::filesystem::create_directory(dir.path() / "marrowick.conf");
  FailureCount count;
  const SettingsFile file = ReadSettingsFile(count.files, dir.Prefix());
  EXPECT_EQ(count.codes, std::vector<platform::ErrorCode>{platform::Error::PathFileAccessError});
  EXPECT_EQ(file.settings.name, "");
  EXPECT_EQ(count.files.OpenCount(), 0);
}

TEST(Settings, TheFileIsWrittenWholeAndReadBack) {
  testing_support::TempDir dir;
  FailureCount count;
  testing_support::WriteText(dir.path() / "marrowick.conf", "name = Ann\n");
  EXPECT_TRUE(WriteSettingsFile(count.files, dir.Prefix(), "name = Bob\nnmae = x\n"));
  EXPECT_EQ(testing_support::ReadText(dir.path() / "marrowick.conf"), "name = Bob\nnmae = x\n");
  const SettingsFile file = ReadSettingsFile(count.files, dir.Prefix());
  EXPECT_EQ(file.settings.name, "Bob");
  ASSERT_EQ(file.problems.size(), 1u);
  EXPECT_EQ(file.problems[0].line, 2);
  EXPECT_TRUE(count.codes.empty());
  // Only the settings file is in the directory: no new file is left beside it.
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
    ++entries;
  EXPECT_EQ(entries, 1);
}

// A setting remembered where there is no settings file yet makes one, and
// only where nothing has come to be: a link that leads nowhere is left as it
// is (nothing made where it points), and a file another program wrote
// while this one was made (here during a full disk the user was told of) is
// kept.
TEST(Settings, ARememberedSettingNeverReplacesAFileMadeMeanwhile) {
  {
    testing_support::TempDir dir;
    FailureCount count;
    EXPECT_TRUE(
        RememberSetting(count.files, dir.Prefix(), "label_sheet", "Avery L7160", "# mine\n"));
    EXPECT_EQ(testing_support::ReadText(dir.path() / "marrowick.conf"),
              "# mine\nlabel_sheet = Avery L7160\n");
    std::filesystem::remove(dir.path() / "marrowick.conf");
    std::filesystem::create_symlink(dir.path() / "away.conf", dir.path() / "marrowick.conf");
    EXPECT_FALSE(RememberSetting(count.files, dir.Prefix(), "label_sheet", "Avery L7160", ""));
    EXPECT_EQ(count.codes, std::vector<platform::ErrorCode>{platform::Error::FileAlreadyExists});
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "away.conf"));
  }
  testing_support::TempDir dir;
  testing_support::SmallDisk disk(dir.path());
  if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
  disk.Fill();
  std::vector<platform::ErrorCode> codes;
  platform::FileTable files([&](platform::ErrorCode code) {
    codes.push_back(code);
    if (code != platform::Error::DiskFull) return platform::ErrorAction::ContinueNext;
    std::filesystem::remove(dir.path() / "filler");
    testing_support::WriteText(dir.path() / "marrowick.conf", "name = Ann\n");
    return platform::ErrorAction::RetryAfterPrompt;
  });
  EXPECT_FALSE(RememberSetting(files, dir.Prefix(), "label_sheet", "Avery L7160", ""));
  EXPECT_EQ(codes, (std::vector<platform::ErrorCode>{platform::Error::DiskFull,
                                                     platform::Error::FileAlreadyExists}));
  EXPECT_EQ(testing_support::ReadText(dir.path() / "marrowick.conf"), "name = Ann\n");
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
    ++entries;
  EXPECT_EQ(entries, 1);
}

}  // namespace
}  // namespace records
