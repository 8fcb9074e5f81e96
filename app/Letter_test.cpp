// SPDX-License-Identifier: MIT
// The letter template: its two parts read and refused, the values of one
// employer, the date, the default letter and example settings, and the
// reading of the template for a run on a data directory.
#include "app/Letter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "records/Settings.h"
#include "tests/support/Employers.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestConsole.h"

namespace app {
namespace {

using records::EmployerRecord;

EmployerRecord Employer(const std::string& personnel, const std::string& company,
                        const std::string& address) {
  return testing_support::Employer('L', 0, personnel, company, "", address, "Springfield, IL 62701",
                                   "seen in the Times");
}

records::Settings Me() {
  records::Settings settings;
  settings.name =
      "Ren\xC3\xA9"
      "e O'Brien";
  settings.street =
      "Gro\xC3\x9F"
      "e Stra\xC3\x9F"
      "e 1";
  settings.city = "10115 Berlin";
  settings.email = "renee@example.org";
  settings.phone = "+49 30 1234";
  return settings;
}

const platform::CalendarDate RunDay{12, 31, 2026};

TEST(LetterTemplate, SubjectAndBody) {
  struct Case {
    const char* what;
    std::string source;
    std::string subject, body;
  } cases[] = {
      {"the usual form", "Subject: For {{company}}\n\nDear {{personnel}},\nBye\n", "For Acme",
       "Dear Ann,\nBye\n"},
      {"CR LF and a byte-order mark",
       "\xEF\xBB\xBFSubject:For {{company}}  \r\n\r\nDear {{personnel}},\r\n", "For Acme",
       "Dear Ann,\n"},
      {"no blank line after the subject", "subject: x\nDear {{personnel}},", "x", "Dear Ann,"},
      {"only the subject", "Subject: {{company}}", "Acme", ""},
  };
  std::vector<std::string> values =
      LetterValues(Employer("Ann", "Acme", ""), records::Settings{}, "31 December 2026");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LetterTemplate letter;
    text::TemplateError error;
    ASSERT_TRUE(ParseLetterTemplate(c.source, letter, error)) << error.message;
    const FilledLetter filled = FillLetter(letter, values);
    EXPECT_EQ(filled.subject, c.subject);
    EXPECT_EQ(filled.body, c.body);
  }
}

TEST(LetterTemplate, RefusedWithTheLineOfTheFile) {
  struct Case {
    std::string source;
    int line;
    std::string field, message;
  } cases[] = {
      {"Dear {{personnel}},\n", 1, "", "the first line is not \"Subject: ...\""},
      {"", 1, "", "the first line is not \"Subject: ...\""},
      {"Subject: {{compnay}}\n\nDear all,\n", 1, "compnay", "unknown field {{compnay}}"},
      {"Subject: x\n\nDear all,\n\n{{my_nmae}}\n", 5, "my_nmae", "unknown field {{my_nmae}}"},
      {"Subject: x\r\nDear all,\r\n{{#note}}\r\n", 3, "note",
       "the section {{#note}} is not closed"},
      {"Subject: x\n\nRen\xE9"
       "e\n",
       3, "", "not UTF-8 text"},
      {"Subject: {{#note}}x\n\n{{/note}}\n", 1, "note", "the section {{#note}} is not closed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    LetterTemplate letter;
    text::TemplateError error;
    EXPECT_FALSE(ParseLetterTemplate(c.source, letter, error));
    EXPECT_EQ(error.line, c.line);
    EXPECT_EQ(error.field, c.field);
    EXPECT_EQ(error.message, c.message);
  }
}

TEST(LetterTemplate, TheDayOfTheRun) {
  struct Case {
    platform::CalendarDate date;
    std::string format, written;
  } cases[] = {
      {RunDay, "", "31 December 2026"},
      {{1, 5, 2027}, "", "5 January 2027"},
      {RunDay, "%B %d, %Y", "December 31, 2026"},
      {RunDay, "%A %e %b %Y", "Thursday 31 Dec 2026"},
      {{2, 29, 2028}, "%d.%m.%Y (%a)", "29.02.2028 (Tue)"},
      // A format that gives too much gives the usual form.
      {RunDay, std::string(300, 'x'), "31 December 2026"},
  };
  for (const Case& c : cases) EXPECT_EQ(LetterDate(c.date, c.format), c.written) << c.format;
}

TEST(LetterTemplate, TheValuesOfOneEmployerAreUtf8WithoutTrailingBlanks) {
  const EmployerRecord record = Employer("Herr M\x81ller", "Caf\x82 \xE1",
                                         "\x9C"
                                         "5 Rue");
  const std::vector<std::string> values =
      LetterValues(record, Me(), "31 December 2026", {"Clerk", "", "", ""});
  ASSERT_EQ(values.size(), LetterFieldNames().size());
  const std::vector<std::string> expected = {"Herr M\xC3\xBCller",
                                             "Caf\xC3\xA9 \xC3\x9F",
                                             "",
                                             "\xC2\xA3"
                                             "5 Rue",
                                             "Springfield, IL 62701",
                                             "seen in the Times",
                                             "31 December 2026",
                                             "Ren\xC3\xA9"
                                             "e O'Brien",
                                             "Gro\xC3\x9F"
                                             "e Stra\xC3\x9F"
                                             "e 1",
                                             "10115 Berlin",
                                             "renee@example.org",
                                             "+49 30 1234",
                                             "Clerk",
                                             "",
                                             "",
                                             ""};
  EXPECT_EQ(values, expected);
}

TEST(LetterTemplate, TheDefaultLetterUsesEveryFieldAndReadsWell) {
  for (std::string_view name : LetterFieldNames()) {
    EXPECT_NE(DefaultLetter.find("{{" + std::string(name) + "}}"), std::string_view::npos) << name;
  }
  LetterTemplate letter;
  text::TemplateError error;
  ASSERT_TRUE(ParseLetterTemplate(DefaultLetter, letter, error))
      << error.line << ": " << error.message;
  const FilledLetter named =
      FillLetter(letter, LetterValues(Employer("Ms Ann Lee", "Acme", "12 Main St"), Me(),
                                      "31 December 2026", {"Clerk", "", "555 1234", ""}));
  EXPECT_EQ(named.subject,
            "Application for the position of Clerk at Acme - Ren\xC3\xA9"
            "e O'Brien");
  EXPECT_TRUE(named.body.starts_with(
      "Dear Ms Ann Lee,\n\nI am writing to apply for the position of Clerk with "
      "Acme, Springfield, IL 62701. (seen in the Times)"))
      << named.body;
  EXPECT_NE(named.body.find("on +49 30 1234 or at renee@example.org. I will call you on 555 1234"),
            std::string::npos)
      << named.body;
  EXPECT_TRUE(named.body.ends_with("\n\nYours sincerely,\n")) << named.body;
  // Nobody named, nothing known of the user: no empty phrases.
  const FilledLetter unnamed = FillLetter(
      letter, LetterValues(Employer("", "Acme", ""), records::Settings{}, "31 December 2026"));
  EXPECT_EQ(unnamed.subject, "Application at Acme");
  EXPECT_TRUE(unnamed.body.starts_with(
      "Dear Sir or Madam,\n\nI am writing to apply for a position with Acme,"));
  EXPECT_NE(unnamed.body.find("to meet you and to tell"), std::string::npos) << unnamed.body;
  EXPECT_TRUE(unnamed.body.ends_with("\n\nYours faithfully,\n")) << unnamed.body;
}

TEST(LetterTemplate, TheExampleSettingsNameEverySettingAndSetNone) {
  const records::SettingsFile file = records::ParseSettings(ExampleSettings);
  EXPECT_TRUE(file.problems.empty());
  for (std::string_view key : records::SettingKeys()) {
    EXPECT_NE(ExampleSettings.find("\n" + std::string(key) + " =\n"), std::string_view::npos)
        << key;
    EXPECT_EQ(*records::SettingValue(file.settings, key), "") << key;
  }
}

// A data directory and a program on it.
struct LetterRun : testing_support::TestConsole {
  LetterRun() { program.store.dataPrefix = dir.Prefix(); }

  std::string ScreenText() const {
    std::string text;
    for (int row = 1; row <= 25; ++row) text += console.screen.Text(row) + "\n";
    return text;
  }
  bool Ready() { return ReadyLetters(program, settings, letter); }

  testing_support::TempDir dir;
  platform::FileTable files;
  Program program{console, files, {}};
  records::Settings settings;
  LetterTemplate letter;
};

struct ReadyLettersTest : ::testing::Test, LetterRun {};

TEST_F(ReadyLettersTest, TheFirstTimeTheExampleSettingsAndTheDefaultLetterAreWritten) {
  ASSERT_TRUE(Ready());
  EXPECT_EQ(testing_support::ReadText(dir.path() / "marrowick.conf"), ExampleSettings);
  EXPECT_EQ(testing_support::ReadText(dir.path() / "letter.txt"), DefaultLetter);
  const std::string screen = ScreenText();
  EXPECT_NE(screen.find("Your details for the letters go in " + dir.Prefix() + "marrowick.conf"),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find("The letter every employer gets is " + dir.Prefix() + "letter.txt"),
            std::string::npos)
      << screen;
  EXPECT_EQ(files.OpenCount(), 0);
}

TEST_F(ReadyLettersTest, FilesThatAreThereAreNeverWrittenOver) {
  testing_support::WriteText(dir.path() / "marrowick.conf", "name = Ann\n");
  testing_support::WriteText(dir.path() / "letter.txt",
                             "Subject: Hello {{company}}\n\nDear all,\n");
  ASSERT_TRUE(Ready());
  EXPECT_EQ(settings.name, "Ann");
  EXPECT_EQ(testing_support::ReadText(dir.path() / "marrowick.conf"), "name = Ann\n");
  EXPECT_EQ(testing_support::ReadText(dir.path() / "letter.txt"),
            "Subject: Hello {{company}}\n\nDear all,\n");
  EXPECT_EQ(FillLetter(letter, LetterValues(Employer("", "Acme", ""), settings, "")).subject,
            "Hello Acme");
  EXPECT_EQ(ScreenText().find("letter"), std::string::npos);
}

TEST_F(ReadyLettersTest, ATemplateNamedInTheSettings) {
  std::filesystem::create_directory(dir.path() / "mine");
  testing_support::WriteText(dir.path() / "marrowick.conf", "letter = mine/cover.txt\n");
  testing_support::WriteText(dir.path() / "mine/cover.txt", "Subject: Cover {{company}}\n");
  ASSERT_TRUE(Ready());
  EXPECT_EQ(FillLetter(letter, LetterValues(Employer("", "Acme", ""), settings, "")).subject,
            "Cover Acme");
  // No default letter beside it when the settings name another.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "letter.txt"));
}

TEST_F(ReadyLettersTest, ATemplateThatIsRefusedOrMissingSaysWhy) {
  struct Case {
    const char* settings;
    const char* templateText;
    std::string shown;
  } cases[] = {
      {"", "Subject: x\n\nDear {{nmae}},\n", "letter.txt line 3: unknown field {{nmae}}"},
      {"letter = cover.txt\n", nullptr, "The letters need their template cover.txt."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    LetterRun t;
    testing_support::WriteText(t.dir.path() / "marrowick.conf", c.settings);
    if (c.templateText) testing_support::WriteText(t.dir.path() / "letter.txt", c.templateText);
    EXPECT_FALSE(t.Ready());
    const std::string screen = t.ScreenText();
    EXPECT_NE(screen.find(c.shown), std::string::npos) << screen;
    EXPECT_EQ(t.files.OpenCount(), 0);
  }
}

// A link of the user's own where a first file would go is left alone, even
// one that leads nowhere: nothing is made where it points.
TEST_F(ReadyLettersTest, ALinkWhereAFirstFileWouldGoIsNeverFollowed) {
  std::filesystem::create_symlink(dir.path() / "away.conf", dir.path() / "marrowick.conf");
  std::filesystem::create_symlink(dir.path() / "away.txt", dir.path() / "letter.txt");
  EXPECT_FALSE(Ready());
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "away.conf"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "away.txt"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "letter.txt"));
  const std::string screen = ScreenText();
  EXPECT_EQ(screen.find("Your details"), std::string::npos) << screen;
  EXPECT_NE(screen.find("The letters need their template letter.txt."), std::string::npos)
      << screen;
}

// The default letter is written on a full disk; while the failure is told,
// the user's own letter.txt comes to be there: once the disk has room, the
// user's file is kept, the default one is not put in place, and the user
// is told.
TEST_F(ReadyLettersTest, ALetterMadeMeanwhileIsKeptAndTheUserTold) {
  testing_support::SmallDisk disk(dir.path());
  if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
  testing_support::WriteText(dir.path() / "marrowick.conf", "name = Ann\n");
  disk.Fill();
  std::vector<platform::ErrorCode> codes;
  files.SetFailureHandler([&](platform::ErrorCode code) {
    codes.push_back(code);
    if (code != platform::Error::DiskFull) return platform::ErrorAction::ContinueNext;
    std::filesystem::remove(dir.path() / "filler");
    testing_support::WriteText(dir.path() / "letter.txt", "Subject: Mine {{company}}\n");
    return platform::ErrorAction::RetryAfterPrompt;
  });
  ASSERT_TRUE(Ready());
  EXPECT_EQ(codes, (std::vector<platform::ErrorCode>{platform::Error::DiskFull}));
  EXPECT_EQ(testing_support::ReadText(dir.path() / "letter.txt"), "Subject: Mine {{company}}\n");
  EXPECT_EQ(FillLetter(letter, LetterValues(Employer("", "Acme", ""), settings, "")).subject,
            "Mine Acme");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"letter.txt", "marrowick.conf"}));
  const std::string screen = ScreenText();
  // The line runs on to the next row of the screen.
  std::string rows;
  for (int row = 1; row <= 25; ++row) rows += console.screen.Text(row);
  EXPECT_NE(rows.find(dir.Prefix() +
                      "letter.txt was made meanwhile by another program: it is kept as it is."),
            std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("The letter every employer gets"), std::string::npos) << screen;
}

}  // namespace
}  // namespace app
