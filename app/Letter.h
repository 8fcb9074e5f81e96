// SPDX-License-Identifier: MIT
// The letter of an application: the letter template, "letter.txt" beside the
// settings (or the file the setting `letter` names), UTF-8:
//   Subject: TEXT        the first line: the letter's subject line (and an
//                        e-mail's subject)
//   (a blank line)       passed over when it is there
//   BODY                 the letter from its greeting on; each line is one
//                        paragraph, a blank line an empty line
// Both the subject and the body are templates (text/Template.h) of the
// fields LetterFieldNames: the employer's texts (personnel, company,
// location, address, city, note), the day of the run (date), the user's own
// details from the settings (my_name, my_street, my_city, my_email,
// my_phone) and the employer's contact details (position, email, phone,
// web). The same template fills every employer's letter and e-mail.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/Program.h"
#include "platform/Clock.h"
#include "records/ContactDetails.h"
#include "records/EmployerRecord.h"
#include "records/Settings.h"
#include "text/Template.h"

namespace app {

// The fields of a letter template, in the order of LetterValues.
std::span<const std::string_view> LetterFieldNames();

// The template of the letters: its subject line and its body.
struct LetterTemplate {
  text::Template subject;
  text::Template body;
};

// Reads the text of a letter template. False, with `error` (its line
// counted in the file), when the first line is not "Subject: ..." or either
// part is refused (text/Template.h).
bool ParseLetterTemplate(std::string_view source, LetterTemplate& letter,
                         text::TemplateError& error);

// What is known of an employer beyond its record: how to reach it and the
// position sought (UTF-8; empty where nothing is known).
struct EmployerContact {
  std::string position;
  std::string email;
  std::string phone;
  std::string web;
};

// The letter's view of an employer's contact details (code page 437 there).
EmployerContact LetterContact(const records::ContactDetails& details);

// The day of the run as the letters write it: the settings' `date_format`
// (strftime conversions) or, when that is empty or gives nothing,
// "31 December 2026".
std::string LetterDate(const platform::CalendarDate& date, const std::string& dateFormat);

// The values of LetterFieldNames for one employer (UTF-8): the record's
// texts converted from code page 437 without their trailing blanks, `date`
// as LetterDate wrote it, the user's details as the settings hold them.
std::vector<std::string> LetterValues(const records::EmployerRecord& record,
                                      const records::Settings& settings, const std::string& date,
                                      const EmployerContact& contact = {});

// One letter filled for one employer.
struct FilledLetter {
  std::string subject;
  std::string body;
};
FilledLetter FillLetter(const LetterTemplate& letter, std::span<const std::string> values);

// A file the settings name (`letter`, `cv`) as the system takes it: a name
// that does not start with "/" stands in the data directory, "~" at its
// start is the home directory.
std::string FileNamedInSettings(const std::string& dataPrefix, const std::string& named);

// The letter template's file: the setting `letter` (FileNamedInSettings),
// by default "letter.txt" in the data directory.
std::string LetterTemplateFileName(const std::string& dataPrefix,
                                   const records::Settings& settings);

// The letter template written when there is none yet: a short cover letter
// that uses every field.
extern const std::string_view DefaultLetter;
// The settings file written when there is none yet: every setting, in
// comments that say what each is for.
extern const std::string_view ExampleSettings;

// Makes ready to make letters: writes the example settings and the default
// letter template where there are none yet (never over a file that is
// there; the screen says which were written), reads the settings
// (session::ReadUserSettings) and the template through the file table. False
// when the template cannot be read or is refused: the screen then says why
// (the template's file, line and field), and nothing is written.
bool ReadyLetters(Program& program, records::Settings& settings, LetterTemplate& letter);

}  // namespace app
