// SPDX-License-Identifier: MIT
// The record entry form, as a state machine: each state's step draws what it
// needs, reads keys through the line editor or GetKey, stores what was edited
// into the record at once and returns the next state.
//
//   Card --(Personnel and Company both 42 blanks)--> Code, otherwise Personnel
//   Code --(L, D, C or A)--> Week; anything else --> CodeRefused --> Code
//   Week --(C, A: no week; L, D in range)--> Personnel; out of range -->
//        WeekRefused --> Week (from the default again)
//   Personnel .. Note --(by the field table: Up back, Return/Down on)-->
//        the next field; Note on --> FinalQuestion
//   FinalQuestion --> Note (Up), Personnel (Down), Accepted (Return, y, Y),
//        Rejected (Esc, n, N), FinalQuestion again (any other key)
//
// For a new record the code and week states are entered only from the
// card; once among the fields the form stays there until the final question
// is answered. When a stored record is changed they are reachable again:
//   Personnel --(Up)--> Week (codes L, D) or Code (any other code)
//   Week --(Up, in range)--> Code
// and the week edit starts from the stored week while it fits the code
// (a code changed, or a week refused, starts it from the default again).
#include "records/EntryForm.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "console/LineEditor.h"
#include "records/ContactPage.h"
#include "records/ExtractionCodes.h"
#include "records/RecordCard.h"
#include "text/AsciiCase.h"
#include "text/Cp437.h"
#include "text/NumberText.h"

namespace records {

namespace {

using console::Console;
using console::EditResult;
using console::Screen;

enum class State {
  Card,
  Code,
  CodeRefused,
  Week,
  WeekRefused,
  Personnel,
  Company,
  Location,
  Address,
  CityStateZip,
  Note,
  FinalQuestion,
  Accepted,
  Rejected,
  Returned,
};

constexpr char Up = text::UpArrowGlyph;
constexpr char Down = text::DownArrowGlyph;
constexpr char Right = text::RightArrowGlyph;
constexpr char Left = text::LeftArrowGlyph;

const std::array<std::string, 3> KeyHelp = {
    std::string("{") + Right + "} {" + Left + "} move cursor one char ({Ctrl}) {" + Right + "} {" +
        Left + "} move cursor one word {" + Up + "} Previous",
    std::string("Field {") + Down +
        "} {Return/Enter} Next Field {Home} start of field {End} end of text",
    std::string("{Ins} toggle on/off insert mode {Del} Delete current char"),
};

constexpr std::array<std::string_view, 6> CodeHelp = {
    "Default 'L' refers to a local employer in driving distance, reapplied ",
    "every 5 weeks. Distant code is 'D' refers to a distant employer       ",
    "who eventually will require you to relocate, these are reapplied every",
    "quarter. Temporary and the like are the code 'C' for Contractor are   ",
    "reapplied the first week of the 1st and 3rd quarters. Employment      ",
    "Agencies 'A' are reapplied in the 2nd and 4th quarters.               ",
};

// One text field of the form: where it is edited, its help and where Up and
// Return/Down lead.
struct FieldStep {
  State state;
  std::string EmployerRecord::*field;
  std::size_t width;
  int row;
  int column;
  std::vector<std::string_view> help;
  State up;
  State on;
};

const std::array<FieldStep, 6> Fields = {{
    {State::Personnel,
     &EmployerRecord::personnel,
     AddressWidth,
     7,
     21,
     {"Personnel is the person or department that wishes to recieve",
      "applications as indicated by the openings or by rejection letters."},
     State::CityStateZip,
     State::Company},
    {State::Company,
     &EmployerRecord::company,
     AddressWidth,
     8,
     21,
     {"Company is the institution in which you are applying. You shall",
      "increase deliverability as well as reduce the chance of duplicate",
      "records by entering full company names (i.e ABC should be entered as",
      "`American Broadcasting Company'"},
     State::Personnel,
     State::Location},
    {State::Location,
     &EmployerRecord::location,
     AddressWidth,
     9,
     21,
     {"In Large corporations and companies located in office complexes will",
      "have a Department, Suite, Floor, etc. in addition to an address",
      "that should be entered here, if none leave blank"},
     State::Company,
     State::Address},
    {State::Address,
     &EmployerRecord::address,
     AddressWidth,
     10,
     21,
     {"Post Office recognized Address, preferably a street address when ever",
      "possible as it is very easy to refuse mail from a P.O. Box # and",
      "even easier from a newspapers blind box #"},
     State::Location,
     State::CityStateZip},
    {State::CityStateZip,
     &EmployerRecord::cityStateZip,
     AddressWidth,
     11,
     21,
     {"the Post office prefered format is: city, ST 00000-0000",
      "that is the city spelled out, it's Los Angles not L.A. a comma,",
      "the two letter symbol of the state 1 space and the compleate zip",
      "which may or may not include the 4 digit suffex"},
     State::Address,
     State::Note},
    {State::Note,
     &EmployerRecord::note,
     NoteWidth,
     16,
     5,
     {"the note field shall be appended to the Mail merge fields I like",
      "like to use it to make a note of it's origin. You may wish to",
      "refer to qualifications or experiences"},
     State::CityStateZip,
     State::FinalQuestion},
}};

struct Form {
  Console& console;
  const calendar::ScheduleNumbers& schedule;
  int16_t& number;
  EmployerRecord& record;
  FormUse use;
  ContactDetails* details;
  // The week edit starts from the record's own week (when it fits the code)
  // rather than from the default: set on the way up from Personnel.
  bool weekFromRecord = false;
};

// Writes `text` at `row`, column 5 of the prompt area, with a line end.
void PromptLine(Screen& screen, int row, std::string_view text) {
  screen.Locate(row, console::PromptLeft);
  screen.WriteLine(text);
}

// The card with the key help. (The card's rows stay as they are with a
// contact page too: its keys are told in the manual and the README.)
void DrawCard(Form& form) {
  Screen& screen = form.console.screen;
  RecordCard(form.console, form.number, form.record);
  screen.Locate(1, 1);
  screen.SetColour(console::KeyHelpColours);
  for (const std::string& line : KeyHelp) screen.WriteLine(line);
}

// F3 or F4 from the form: the contact page, then the card again.
void OpenContactPage(Form& form, console::KeyCode key) {
  ContactPage(form.console, form.number, *form.details, true, key, TodayOf(form.console));
  DrawCard(form);
}

State Card(Form& form) {
  DrawCard(form);
  const std::string blank(AddressWidth, ' ');
  if (form.record.personnel == blank && form.record.company == blank) return State::Code;
  return State::Personnel;
}

State Code(Form& form) {
  Screen& screen = form.console.screen;
  screen.SetColour(console::InverseColours);
  for (std::size_t i = 0; i < CodeHelp.size(); ++i) {
    PromptLine(screen, console::PromptTop + static_cast<int>(i), CodeHelp[i]);
  }
  screen.SetColour(console::FieldColours);
  screen.Locate(5, 41);
  std::string edit(1, form.record.code);
  EditResult result = console::EditedReturn;
  console::LineEditor(form.console, edit, result);  // how it was left does not matter
  char code = FitField(edit, 1)[0];
  code = text::AsciiUpper(code);
  // A week kept for one code means nothing for another.
  if (code != form.record.code) form.weekFromRecord = false;
  form.record.code = code;
  screen.Locate(5, 41);
  screen.WriteLine(std::string_view(&form.record.code, 1));
  return IsExtractionCode(code) ? State::Week : State::CodeRefused;
}

State CodeRefused(Form& form) {
  Screen& screen = form.console.screen;
  console::ClearPromptArea(form.console);
  PromptLine(screen, 18, "the program requires you enter: L, D, C, or A");
  console::Beep(form.console);
  screen.Locate(20, console::PromptLeft);
  screen.Write("Hit any Key to continue ");
  console::GetKey(form.console);
  return State::Code;
}

State Week(Form& form) {
  Screen& screen = form.console.screen;
  EmployerRecord& record = form.record;
  console::ClearPromptArea(form.console);
  const bool keepWeek = form.weekFromRecord && HasWeek(record.code) && record.week >= 1 &&
                        record.week <= HighestWeek(record.code);
  const int16_t storedWeek = record.week;
  if (record.code == LocalCode) {
    record.week = form.schedule.cycleWeek;
    int16_t suggestedWeek = static_cast<int16_t>(form.schedule.cycleWeek - 1);
    if (suggestedWeek == 0) suggestedWeek = LocalWeeks;
    PromptLine(screen, 18,
               "The Default" + text::NumberText(record.week) +
                   "shall be extracted this week. If you have already made");
    PromptLine(screen, 19,
               "a non-resume application you may enter" + text::NumberText(suggestedWeek) +
                   " and it shall be extracted");
    PromptLine(screen, 20, "shall be extracted one month from now.");
  } else if (record.code == DistantCode) {
    record.week = form.schedule.weekOfQuarter;
    int16_t suggestedWeek = static_cast<int16_t>(form.schedule.weekOfQuarter + 2);
    if (suggestedWeek > DistantWeeks)
      suggestedWeek = static_cast<int16_t>(suggestedWeek - DistantWeeks);
    PromptLine(screen, 18,
               "The Default" + text::NumberText(record.week) +
                   "shall be extracted this week. If you have already made");
    PromptLine(screen, 19, "made a non-resume application you may desire the first application to");
    PromptLine(
        screen, 20,
        "be in two weeks" + text::NumberText(suggestedWeek) + "would be the number to enter");
  } else {
    // Contractors and agencies have no week of their own: it stays as it is.
    return State::Personnel;
  }
  if (keepWeek) record.week = storedWeek;

  std::string edit = std::to_string(record.week) + " ";
  screen.SetColour(console::InverseColours);
  screen.Locate(5, 51);
  EditResult result = console::EditedReturn;
  console::LineEditor(form.console, edit, result);  // how it was left does not matter
  // A value beyond 16 bits (only reachable with an exponent, "9E9") cannot
  // be a week: it is not stored, the default stays shown and it is refused
  // like any other week out of range.
  const std::optional<int16_t> typed = text::ReadInt16(edit);
  const bool fits = typed.has_value();
  if (fits) record.week = *typed;
  screen.SetColour(console::FieldColours);
  screen.Locate(5, 51);
  screen.WriteLine(text::NumberText(record.week));
  if (fits && record.week >= 1 && record.week <= HighestWeek(record.code)) {
    if (form.use == FormUse::ChangeRecord && result == console::EditedUp) return State::Code;
    return State::Personnel;
  }
  return State::WeekRefused;
}

State WeekRefused(Form& form) {
  Screen& screen = form.console.screen;
  console::ClearPromptArea(form.console);
  PromptLine(screen, 18,
             form.record.code == LocalCode ? "Valid weeks are 1 through 5"
                                           : "Valid weeks are 1 through 13");
  console::Beep(form.console);
  screen.Locate(20, console::PromptLeft);
  screen.Write("Press any key to continue ");
  console::GetKey(form.console);
  form.weekFromRecord = false;
  return State::Week;
}

State Field(Form& form, const FieldStep& step) {
  Screen& screen = form.console.screen;
  console::ClearPromptArea(form.console);
  int row = console::PromptTop;
  for (std::string_view line : step.help) PromptLine(screen, row++, line);
  screen.SetColour(console::FieldColours);
  screen.Locate(step.row, step.column);
  std::string edit = form.record.*step.field;
  EditResult result = console::EditedReturn;
  if (form.details == nullptr) {
    console::LineEditor(form.console, edit, result);
  } else {
    static constexpr std::array<console::KeyCode, 2> pageKeys = {DetailsKey, ResultKey};
    const console::KeyCode key = EditLineHandingBack(form.console, edit, pageKeys);
    form.record.*step.field = FitField(edit, step.width);
    if (key == DetailsKey || key == ResultKey) {
      OpenContactPage(form, key);
      return step.state;
    }
    result = console::EditResultOf(key);
  }
  form.record.*step.field = FitField(edit, step.width);
  if (step.state == State::Personnel && result == console::EditedUp &&
      form.use == FormUse::ChangeRecord) {
    form.weekFromRecord = true;
    const char code = form.record.code;
    return HasWeek(code) ? State::Week : State::Code;
  }
  return result == console::EditedUp ? step.up : step.on;
}

State FinalQuestion(Form& form) {
  Screen& screen = form.console.screen;
  console::ClearPromptArea(form.console);
  PromptLine(screen, 18, "Is the that entered here complete and acurate and ledgable. if so");
  PromptLine(screen, 19, "press {y} or {Return/Enter}, if not press {n} or {Esc}. Else you");
  screen.Locate(20, console::PromptLeft);
  screen.Write(std::string("use the {") + Up + "} {" + Down + "} to edit the record");
  const console::KeyCode key = console::GetKey(form.console);
  if (form.details != nullptr && (key == DetailsKey || key == ResultKey)) {
    OpenContactPage(form, key);
    return State::FinalQuestion;
  }
  if (key == console::KeyReturn || text::IsYesKey(key)) return State::Accepted;
  if (key == console::KeyEsc || text::IsNoKey(key)) return State::Rejected;
  if (key == console::KeyUp) return State::Note;
  if (key == console::KeyDown) return State::Personnel;
  return State::FinalQuestion;
}

State Step(Form& form, State state) {
  switch (state) {
    case State::Card: return Card(form);
    case State::Code: return Code(form);
    case State::CodeRefused: return CodeRefused(form);
    case State::Week: return Week(form);
    case State::WeekRefused: return WeekRefused(form);
    case State::FinalQuestion: return FinalQuestion(form);
    case State::Accepted: return State::Returned;
    case State::Rejected: form.number = 0; return State::Returned;
    case State::Returned: return State::Returned;
    default:
      for (const FieldStep& step : Fields) {
        if (step.state == state) return Field(form, step);
      }
      return State::FinalQuestion;
  }
}

}  // namespace

void EntryForm(console::Console& console, const calendar::ScheduleNumbers& schedule,
               int16_t& number, EmployerRecord& record, FormUse use, ContactDetails* details) {
  Form form{console, schedule, number, record, use, details};
  State state = State::Card;
  while (state != State::Returned) state = Step(form, state);
}

}  // namespace records
