// SPDX-License-Identifier: MIT
// The contact page (layout at the top of ContactPage.h), as a state machine:
//
//   Email -> Phone -> Web -> Position -> Source -> Status -> PauseUntil
//     (pause only) -> FollowUp -> FollowUpNote -> Left
//   each field: Up back to the one before (Email stays), Return/Down on;
//   a value refused --> the same field again; F3 --> Left; F4 --> ResultDate
//   ResultDate -> ResultKind -> ResultText -> StopOffer (hired, do not
//   contact) -> Left when F4 opened the page, else Email
#include "records/ContactPage.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "console/Keys.h"
#include "console/LineEditor.h"
#include "text/AsciiCase.h"
#include "text/NumberText.h"

namespace records {

namespace {

using console::WriteAt;

using console::Console;
using console::KeyCode;
using console::Screen;

enum class PageState {
  Email,
  Phone,
  Web,
  Position,
  Source,
  Status,
  PauseUntil,
  FollowUp,
  FollowUpNote,
  ResultDate,
  ResultKind,
  ResultText,
  StopOffer,
  Left,
};

constexpr int ValueColumn = 19;
constexpr int ScreenWidth = 60;  // columns 19..78
constexpr int DateWidth = 10;
constexpr int StatusWidth = 6;
constexpr int UntilColumn = 33;
constexpr int MessageRow = 23;
constexpr int ResultRows = 2;

constexpr std::array<std::string_view, 2> PageKeys = {
    "{F3} back to the card  {F4} record a result  {Up} {Down} {Return/Enter} move",
    "{Ins} {Del} {Home} {End} as in the card's fields; {Esc} restores a field",
};

std::string Padded(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

std::string Trimmed(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  const std::size_t start = text.find_first_not_of(' ');
  return end == std::string_view::npos ? std::string()
                                       : std::string(text.substr(start, end - start + 1));
}

// Marks beside a field longer than its place on the screen: more of the
// text stands to the left (column before the field) or to the right (the
// column after it), in code page 437.
constexpr char MoreLeft = '\x11';
constexpr char MoreRight = '\x10';

// The part of `text` shown in a place `shown` columns wide from its
// character `first`, and the marks beside it.
void DrawWindow(Screen& screen, std::string_view text, std::size_t first, std::size_t shown,
                int row, int column) {
  WriteAt(screen, row, column, Padded(text.substr(std::min(first, text.size())), shown));
  const std::size_t end = text.find_last_not_of(' ');
  const bool right = end != std::string_view::npos && end >= first + shown;
  screen.SetColour(console::PlainColours);
  WriteAt(screen, row, column - 1, std::string(1, first > 0 ? MoreLeft : ' '));
  WriteAt(screen, row, column + static_cast<int>(shown), std::string(1, right ? MoreRight : ' '));
}

std::string_view StatusName(ContactStatus status) {
  switch (status) {
    case ContactStatus::Pause: return "pause";
    case ContactStatus::Stop: return "stop";
    case ContactStatus::Active: break;
  }
  return "active";
}

// A text field of the page: the member it edits, where and how wide.
struct TextField {
  PageState state;
  std::string ContactDetails::*member;
  int row;
  int column;
  std::size_t width;    // on the screen
  std::size_t longest;  // what the field holds
  std::vector<std::string_view> help;
};

const std::array<TextField, 6> TextFields = {{
    {PageState::Email,
     &ContactDetails::email,
     7,
     ValueColumn,
     ScreenWidth,
     EmailWidth,
     {"The e-mail address applications and follow-ups go to, written",
      "name@domain (jobs@example.com). Leave it blank when you write by post only."}},
    {PageState::Phone,
     &ContactDetails::phone,
     8,
     ValueColumn,
     PhoneWidth,
     PhoneWidth,
     {"The phone number to call about the application, as you would dial it.",
      "Benefit offices ask for it in a work-search record."}},
    {PageState::Web,
     &ContactDetails::web,
     9,
     ValueColumn,
     ScreenWidth,
     WebWidth,
     {"The employer's web site or the page of the opening (https:// is put",
      "in front of an address typed without it)."}},
    {PageState::Position,
     &ContactDetails::position,
     10,
     ValueColumn,
     PositionWidth,
     PositionWidth,
     {"The position or kind of work you seek there (\"machinist\", \"night",
      "cook\"). The work-search log and the CSV merge file carry it."}},
    {PageState::Source,
     &ContactDetails::source,
     11,
     ValueColumn,
     SourceWidth,
     SourceWidth,
     {"Where the lead came from: a newspaper, a job board, a friend..."}},
    {PageState::FollowUpNote,
     &ContactDetails::followUpNote,
     14,
     5,
     FollowUpNoteWidth,
     FollowUpNoteWidth,
     {"What to do on the follow-up's day (\"call back after the interview\").",
      "Due follow-ups are named on the bottom row at the record questions;",
      "F5 there lists them."}},
}};

const std::vector<std::string_view> StatusHelp = {
    "active: the weekly run writes to this employer in its week.",
    "pause: the run passes it over until the day typed beside \"until\".",
    "stop: the run passes it over, as it does a deleted record, until you",
    "set it active again. Type a, p or s.",
};
const std::vector<std::string_view> PauseHelp = {
    "The day the pause ends, YYYY-MM-DD: from that day on the run writes",
    "to this employer again.",
};
const std::vector<std::string_view> FollowUpHelp = {
    "The day to follow this application up, YYYY-MM-DD; blank for none.",
    "From that day on it is named on the bottom row at the record questions.",
};
const std::vector<std::string_view> ResultHelp = {
    "Record what came of the application: its date, the result and a note.",
    "Results: no reply, acknowledged, interview, rejected, offer, hired,",
    "do not contact (the first letter is enough).",
};

struct Page {
  Console& console;
  int16_t number;
  ContactDetails& details;
  bool editable;
  KeyCode first;
  ContactDate today;
  // The result being recorded.
  ContactResult result;
  std::string message;               // a refusal to show on row 23
  std::optional<std::string> retry;  // the text a refused field is edited from
  // Where the long fields' places begin in their texts on a page only shown.
  std::size_t shownFrom = 0;
};

void DrawPage(Page& page) {
  Screen& screen = page.console.screen;
  const ContactDetails& d = page.details;
  screen.SetColour(console::PlainColours);
  screen.SetBorder(0);
  screen.Clear();
  screen.SetColour(console::KeyHelpColours);
  for (std::size_t i = 0; i < PageKeys.size(); ++i)
    WriteAt(screen, 1 + static_cast<int>(i), 1, PageKeys[i]);
  screen.SetColour(console::PlainColours);
  WriteAt(screen, 5, 5, "Record No.");
  WriteAt(screen, 5, 25, "Contact details");
  WriteAt(screen, 7, 5, "E-mail");
  WriteAt(screen, 8, 5, "Phone");
  WriteAt(screen, 9, 5, "Web");
  WriteAt(screen, 10, 5, "Position");
  WriteAt(screen, 11, 5, "Source");
  WriteAt(screen, 12, 5, "Status");
  WriteAt(screen, 12, UntilColumn - 6, "until");
  WriteAt(screen, 13, 5, "Follow-up");
  WriteAt(screen, 15, 5, "Results, newest first:");
  if (d.results.size() > ResultRows) {
    screen.Write(" (" + std::to_string(d.results.size()) + " in all)");
  }
  screen.SetColour(console::FieldColours);
  WriteAt(screen, 5, 16, text::NumberText(page.number));
  for (const TextField& field : TextFields) {
    if (field.longest > field.width) {
      DrawWindow(screen, d.*field.member, page.shownFrom, field.width, field.row, field.column);
      screen.SetColour(console::FieldColours);
    } else {
      WriteAt(screen, field.row, field.column, Padded(d.*field.member, field.width));
    }
  }
  WriteAt(screen, 12, ValueColumn, Padded(StatusName(d.status), StatusWidth));
  WriteAt(screen, 12, UntilColumn,
          Padded(d.status == ContactStatus::Pause ? DateIso(d.pauseUntil) : "", DateWidth));
  WriteAt(screen, 13, ValueColumn, Padded(DateIso(d.followUp), DateWidth));
  screen.SetColour(console::PlainColours);
  for (int i = 0; i < ResultRows && i < static_cast<int>(d.results.size()); ++i) {
    const ContactResult& r = d.results[static_cast<std::size_t>(i)];
    WriteAt(screen, 16 + i, 5,
            Padded(DateIso(r.date) + " " + Padded(ResultName(r.kind), 14) + " " + r.text, 75));
  }
}

void ShowHelp(Page& page, const std::vector<std::string_view>& help) {
  Screen& screen = page.console.screen;
  console::ClearPromptArea(page.console);
  int row = console::PromptTop;
  for (std::string_view line : help) {
    screen.Locate(row++, console::PromptLeft);
    screen.WriteLine(line);
  }
  if (!page.message.empty()) {
    screen.Locate(MessageRow, console::PromptLeft);
    screen.Write(page.message);
    page.message.clear();
  }
}

// Edits `text` of up to `longest` characters in a place `shown` columns wide
// at row, column: the line editor on the whole text, the place showing the
// part where the cursor stands. The key that ended it.
KeyCode EditScrolled(Page& page, std::string& text, std::size_t longest, std::size_t shown, int row,
                     int column) {
  Screen& screen = page.console.screen;
  std::string edit = Padded(text, longest);
  console::LineEditState s(edit, row, column);
  std::size_t first = 0;
  static constexpr std::array<KeyCode, 2> handBack = {DetailsKey, ResultKey};
  KeyCode key = 0;
  for (;;) {
    const auto p = static_cast<std::size_t>(s.p);
    if (p < first) first = p;
    if (p >= first + shown) first = p - shown + 1;
    screen.ShowCursor(false);
    screen.SetColour(console::FieldColours);
    DrawWindow(screen, edit, first, shown, row, column);
    screen.Locate(row, column + static_cast<int>(p - first));
    screen.SetCursorShape(s.insert ? 6 : 1, 7);
    screen.ShowCursor(true);
    key = console::GetKey(page.console);
    if (std::find(handBack.begin(), handBack.end(), key) != handBack.end()) break;
    screen.SetColour(console::FieldColours);
    if (!console::LineEditKey(page.console, s, key)) break;
  }
  text = Trimmed(edit);
  return key;
}

// Edits `text` of `width` at row, column; the key that ended it.
KeyCode EditAt(Page& page, std::string& text, std::size_t width, int row, int column) {
  Screen& screen = page.console.screen;
  screen.SetColour(console::FieldColours);
  screen.Locate(row, column);
  std::string edit = Padded(text, width);
  static constexpr std::array<KeyCode, 2> keys = {DetailsKey, ResultKey};
  const KeyCode key = EditLineHandingBack(page.console, edit, keys);
  text = Trimmed(edit);
  return key;
}

// Where a key that ended the edit of `state` leads, the value accepted.
PageState Next(PageState up, PageState on, KeyCode key) {
  if (key == DetailsKey) return PageState::Left;
  if (key == ResultKey) return PageState::ResultDate;
  return key == console::KeyUp ? up : on;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

void Refuse(Page& page, std::string message) {
  console::Beep(page.console);
  page.message = std::move(message);
}

PageState TextStep(Page& page, const TextField& field, PageState up, PageState on) {
  ShowHelp(page, field.help);
  std::string& value = page.details.*field.member;
  // A refused address is edited again from what was typed.
  std::string typed = page.retry ? *page.retry : value;
  page.retry.reset();
  const KeyCode key =
      field.longest > field.width
          ? EditScrolled(page, typed, field.longest, field.width, field.row, field.column)
          : EditAt(page, typed, field.width, field.row, field.column);
  if (field.state == PageState::Email) {
    if (const std::string problem = EmailProblem(typed); !problem.empty()) {
      Refuse(page, "Not kept: " + problem);
      DrawPage(page);
      page.retry = typed;
      return field.state;
    }
  }
  if (field.state == PageState::Web) typed = WithWebScheme(typed);
  value = typed.substr(0, field.longest);
  DrawPage(page);
  return Next(up, on, key);
}

// A date field: `date` is kept when the text is a day (or blank where
// `blankAllowed`), otherwise refused.
PageState DateStep(Page& page, const std::vector<std::string_view>& help, ContactDate& date,
                   bool blankAllowed, int row, int column, PageState self, PageState up,
                   PageState on) {
  ShowHelp(page, help);
  std::string typed = DateIso(date);
  const KeyCode key = EditAt(page, typed, DateWidth, row, column);
  if (typed.empty() && blankAllowed) {
    date = 0;
  } else if (const std::optional<ContactDate> day = DateFromIso(typed)) {
    date = *day;
  } else {
    Refuse(page, "A date is written YYYY-MM-DD, for example " + DateIso(page.today) + ".");
    DrawPage(page);
    return self;
  }
  DrawPage(page);
  return Next(up, on, key);
}

PageState StatusStep(Page& page) {
  ShowHelp(page, StatusHelp);
  std::string typed(StatusName(page.details.status));
  const KeyCode key = EditAt(page, typed, StatusWidth, 12, ValueColumn);
  for (char& c : typed) c = Lower(c);
  const char first = typed.empty() ? 'a' : typed.front();
  const std::string_view word = typed;
  auto starts = [&](std::string_view name) {
    return !word.empty() && name.substr(0, word.size()) == word;
  };
  if (first == 'a' && (typed.size() == 1 || starts("active"))) {
    page.details.status = ContactStatus::Active;
    page.details.pauseUntil = 0;
  } else if (first == 'p' && (typed.size() == 1 || starts("pause"))) {
    page.details.status = ContactStatus::Pause;
  } else if (first == 's' && (typed.size() == 1 || starts("stop"))) {
    page.details.status = ContactStatus::Stop;
    page.details.pauseUntil = 0;
  } else {
    Refuse(page, "The status is active, pause or stop.");
    DrawPage(page);
    return PageState::Status;
  }
  DrawPage(page);
  const PageState on =
      page.details.status == ContactStatus::Pause ? PageState::PauseUntil : PageState::FollowUp;
  return Next(PageState::Source, on, key);
}

PageState ResultDateStep(Page& page) {
  page.result = ContactResult{page.today, ResultKind::NoReply, ""};
  ShowHelp(page, ResultHelp);
  Screen& screen = page.console.screen;
  WriteAt(screen, 21, console::PromptLeft, "Date");
  WriteAt(screen, 21, 30, "Result");
  std::string typed = DateIso(page.result.date);
  for (;;) {
    const KeyCode key = EditAt(page, typed, DateWidth, 21, 10);
    if (key == DetailsKey) return PageState::Left;
    if (const std::optional<ContactDate> day = DateFromIso(typed)) {
      page.result.date = *day;
      return PageState::ResultKind;
    }
    console::Beep(page.console);
    screen.SetColour(console::InverseColours);
    WriteAt(screen, MessageRow, console::PromptLeft, "A date is written YYYY-MM-DD.");
  }
}

PageState ResultKindStep(Page& page) {
  Screen& screen = page.console.screen;
  std::string typed;
  for (;;) {
    const KeyCode key = EditAt(page, typed, 14, 21, 37);
    if (key == DetailsKey) return PageState::Left;
    std::string lower = typed;
    for (char& c : lower) c = Lower(c);
    std::optional<ResultKind> found;
    int matches = 0;
    for (int k = 0; k < ResultKindCount && !lower.empty(); ++k) {
      const std::string_view name = ResultName(static_cast<ResultKind>(k));
      if (name.substr(0, lower.size()) == lower) {
        found = static_cast<ResultKind>(k);
        ++matches;
      }
    }
    if (matches == 1) {
      page.result.kind = *found;
      screen.SetColour(console::FieldColours);
      WriteAt(screen, 21, 37, Padded(ResultName(*found), 14));
      return PageState::ResultText;
    }
    console::Beep(page.console);
    screen.SetColour(console::InverseColours);
    WriteAt(screen, MessageRow, console::PromptLeft,
            Padded("Type one of the results named above.", 70));
  }
}

PageState ResultTextStep(Page& page) {
  std::string typed;
  const KeyCode key = EditAt(page, typed, ResultTextWidth, 22, console::PromptLeft);
  if (key == DetailsKey) return PageState::Left;
  page.result.text = typed;
  AddResult(page.details, page.result);
  DrawPage(page);
  if (ResultOffersStop(page.result.kind) && page.details.status != ContactStatus::Stop)
    return PageState::StopOffer;
  return page.first == ResultKey ? PageState::Left : PageState::Email;
}

PageState StopOfferStep(Page& page) {
  console::ClearPromptArea(page.console);
  Screen& screen = page.console.screen;
  WriteAt(screen, 18, console::PromptLeft,
          "Stop writing to this employer? The weekly run then passes it over");
  WriteAt(screen, 19, console::PromptLeft,
          "until you set its status active again. {y} stop, {n} keep it active");
  for (;;) {
    const KeyCode key = console::GetKey(page.console);
    if (text::IsYesKey(key)) {
      page.details.status = ContactStatus::Stop;
      page.details.pauseUntil = 0;
      break;
    }
    if (text::IsNoKey(key) || key == console::KeyEsc || key == console::KeyReturn) break;
  }
  DrawPage(page);
  return page.first == ResultKey ? PageState::Left : PageState::Email;
}

PageState Step(Page& page, PageState state) {
  ContactDetails& d = page.details;
  switch (state) {
    case PageState::Email: return TextStep(page, TextFields[0], PageState::Email, PageState::Phone);
    case PageState::Phone: return TextStep(page, TextFields[1], PageState::Email, PageState::Web);
    case PageState::Web:
      return TextStep(page, TextFields[2], PageState::Phone, PageState::Position);
    case PageState::Position:
      return TextStep(page, TextFields[3], PageState::Web, PageState::Source);
    case PageState::Source:
      return TextStep(page, TextFields[4], PageState::Position, PageState::Status);
    case PageState::Status: return StatusStep(page);
    case PageState::PauseUntil:
      return DateStep(page, PauseHelp, d.pauseUntil, false, 12, UntilColumn, PageState::PauseUntil,
                      PageState::Status, PageState::FollowUp);
    case PageState::FollowUp:
      return DateStep(page, FollowUpHelp, d.followUp, true, 13, ValueColumn, PageState::FollowUp,
                      PageState::Status, PageState::FollowUpNote);
    case PageState::FollowUpNote:
      return TextStep(page, TextFields[5], PageState::FollowUp, PageState::Left);
    case PageState::ResultDate: return ResultDateStep(page);
    case PageState::ResultKind: return ResultKindStep(page);
    case PageState::ResultText: return ResultTextStep(page);
    case PageState::StopOffer: return StopOfferStep(page);
    case PageState::Left: break;
  }
  return PageState::Left;
}

}  // namespace

console::KeyCode EditLineHandingBack(console::Console& console, std::string& text,
                                     std::span<const console::KeyCode> handBack) {
  Screen& screen = console.screen;
  console::LineEditState s(text, screen.Row(), screen.Column());
  for (;;) {
    console::DrawLineEdit(console, s);
    const KeyCode key = console::GetKey(console);
    if (std::find(handBack.begin(), handBack.end(), key) != handBack.end()) return key;
    if (console::LineEditKey(console, s, key)) continue;
    return key;
  }
}

void ContactPage(console::Console& console, int16_t number, ContactDetails& details, bool editable,
                 console::KeyCode first, ContactDate today) {
  Page page{console, number, details, editable, first, today, {}, {}, {}};
  DrawPage(page);
  if (!editable) {
    // The rest of a long address: Right and Left move the long fields'
    // places along their texts, a place at a time.
    std::size_t longest = 0;
    for (const TextField& field : TextFields) {
      if (field.longest > field.width) longest = std::max(longest, (details.*field.member).size());
    }
    const bool cut = longest > ScreenWidth;
    for (;;) {
      console::ClearPromptArea(console);
      WriteAt(console.screen, console::PromptTop, console::PromptLeft,
              "Press any key to go back to the card.");
      if (cut) {
        WriteAt(console.screen, console::PromptTop + 1, console::PromptLeft,
                "{Right} {Left} show the rest of a long address.");
      }
      const KeyCode key = console::GetKey(console);
      if (!cut || (key != console::KeyRight && key != console::KeyLeft)) return;
      if (key == console::KeyRight && page.shownFrom + ScreenWidth < longest)
        page.shownFrom += ScreenWidth;
      if (key == console::KeyLeft && page.shownFrom > 0) page.shownFrom -= ScreenWidth;
      DrawPage(page);
    }
  }
  PageState state = first == ResultKey ? PageState::ResultDate : PageState::Email;
  while (state != PageState::Left) state = Step(page, state);
  // A pause without its day is no pause.
  if (details.status == ContactStatus::Pause && details.pauseUntil == 0)
    details.status = ContactStatus::Active;
}

ContactDate TodayOf(console::Console& console) {
  const platform::CalendarDate today = console.clock.Today();
  return today.year * 10000 + today.month * 100 + today.day;
}

}  // namespace records
