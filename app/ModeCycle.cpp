// SPDX-License-Identifier: MIT
// The cycle of modes: Add, then Edit, then Delete, then the weekly
// extraction run, ending in the main menu, from which any mode can be entered
// again or the program quit. The cycle is a state machine: one state for each
// question, record step and wait, a loop that runs the current state's step,
// and each step returning the state that follows it.
//
// The modes share the program's current record and its number: the entry
// form and the record card receive both. New records are committed (number
// taken, appended to the index file of their code and week) only after the
// form accepted them and they were written, so no later end of the program
// leaves a written employer out of the weekly runs.
#include "app/ModeCycle.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/CreationMenu.h"
#include "app/ExtractionRun.h"
#include "app/FindScreen.h"
#include "app/FollowUpList.h"
#include "app/ReportScreen.h"
#include "console/Console.h"
#include "console/Keys.h"
#include "console/MenuBar.h"
#include "records/ContactDetails.h"
#include "records/ContactPage.h"
#include "records/EmployerFile.h"
#include "records/EntryForm.h"
#include "records/IndexFiles.h"
#include "records/RecordCard.h"
#include "session/ErrorHandler.h"
#include "text/AsciiCase.h"
#include "text/NumberText.h"

namespace app {

namespace {

enum class State {
  AddQuestion,
  NewRecord,
  AddWait,
  EditQuestion,
  EditWait,
  DeleteQuestion,
  Confirmation,
  DeleteWait,
  Extraction,
  MainMenu,
  CreationMenu,
  Quit,
};

constexpr std::string_view AddQuestionText = "any more to add (Y,N)";
constexpr std::string_view EditQuestionText = "What record do you want to edit 0 for none";
constexpr std::string_view DeleteQuestionText = "What record do you what to Delete 0 for none";
constexpr std::string_view OutOfRangeText = "record must be between 1 and";
constexpr std::string_view AlreadyDeletedText = "That record has been deleted";
constexpr std::string_view ConfirmFirstLine =
    "if this is the record you wish to delete press {y} or {Return/Enter},";
constexpr std::string_view ConfirmSecondLine = "if not press {n} or {Esc}.";

// What the Edit and Delete questions say of the find screen, on row 25.
constexpr std::string_view FindHint = "F2 find by name";
// What the main menu says of the creation menu, on row 25.
constexpr std::string_view CreationMenuHint =
    "F9 creation menu (Create, Load)   F6 work-search report";

// Where the questions and messages of Edit and Delete stand.
constexpr int QuestionRow = 18;
constexpr int MessageRow = 20;

// The texts of one end-of-record wait: row 18, then row 19.
struct WaitTexts {
  std::string_view first;
  std::string_view second;
};
constexpr WaitTexts AddWaitTexts{"Press {Return/Enter} to add another record",
                                 "Edit, or {Esc} to enter menu"};
constexpr WaitTexts EditWaitTexts{"Press {Return/Enter} to edit another record",
                                  "Delete, or {Esc} to enter menu"};
constexpr WaitTexts DeleteWaitTexts{"Press {Return/Enter} to delete another record",
                                    "Delete, or {Esc} to enter menu"};

class Cycle {
 public:
  explicit Cycle(Program& program) : program_(program), console_(program.console) {}

  void Run() {
    State state = State::AddQuestion;
    while (state != State::Quit) state = Step(state);
    SaveAndCloseFiles(program_);
  }

 private:
  State Step(State state) {
    switch (state) {
      case State::AddQuestion: return AddQuestion();
      case State::NewRecord: return NewRecord();
      case State::AddWait: return Wait(AddWaitTexts, State::AddQuestion);
      case State::EditQuestion: return EditQuestion();
      case State::EditWait: return Wait(EditWaitTexts, State::EditQuestion);
      case State::DeleteQuestion: return DeleteQuestion();
      case State::Confirmation: return Confirmation();
      case State::DeleteWait: return Wait(DeleteWaitTexts, State::DeleteQuestion);
      case State::Extraction: runGivenUp_ = !ExtractionRun(program_); return State::MainMenu;
      case State::MainMenu: return MainMenu();
      case State::CreationMenu: return CreationFromMainMenu();
      case State::Quit: return State::Quit;
    }
    return State::MainMenu;
  }

  // The Add question, at the cursor in the colours in effect: Y adds a
  // record, N goes on to Edit, anything else asks again.
  State AddQuestion() {
    std::string answer = console::AskLine(console_, AddQuestionText);
    const char first = text::FirstLetter(answer);
    if (text::IsNoKey(first)) return State::EditQuestion;
    if (text::IsYesKey(first)) return State::NewRecord;
    return State::AddQuestion;
  }

  // A new record under the next free number, filled in with the entry form.
  // Only an accepted record that was written takes its number and is
  // appended to its index file at once. A file that holds 32767 records and
  // no free slot has no number to give: 63 is shown before the form (the
  // program goes on) and the Add question is asked again.
  State NewRecord() {
    records::EmployerStore& store = program_.store;
    const int16_t n = records::NextRecordNumber(store);
    if (n < 1) {
      // Told with the handler's text, but not a failure of the file table:
      // the program goes on.
      for (const std::string& line : session::ErrorMessageLines(platform::Error::BadRecordNumber)) {
        console_.screen.WriteLine(line);
      }
      return State::AddQuestion;
    }
    records::NewEmployer(program_.current, program_.schedule);
    program_.currentNumber = n;
    // A slot taken again starts with no details: whatever its entry held
    // belongs to the employer deleted from it.
    records::ContactDetails details;
    records::EntryForm(console_, program_.schedule, program_.currentNumber, program_.current,
                       records::FormUse::NewRecord, &details);
    if (program_.currentNumber == 0) return State::AddQuestion;
    if (records::WriteEmployer(store, n, program_.current)) {
      records::TakeRecordNumber(store);
      records::AppendIndexEntry(program_.store, n, program_.current);
      records::WriteContact(store, n, program_.current, details);
    }
    return State::AddWait;
  }

  // Asks a record number at row 18, column 5 (the prompt area cleared first
  // unless a refusal message is to stay visible below the question); F2 or
  // Ctrl+F finds one by name instead. Returns the number, 0 for none; -1
  // after a refusal, whose message then stands at row 20 for the next asking.
  int16_t AskRecordNumber(std::string_view question) {
    if (!refusalShown_) console::ClearPromptArea(console_);
    refusalShown_ = false;
    console_.screen.Locate(QuestionRow, console::PromptLeft);
    hint_ =
        RecordQuestionHint(FindHint, DueFollowUpCount(program_.store, records::TodayOf(console_)));
    const int16_t n = console::AskNumber(console_, question, FindByName());
    if (n == 0) return 0;
    const records::EmployerStore& store = program_.store;
    if (n < 0 || n > store.recordCount) {
      Refuse(std::string(OutOfRangeText) + text::NumberText(store.recordCount));
      return -1;
    }
    if (records::IsDeleted(store, n)) {
      Refuse(std::string(AlreadyDeletedText));
      return -1;
    }
    return n;
  }

  // F2 or Ctrl+F at a record number question: the find screen, whose
  // choice answers the question. Esc answers 0 (none), as the question
  // offers.
  // F5 while follow-ups are due: their list, whose choice answers too.
  console::HandBack FindByName() {
    std::vector<console::KeyCode> keys = {console::KeyF2, console::KeyCtrlF};
    if (hint_ != FindHint) keys.push_back(FollowUpKey);
    console::HandBack handBack{keys,
                               hint_,
                               {},
                               0,
                               [this](console::KeyCode key) -> std::optional<int16_t> {
                                 const int16_t n = key == FollowUpKey
                                                       ? FollowUpList(console_, program_.store)
                                                       : FindEmployer(console_, program_.store);
                                 if (n == 0) return std::nullopt;
                                 return n;
                               },
                               {}};
    // The list may have cleared or moved a follow-up: the count is worked
    // out afresh each time the question is asked.
    handBack.hintNow = [this] {
      return RecordQuestionHint(FindHint,
                                DueFollowUpCount(program_.store, records::TodayOf(console_)));
    };
    return handBack;
  }

  void Refuse(const std::string& message) {
    console::ClearPromptArea(console_);
    console_.screen.Locate(MessageRow, console::PromptLeft);
    console_.screen.Write(message);
    refusalShown_ = true;
  }

  // Edit: a record chosen by number, changed with the entry form and written
  // back only when the form accepted it.
  State EditQuestion() {
    const int16_t n = AskRecordNumber(EditQuestionText);
    if (n == 0) return State::DeleteQuestion;
    if (n < 0) return State::EditQuestion;
    // A record that could not be read is not edited: writing it back would
    // put the previous record's data into its slot.
    if (!records::ReadEmployer(program_.store, n, program_.current)) return State::EditWait;
    program_.currentNumber = n;
    const char code = program_.current.code;
    const int16_t week = program_.current.week;
    const uint32_t owner = records::OwnerCheck(program_.current);
    const records::ContactDetails before = records::ReadContact(program_.store, n, program_.current)
                                               .value_or(records::ContactDetails{});
    records::ContactDetails details = before;
    records::EntryForm(console_, program_.schedule, program_.currentNumber, program_.current,
                       records::FormUse::ChangeRecord, &details);
    // The details go first, under the record as it is to be: a stop before
    // the record is written leaves the details as they were for the record
    // as it was.
    if (program_.currentNumber >= 1 &&
        (details != before || records::OwnerCheck(program_.current) != owner)) {
      records::WriteContact(program_.store, n, program_.current, details);
    }
    if (program_.currentNumber >= 1 &&
        records::WriteEmployer(program_.store, n, program_.current) &&
        (program_.current.code != code || program_.current.week != week)) {
      // Filed at once under its new code or week; its old entry no longer counts.
      const std::string refused = records::FileInOwnIndex(program_.store, n, program_.current);
      if (!refused.empty()) {
        waitNotice_ = {refused + " is larger than 64 MiB, far more than an index file holds:",
                       "the record is not filed in it. Move it away and start again."};
      }
    }
    return State::EditWait;
  }

  // Delete: a record chosen by number is shown on its card and deleted
  // after the confirmation. 0 starts the extraction run.
  State DeleteQuestion() {
    const int16_t n = AskRecordNumber(DeleteQuestionText);
    if (n == 0) return State::Extraction;
    if (n < 0) return State::DeleteQuestion;
    // A record that could not be read is not shown nor marked: the mark
    // would be written on top of the previous record's data.
    if (!records::ReadEmployer(program_.store, n, program_.current)) return State::DeleteWait;
    program_.currentNumber = n;
    records::RecordCard(console_, program_.currentNumber, program_.current);
    return State::Confirmation;
  }

  // The confirmation below the card: Enter or y deletes, Esc or n keeps the
  // record, any other key asks again.
  State Confirmation() {
    console::Screen& screen = console_.screen;
    console::ClearPromptArea(console_);
    screen.Locate(QuestionRow, console::PromptLeft);
    screen.Write(ConfirmFirstLine);
    screen.Locate(QuestionRow + 1, console::PromptLeft);
    screen.Write(ConfirmSecondLine);
    const console::KeyCode key = console::GetKey(console_);
    if (key == records::DetailsKey) {
      // The record's contact page, to look at before deleting it.
      records::ContactDetails details =
          records::ReadContact(program_.store, program_.currentNumber, program_.current)
              .value_or(records::ContactDetails{});
      records::ContactPage(console_, program_.currentNumber, details, false, key,
                           records::TodayOf(console_));
      records::RecordCard(console_, program_.currentNumber, program_.current);
      return State::Confirmation;
    }
    if (key == console::KeyReturn || text::IsYesKey(key)) {
      records::MarkDeleted(program_.store, program_.currentNumber, program_.current);
      return State::DeleteWait;
    }
    if (key == console::KeyEsc || text::IsNoKey(key)) return State::DeleteWait;
    return State::Confirmation;
  }

  // An end-of-record wait: Enter goes on in the same mode, Esc to the main
  // menu; every other key is ignored.
  State Wait(const WaitTexts& texts, State onEnter) {
    console::ShowPrompt(console_, texts.first);
    console_.screen.SetColour(console::InverseColours);
    console_.screen.Write(texts.second);
    if (!waitNotice_.empty()) {
      // What the step before could not do, below the two lines.
      console::Screen& screen = console_.screen;
      screen.SetColour(console::PlainColours);
      screen.Locate(console::PromptTop + 3, 1);
      for (const std::string& line : waitNotice_) screen.WriteLine(line);
      waitNotice_.clear();
    }
    for (;;) {
      const int key = console::WaitKey(console_);
      if (key == console::KeyReturn) return onEnter;
      if (key == console::KeyEsc) return State::MainMenu;
    }
  }

  State MainMenu() {
    // After a run that was given up the menu says that nothing was written.
    const std::string_view heading = runGivenUp_ ? NothingWritten : std::string_view();
    runGivenUp_ = false;
    switch (console::MenuBar(console_, program_.menuItems, 1, heading,
                             {.onEsc = 0,
                              .handBack = console::KeyF9,
                              .hint = CreationMenuHint,
                              .secondHandBack = ReportKey})) {
      case -1: ReportScreen(program_); return State::MainMenu;
      case 0: return State::CreationMenu;
      case 1: return State::AddQuestion;
      case 2: return State::EditQuestion;
      case 3: return State::DeleteQuestion;
      case 4: return State::Extraction;
      case 5: return State::Quit;
      default: return State::MainMenu;
    }
  }

  // F9 at the main menu: the creation menu. Create and Load first save and
  // close the files as Quit does; Create then sets them up afresh and the
  // cycle starts again in Add, as after the opening screens; Load hands
  // over to the loader, which starts this program again when it is done.
  // Return (or Esc) goes back to the main menu.
  State CreationFromMainMenu() {
    program_.menuItems = CreationMenuItems();
    const StartChoice choice = app::CreationMenu(program_);
    program_.menuItems = MainMenuItems();
    switch (choice) {
      case StartChoice::CreateThenSetUp:
        SaveAndCloseFiles(program_);
        CreateDatabase(program_);
        SetUpFiles(program_);
        return State::AddQuestion;
      case StartChoice::Load:
        SaveAndCloseFiles(program_);
        // Returns only when the loader could not start, its message shown.
        RunLoader(program_);
        session::EndProgram(program_.files);
      default: return State::MainMenu;
    }
  }

  Program& program_;
  console::Console& console_;
  // True while a refusal message stands below a question to be asked again.
  bool refusalShown_ = false;
  // Row 25 of the record questions: the find key, and the follow-ups due.
  std::string hint_;
  // True from a weekly run that was given up to the main menu after it.
  bool runGivenUp_ = false;
  // Lines the next wait screen shows below its own (then forgotten).
  std::vector<std::string> waitNotice_;
};

}  // namespace

void ModeCycle(Program& program) { Cycle(program).Run(); }

void SaveAndCloseFiles(Program& program) {
  records::FlushPendingIndexLists(program.store, program.pending);
  if (program.files.IsOpen(records::EmployerFileNumber)) records::CloseEmployerFile(program.store);
  records::SaveDeletedList(program.store);
  program.filesSetUp = false;
}

}  // namespace app
