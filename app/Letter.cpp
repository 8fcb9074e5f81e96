// SPDX-License-Identifier: MIT
// The letter template: its fields and their values for one employer, its
// two parts read and filled, the texts written on first use, and the
// reading of the template for a run.
#include "app/Letter.h"

#include <array>
#include <cstdio>

#include "platform/PathFacts.h"
#include "platform/ScopedFailureHandler.h"
#include "records/DataDirectory.h"
#include "session/UserSettings.h"
#include "text/Cp437.h"
#include "text/Transcode.h"

namespace app {

namespace {

constexpr std::array<std::string_view, 16> FieldNames{
    "personnel", "company", "location", "address",  "city",     "note",  "date",  "my_name",
    "my_street", "my_city", "my_email", "my_phone", "position", "email", "phone", "web"};

constexpr std::string_view SubjectStart = "Subject:";
constexpr std::string_view DefaultLetterName = records::DefaultLetterTemplateName;

constexpr std::array<const char*, 12> MonthNames{"January",   "February", "March",    "April",
                                                 "May",       "June",     "July",     "August",
                                                 "September", "October",  "November", "December"};

std::string FieldText(std::string_view cp437) {
  return text::Cp437ToUtf8(records::WithoutTrailingBlanks(cp437));
}

bool StartsWithNoCase(std::string_view text, std::string_view start) {
  if (text.size() < start.size()) return false;
  for (std::size_t i = 0; i < start.size(); ++i) {
    char a = text[i], b = start[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The number of the first line of `text` that is not UTF-8, or 0.
int FirstLineNotUtf8(std::string_view text) {
  int line = 1;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    if (!text::IsValidUtf8(text.substr(start, end - start))) return line;
    start = end + 1;
    ++line;
  }
  return 0;
}

// A text of the system (UTF-8) written as a line of the screen.
void ShowLine(Program& program, const std::string& utf8) {
  program.console.screen.WriteLine(text::SystemTextToCp437(utf8));
}

// Writes `text` as a new file `path` where nothing has that name (not even
// a link: none is followed); true when it was written. A file that another
// program made under the name while this one was written is kept, and the
// user is told.
bool WriteWhenAbsent(Program& program, const std::string& path, std::string_view text) {
  if (platform::NameTaken(path)) return false;
  platform::QuietFailure madeMeanwhile(program.files, platform::Error::FileAlreadyExists);
  if (platform::WriteWholeFile(program.files, path, text, true)) return true;
  if (madeMeanwhile.Came())
    ShowLine(program, path + " was made meanwhile by another program: it is kept as it is.");
  return false;
}

}  // namespace

std::span<const std::string_view> LetterFieldNames() { return FieldNames; }

bool ParseLetterTemplate(std::string_view source, LetterTemplate& letter,
                         text::TemplateError& error) {
  std::string text(source);
  if (text.starts_with(text::ByteOrderMark)) text.erase(0, text::ByteOrderMark.size());
  // Lines end in LF alone from here on.
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
    text.erase(at, 1);
  }
  if (const int line = FirstLineNotUtf8(text)) {
    error = {line, "", "not UTF-8 text"};
    return false;
  }
  const std::size_t firstEnd = std::min(text.find('\n'), text.size());
  const std::string_view first(text.data(), firstEnd);
  if (!StartsWithNoCase(first, SubjectStart)) {
    error = {1, "", "the first line is not \"Subject: ...\""};
    return false;
  }
  if (!letter.subject.Parse(TrimBlanks(first.substr(SubjectStart.size())), FieldNames, error))
    return false;
  std::size_t bodyStart = std::min(firstEnd + 1, text.size());
  int bodyLine = 2;
  // The blank line after the subject.
  const std::size_t secondEnd = std::min(text.find('\n', bodyStart), text.size());
  if (bodyStart < text.size() &&
      TrimBlanks(std::string_view(text).substr(bodyStart, secondEnd - bodyStart)).empty()) {
    bodyStart = std::min(secondEnd + 1, text.size());
    bodyLine = 3;
  }
  return letter.body.Parse(std::string_view(text).substr(bodyStart), FieldNames, error, bodyLine);
}

EmployerContact LetterContact(const records::ContactDetails& details) {
  return {text::Cp437ToUtf8(details.position), text::Cp437ToUtf8(details.email),
          text::Cp437ToUtf8(details.phone), text::Cp437ToUtf8(details.web)};
}

std::string LetterDate(const platform::CalendarDate& date, const std::string& dateFormat) {
  if (!dateFormat.empty()) {
    std::string written = platform::FormatCalendarDate(date, dateFormat);
    if (!written.empty()) return written;
  }
  char text[48];
  std::snprintf(text, sizeof text, "%d %s %d", date.day,
                MonthNames[static_cast<std::size_t>((date.month + 11) % 12)], date.year);
  return text;
}

std::vector<std::string> LetterValues(const records::EmployerRecord& record,
                                      const records::Settings& settings, const std::string& date,
                                      const EmployerContact& contact) {
  return {FieldText(record.personnel),
          FieldText(record.company),
          FieldText(record.location),
          FieldText(record.address),
          FieldText(record.cityStateZip),
          FieldText(record.note),
          date,
          settings.name,
          settings.street,
          settings.city,
          settings.email,
          settings.phone,
          contact.position,
          contact.email,
          contact.phone,
          contact.web};
}

FilledLetter FillLetter(const LetterTemplate& letter, std::span<const std::string> values) {
  return {letter.subject.Fill(values), letter.body.Fill(values)};
}

std::string FileNamedInSettings(const std::string& dataPrefix, const std::string& named) {
  if (named.starts_with('/')) return named;
  if (named.starts_with('~')) return platform::ExpandHome(named);
  return dataPrefix + named;
}

std::string LetterTemplateFileName(const std::string& dataPrefix,
                                   const records::Settings& settings) {
  if (settings.letter.empty()) return dataPrefix + std::string(DefaultLetterName);
  return FileNamedInSettings(dataPrefix, settings.letter);
}

bool ReadyLetters(Program& program, records::Settings& settings, LetterTemplate& letter) {
  const std::string& prefix = program.store.dataPrefix;
  if (WriteWhenAbsent(program, records::SettingsFileName(prefix), ExampleSettings)) {
    ShowLine(program, "Your details for the letters go in " + records::SettingsFileName(prefix));
  }
  settings = session::ReadUserSettings(program);
  const std::string templateName = LetterTemplateFileName(prefix, settings);
  if (settings.letter.empty() && WriteWhenAbsent(program, templateName, DefaultLetter)) {
    ShowLine(program, "The letter every employer gets is " + templateName);
  }
  const std::string shownName =
      settings.letter.empty() ? std::string(DefaultLetterName) : settings.letter;

  platform::FileTable& files = program.files;
  std::vector<uint8_t> contents;
  bool read = false;
  const int number = files.FreeNumber();
  if (files.Open(number, templateName, platform::OpenMode::Input)) {
    read = files.ReadAll(number, contents);
    files.Close(number);
  }
  if (!read) {
    ShowLine(program, "The letters need their template " + shownName + ".");
    return false;
  }
  text::TemplateError error;
  if (!ParseLetterTemplate(
          std::string_view(reinterpret_cast<const char*>(contents.data()), contents.size()), letter,
          error)) {
    ShowLine(program, shownName + " line " + std::to_string(error.line) + ": " + error.message);
    return false;
  }
  return true;
}

const std::string_view DefaultLetter =
    "Subject: Application{{#position}} for the position of {{position}}{{/position}} at {{company}}"
    "{{#my_name}} - {{my_name}}{{/my_name}}\n"
    "\n"
    "{{#personnel}}Dear {{personnel}},{{/personnel}}{{^personnel}}Dear Sir or "
    "Madam,{{/personnel}}\n"
    "\n"
    "I am writing to apply for {{#position}}the position of {{position}}{{/position}}"
    "{{^position}}a position{{/position}} with {{company}}{{#location}}, {{location}}{{/location}}"
    "{{#city}}, {{city}}{{/city}}.{{#note}} ({{note}}){{/note}}"
    "{{#web}} What I have read of your work at {{web}} makes me keen to join you.{{/web}}\n"
    "\n"
    "I am reliable, quick to learn and used to working both on my own and with others, and I am "
    "free "
    "to start from {{date}}. I would welcome the chance to meet you{{#address}} at "
    "{{address}}{{/address}} "
    "and to tell you more about what I can offer.\n"
    "\n"
    "You can reach me{{#my_phone}} on {{my_phone}}{{/my_phone}}"
    "{{#my_email}}{{#my_phone}} or{{/my_phone}} at {{my_email}}{{/my_email}}"
    "{{^my_phone}}{{^my_email}} by post at {{my_street}}, {{my_city}}{{/my_email}}{{/my_phone}}."
    "{{#phone}} I will call you on {{phone}} in a few days.{{/phone}}"
    "{{^phone}}{{#email}} I will write to you at {{email}} in a few days.{{/email}}{{/phone}}"
    " Thank you for your time; I look forward to hearing from you.\n"
    "\n"
    "{{#personnel}}Yours sincerely,{{/personnel}}{{^personnel}}Yours faithfully,{{/personnel}}\n";

const std::string_view ExampleSettings =
    "# Settings of Marrowick, for the letters the weekly run makes and more.\n"
    "# Each line is \"key = value\"; a line that starts with # is a comment.\n"
    "# Write in UTF-8 (any editor's usual choice); an empty value is unset.\n"
    "\n"
    "# Your name and address, at the top of every letter, and how to reach you.\n"
    "name =\n"
    "street =\n"
    "# The city line as you write it: town, postcode, state.\n"
    "city =\n"
    "email =\n"
    "phone =\n"
    "\n"
    "# The letter template: letter.txt beside this file unless named here.\n"
    "# Its first line is \"Subject: ...\", then a blank line, then the letter;\n"
    "# each line is a paragraph. Fields such as {{company}} are filled in per\n"
    "# employer; {{#personnel}}...{{/personnel}} is kept only where there is a\n"
    "# personnel line, {{^personnel}}...{{/personnel}} only where there is none.\n"
    "letter =\n"
    "\n"
    "# How the letters write the date, in strftime form, e.g. %B %d, %Y for\n"
    "# \"December 31, 2026\". Empty: 31 December 2026.\n"
    "date_format =\n"
    "\n"
    "# E-mail applications: a PDF of your CV to attach, whether the letter goes\n"
    "# along as a PDF (yes/no), whether messages are sent or only prepared, and\n"
    "# the seconds between two messages.\n"
    "cv =\n"
    "attach_letter =\n"
    "send =\n"
    "send_pause =\n"
    "\n"
    "# The work-search report: the day a week starts, the applications a week\n"
    "# needs, when an employer counts again, and the order of day and month.\n"
    "week_starts =\n"
    "week_minimum =\n"
    "repeat_rule =\n"
    "date_order =\n"
    "\n"
    "# The country your addresses are in.\n"
    "country =\n"
    "\n"
    "# The label sheet chosen last (the program keeps it here).\n"
    "label_sheet =\n";

}  // namespace app
