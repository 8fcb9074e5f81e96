// SPDX-License-Identifier: MIT
// The loader program's screens (see LoaderFlow.h). Every screen is
// cleared in 7 on 0 with the title on row 1; questions and messages stand in
// the prompt area (rows 18-23, columns 5-74, 0 on 7). Failures of the data
// files go to the error handler as everywhere in the program; the input file
// and the check for "deleted.rec" are tried quietly, so that a mistyped name
// is answered in plain words and asked again.
#include "loader/LoaderFlow.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "calendar/Calendar.h"
#include "console/Console.h"
#include "loader/Commit.h"
#include "loader/ImportPlan.h"
#include "platform/ScopedFailureHandler.h"
#include "records/DataDirectory.h"
#include "records/EmployerFile.h"
#include "records/ExtractionCodes.h"
#include "session/ErrorHandler.h"
#include "session/OutputNames.h"
#include "session/UserSettings.h"
#include "text/AsciiCase.h"
#include "text/Cp437.h"

namespace loader {

namespace {

constexpr std::string_view Title = "Load data from outside source";
constexpr int TitleColumn = 26;
constexpr std::string_view ReturnText = "Press any key to return to the main program ";
// The summary stands on rows 3 to 16, above the prompt area.
constexpr int FirstSummaryRow = 3;
constexpr int LastSummaryRow = 16;
// The row below the summary that says what the file's columns leave out.
constexpr int ColumnsRow = 17;
// The screen of the file's columns: a row of headings, then one column a
// row from row 4 to row 16 (the chosen one in 0 on 7): its number, its name
// and the field it gives; row 17 says which columns are shown when they do
// not all fit; the keys and the field question stand in the prompt area.
constexpr int ColumnsTop = 4;
constexpr int ColumnRows = 13;
constexpr std::size_t ColumnNameWidth = 36;

using console::PromptBottom;
using console::PromptLeft;
using console::PromptTop;
using console::PromptWidth;

// `text` cut to `width` characters.
std::string Fit(std::string_view text, std::size_t width) {
  return std::string(text.substr(0, std::min(text.size(), width)));
}

std::string CountText(std::size_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// Failures of the file table are noted here instead of going to the error
// handler, while this value lives; the handler before it is put back
// afterwards.
class QuietFailures {
 public:
  explicit QuietFailures(session::Session& session)
      : quiet_(session.files, [this](platform::ErrorCode code) {
          if (first_ == 0) first_ = code;
          return platform::ErrorAction::ContinueNext;
        }) {}
  platform::ErrorCode First() const { return first_; }

 private:
  platform::ErrorCode first_ = 0;
  platform::ScopedFailureHandler quiet_;
};

// The largest input file the loader reads: far more than any real list of
// employers, and little enough to plan in memory.
constexpr int64_t InputSizeLimit = int64_t{64} << 20;
// ReadQuietly's answer for a file longer than its limit (no code of the
// table).
constexpr platform::ErrorCode TooLarge = -1;

// Reads a whole regular file of at most `limit` bytes without the error
// handler; 0 or the code of the failure (TooLarge for a longer file).
platform::ErrorCode ReadQuietly(session::Session& session, const std::string& path,
                                std::vector<uint8_t>& contents,
                                int64_t limit = std::numeric_limits<int64_t>::max()) {
  QuietFailures quiet(session);
  const int number = session.files.FreeNumber();
  if (session.files.Open(number, path, platform::OpenMode::Input)) {
    int64_t length = 0;
    const bool measured = session.files.Length(number, length);
    if (measured && length > limit) {
      session.files.Close(number);
      return TooLarge;
    }
    if (measured) session.files.ReadAll(number, contents);
    session.files.Close(number);
  }
  return quiet.First();
}

// Why a file could not be written, in plain words.
std::string WriteFailureText(platform::ErrorCode code) {
  switch (code) {
    case platform::Error::PathNotFound: return "A directory in that name does not exist.";
    case platform::Error::PathFileAccessError: return "That name is a directory, not a file.";
    case platform::Error::PermissionDenied: return "That file may not be written.";
    case platform::Error::DiskFull: return "The disk is full.";
    case platform::Error::BadFileName: return "That is not a name a file can have.";
    default: {
      std::vector<std::string> lines = session::ErrorMessageLines(code);
      return lines.empty() ? std::string("The file could not be written.") : lines.front();
    }
  }
}

// `head` and `items` joined by ", " into rows of at most `width`, the rows
// after the first indented by two blanks.
std::vector<std::string> Wrapped(std::string_view head, const std::vector<std::string>& items,
                                 std::size_t width) {
  std::vector<std::string> rows;
  std::string row(head);
  for (std::size_t k = 0; k < items.size(); ++k) {
    const std::string piece = items[k] + (k + 1 < items.size() ? "," : "");
    if (row.size() + 1 + piece.size() > width && row.size() > 2) {
      rows.push_back(row);
      row = " ";
    }
    row += " " + piece;
  }
  rows.push_back(row);
  return rows;
}

// Why an input file could not be read, in plain words.
std::string ReadFailureText(platform::ErrorCode code, const std::string& shownName) {
  switch (code) {
    case platform::Error::FileNotFound: return "There is no file " + shownName;
    case platform::Error::PathNotFound:
      return "A directory in that name does not exist: " + shownName;
    case platform::Error::PathFileAccessError:
      return "That is a directory, a pipe or a device, not a file: " + shownName;
    case TooLarge: return "That file is larger than 64 MiB, far more than a list of employers.";
    case platform::Error::PermissionDenied: return "That file may not be read: " + shownName;
    case platform::Error::BadFileName: return "That is not a name a file can have.";
    default: {
      std::vector<std::string> lines = session::ErrorMessageLines(code);
      return "The file could not be read: " + (lines.empty() ? std::string() : lines.front());
    }
  }
}

enum class State {
  CheckSetUp,
  OpenFiles,
  AskFile,
  Summary,
  IgnoredColumns,
  Columns,
  Commit,
  Leave
};

class Loader {
 public:
  explicit Loader(session::Session& session)
      : session_(session), console_(session.console), screen_(session.console.screen) {}

  void Run() {
    State state = State::CheckSetUp;
    while (state != State::Leave) state = Step(state);
    if (session_.files.IsOpen(records::EmployerFileNumber)) {
      records::CloseEmployerFile(session_.store);
    }
  }

 private:
  State Step(State state) {
    switch (state) {
      case State::CheckSetUp: return CheckSetUp();
      case State::OpenFiles: return OpenFiles();
      case State::AskFile: return AskFile();
      case State::Summary: return Summary();
      case State::IgnoredColumns: return IgnoredColumns();
      case State::Columns: return Columns();
      case State::Commit: return Commit();
      case State::Leave: return State::Leave;
    }
    return State::Leave;
  }

  // A fresh screen: cleared in 7 on 0, the title on row 1, the cursor at
  // row 3, column 1.
  void TitleScreen() {
    screen_.SetColour(console::PlainColours);
    screen_.Clear();
    screen_.Locate(1, TitleColumn);
    screen_.Write(Title);
    screen_.Locate(3, 1);
  }

  // Writes one line of the prompt area at `row`, cut to its width.
  void PromptLine(int row, std::string_view text) {
    screen_.Locate(row, PromptLeft);
    screen_.Write(Fit(text, PromptWidth));
  }

  // Asks for any key at the prompt area's `row` before the main program.
  void WaitForKey(int row) {
    screen_.Locate(row, PromptLeft);
    screen_.Write(ReturnText);
    console::GetKey(console_);
  }

  std::string DataDirectoryText() const {
    return "Data directory: " + (session_.store.dataPrefix.empty()
                                     ? std::string("the current directory")
                                     : SystemTextToCp437(session_.store.dataPrefix));
  }

  // A data directory without "deleted.rec" was never set up: nothing is
  // written into it, the user is sent to Create.
  State CheckSetUp() {
    std::vector<uint8_t> ignored;
    if (ReadQuietly(session_, session_.store.dataPrefix + std::string(records::DeletedFileName),
                    ignored) == 0) {
      return State::OpenFiles;
    }
    TitleScreen();
    screen_.Write(Fit(DataDirectoryText(), platform::ScreenColumns));
    console::ClearPromptArea(console_);
    PromptLine(PromptTop, "This data directory is not set up yet: it has no deleted.rec.");
    PromptLine(PromptTop + 1, "Set it up first with C. Create new database in the creation menu.");
    WaitForKey(PromptTop + 3);
    return State::Leave;
  }

  // Loads the deleted list, opens "employer.dat" and mends what a stop left
  // as the file set-up does (the file stays locked against ferlint until
  // the loader is done), and reads the employers already in it for the
  // duplicate check. The error handler's messages stand from row 3.
  State OpenFiles() {
    TitleScreen();
    platform::FailureWatch failures(session_.files);
    std::string refused;
    std::vector<std::string> notices;
    if (!records::SetUpDataFiles(session_.store, &refused, &notices)) {
      if (!refused.empty()) {
        session::WriteLines(screen_, refused);
        screen_.WriteLine("Nothing was loaded.");
        WaitAtCursor();
        return State::Leave;
      }
      screen_.WriteLine(
          "employer.dat could not be opened; if ferlint is running in another window,");
      screen_.WriteLine("quit it there first. Nothing was loaded.");
      WaitAtCursor();
      return State::Leave;
    }
    if (!ReadStoredEmployers(session_.store, stored_)) {
      screen_.WriteLine("employer.dat could not be read. Nothing was loaded.");
      WaitAtCursor();
      return State::Leave;
    }
    if (failures.Failed()) {
      // The error handler's messages stand on this screen: read before the
      // file question clears it.
      for (const std::string& notice : notices) screen_.WriteLine(notice);
      screen_.Write("Press any key to continue ");
      console::GetKey(console_);
    } else {
      // What was mended is said on the file question's own screen, so that
      // no wait of its own takes a key typed or pasted ahead for the file's
      // name.
      setUpNotices_ = std::move(notices);
    }
    return State::AskFile;
  }

  // Writes the set-up's notices on `rows` rows from the cursor (the last
  // one saying how many more there are when they do not fit) and forgets
  // them.
  void ShowSetUpNotices(std::size_t rows) {
    const std::size_t shown = setUpNotices_.size() <= rows ? setUpNotices_.size() : rows - 1;
    for (std::size_t i = 0; i < shown; ++i)
      screen_.WriteLine(Fit(setUpNotices_[i], platform::ScreenColumns));
    if (shown < setUpNotices_.size()) {
      screen_.WriteLine(
          "and " + CountText(setUpNotices_.size() - shown, "more notice", "more notices") + ".");
    }
    for (std::size_t i = shown < setUpNotices_.size() ? rows : shown; i < rows; ++i)
      screen_.LineEnd();
    setUpNotices_.clear();
  }

  void WaitAtCursor() {
    screen_.Write(ReturnText);
    console::GetKey(console_);
  }

  // The file question, with what went wrong with the last answer below it.
  State AskFile() {
    TitleScreen();
    static constexpr std::string_view Lines[] = {
        "Employers are loaded from a CSV file, as a spreadsheet saves it. Its first row",
        "names the columns, in any order: personnel, company, location, address, city",
        "(or city state zip), note, code and week. Other columns are ignored.",
        "",
        "A row without a code is a local employer (L); a row without a week is filed",
        "under the default week of its code, as Add files it. Rows that cannot be",
        "loaded are listed and written to a file beside yours, named like it with",
        ".refused.csv added, to be corrected and loaded again.",
        "",
        "To save every employer to a CSV file instead (a backup, a list with the record",
        "numbers Edit and Delete ask for), type > and the file's name: >employers.csv",
        "",
    };
    if (setUpNotices_.empty()) {
      for (std::string_view line : Lines) screen_.WriteLine(line);
    } else {
      // Once, in place of the explanation: what opening the files mended.
      ShowSetUpNotices(std::size(Lines));
    }
    screen_.WriteLine(Fit(DataDirectoryText(), platform::ScreenColumns));
    console::ClearPromptArea(console_);
    PromptLine(PromptTop, "Type the name of the file to load, or only {Return} to go back.");
    if (!message_.empty()) PromptLine(PromptTop + 3, message_);
    message_.clear();
    screen_.Locate(PromptTop + 1, PromptLeft);
    // A refused answer is told on the message's own row, over nothing else.
    const std::optional<std::string> answer = console::AskLineOnce(console_, "file name");
    if (!answer) {
      message_ = "Redo from start: put a name that holds a comma in double quotes.";
      return State::AskFile;
    }
    const std::string& typed = *answer;
    if (typed.empty()) return State::Leave;
    if (typed.front() == '>') return Export(typed.substr(1));

    // The keyboard gives code page 437; the system's names are UTF-8, and
    // "~/" is the home directory, as in the run's questions.
    shownName_ = typed;
    inputPath_ = session::SystemFileName(typed);
    std::vector<uint8_t> contents;
    const platform::ErrorCode failure = ReadQuietly(session_, inputPath_, contents, InputSizeLimit);
    if (failure != 0) {
      message_ = ReadFailureText(failure, shownName_);
      return State::AskFile;
    }
    contents_.assign(contents.begin(), contents.end());
    chosen_.reset();
    choices_ = ImportChoices();
    choices_.ownCountry = session::ReadUserSettings(session_).country;
    return Plan();
  }

  // Plans the import of the file read, in the encoding chosen (or found).
  State Plan() {
    plan_ = PlanImport(contents_, session_.schedule, stored_, FreeRecordNumbers(session_.store),
                       chosen_, choices_);
    if (!plan_.problem.empty()) {
      message_ = plan_.problem;
      return State::AskFile;
    }
    if (plan_.employers.empty() && plan_.refused.empty()) {
      message_ = "The file holds no employers below its first row.";
      return State::AskFile;
    }
    return State::Summary;
  }

  // Saves every employer to the file named after ">", asking before an
  // older file of that name is replaced.
  State Export(std::string_view typed) {
    const std::size_t first = typed.find_first_not_of(' ');
    if (first == std::string_view::npos) {
      message_ = "Type the name of the file to save to after the >.";
      return State::AskFile;
    }
    const std::string shown(typed.substr(first));
    const std::string path = session::SystemFileName(shown);
    if (session::IsSameFileAsAny(path, platform::OpenMode::Output,
                                 records::DataFileNames(session_.store.dataPrefix))) {
      message_ = "That is one of the data files; save to another name.";
      return State::AskFile;
    }
    std::vector<uint8_t> older;
    const platform::ErrorCode absent = ReadQuietly(session_, path, older);
    if (absent != platform::Error::FileNotFound && absent != platform::Error::PathNotFound) {
      console::ClearPromptArea(console_);
      PromptLine(PromptTop, Fit("There is a file " + shown, PromptWidth));
      screen_.Locate(PromptTop + 1, PromptLeft);
      const std::string answer = console::AskLine(console_, "Replace it (Y,N)");
      if (!text::IsYesKey(text::FirstLetter(answer))) {
        message_ = "Nothing was saved.";
        return State::AskFile;
      }
    }
    platform::ErrorCode failure = 0;
    {
      QuietFailures quiet(session_);
      WriteExport(session_, path, stored_);
      failure = quiet.First();
    }
    if (failure != 0) {
      message_ = "Not saved: " + WriteFailureText(failure);
    } else {
      message_ = CountText(stored_.size(), "employer", "employers") + " saved to " + shown;
    }
    return State::AskFile;
  }

  // What the import would do, and the question whether to do it.
  State Summary() {
    TitleScreen();
    std::vector<std::string> lines = SummaryLines();
    const int previewRows =
        plan_.employers.empty()
            ? 0
            : 2 + static_cast<int>(std::min<std::size_t>(3, plan_.employers.size()));
    const int reasonRows = plan_.refused.empty() ? 0 : 2;
    const bool listOnItsOwn = InsertIgnoredColumns(lines, previewRows + reasonRows);
    int row = FirstSummaryRow;
    for (const std::string& line : lines) {
      if (row > LastSummaryRow) break;
      screen_.Locate(row++, 1);
      screen_.Write(Fit(line, platform::ScreenColumns));
    }
    if (previewRows > 0 && row + previewRows - 1 <= LastSummaryRow) row = ShowPreview(row + 1);
    ShowReasons(row + 1);
    ShowColumnsLine();

    console::ClearPromptArea(console_);
    // Any encoding but that of a UTF-16 file can be chosen instead.
    if (!plan_.utf16) {
      PromptLine(
          PromptTop + 5,
          "E reads the file as " + EncodingName(NextEncoding(plan_.encoding), false) + " instead.");
    }
    return plan_.employers.empty() ? AskWithNothingToAdd(listOnItsOwn) : AskToAdd(listOnItsOwn);
  }

  // The summary's lines above the preview: the counts, the file, the
  // encoding and separator, the texts cut and changed, the blank rows and
  // where the employers without a week are spread.
  std::vector<std::string> SummaryLines() const {
    std::vector<std::string> lines;
    lines.push_back(CountText(plan_.employers.size(), "employer", "employers") + " to add, " +
                    CountText(plan_.refusedCount, "row", "rows") + " refused");
    lines.push_back("from " + shownName_);
    lines.push_back("Encoding: " + EncodingName(plan_.encoding, plan_.utf16) +
                    "    Separator: " + std::string(SeparatorName(plan_.separator)));
    if (plan_.cutTexts > 0) {
      std::string cut =
          "Texts cut to the width of their field: " + std::to_string(plan_.cutTexts) + " (";
      for (const std::string& example : plan_.cutExamples) cut += example + ", ";
      cut.resize(cut.size() - 2);
      cut += plan_.cutTexts > static_cast<int>(plan_.cutExamples.size()) ? ", ...)" : ")";
      lines.push_back(cut);
    }
    if (plan_.changedTexts > 0) {
      lines.push_back("Texts with characters changed to fit code page 437: " +
                      std::to_string(plan_.changedTexts));
    }
    if (plan_.blankRows > 0) {
      lines.push_back("Blank rows passed over: " + std::to_string(plan_.blankRows));
    }
    const std::vector<std::string> spread = SpreadLines();
    lines.insert(lines.end(), spread.begin(), spread.end());
    return lines;
  }

  // Puts the ignored columns after the summary's second line, every name as
  // far as the summary's rows reach beside `otherRows` (the preview and the
  // reasons); a longer list (a contact list has dozens) is only counted and
  // shown on a screen of its own. True then.
  bool InsertIgnoredColumns(std::vector<std::string>& lines, int otherRows) const {
    if (plan_.ignoredColumns.empty()) return false;
    std::vector<std::string> ignored =
        Wrapped("Columns ignored:", plan_.ignoredColumns, platform::ScreenColumns);
    const int left =
        LastSummaryRow - FirstSummaryRow + 1 - otherRows - static_cast<int>(lines.size());
    const bool listOnItsOwn = ignored.size() > static_cast<std::size_t>(std::max(1, left));
    if (listOnItsOwn) {
      ignored = {"Columns ignored: " + std::to_string(plan_.ignoredColumns.size()) +
                 ", C lists them"};
    }
    lines.insert(lines.begin() + 2, ignored.begin(), ignored.end());
    return listOnItsOwn;
  }

  // The keys of the summary that change what is shown: E another encoding,
  // C the ignored columns on their own screen, F the file's columns.
  std::optional<State> ChangingKey(int key, bool listOnItsOwn) {
    if ((key == 'e' || key == 'E') && !plan_.utf16) {
      chosen_ = NextEncoding(plan_.encoding);
      return Plan();
    }
    if ((key == 'c' || key == 'C') && listOnItsOwn) return State::IgnoredColumns;
    if (key == 'f' || key == 'F') return State::Columns;
    return std::nullopt;
  }

  // With every row refused: Y writes the refused rows file, the keys above
  // change the summary, any other key goes back without it (the file is
  // written only after a Y, like everything else the loader writes).
  State AskWithNothingToAdd(bool listOnItsOwn) {
    PromptLine(PromptTop, "There is nothing to add.");
    PromptLine(PromptTop + 1, "Press Y to write the refused rows to");
    PromptLine(PromptTop + 2, RefusedRowsPath(shownName_));
    screen_.Locate(PromptTop + 4, PromptLeft);
    screen_.Write(ReturnText);
    const console::KeyCode key = console::GetKey(console_);
    if (std::optional<State> next = ChangingKey(key, listOnItsOwn)) return *next;
    if (!text::IsYesKey(key)) return State::Leave;
    console::ClearPromptArea(console_);
    PromptLine(PromptTop, "There is nothing to add.");
    WriteRefusedRowsFile(PromptTop + 1);
    WaitForKey(PromptTop + 4);
    return State::Leave;
  }

  // The question whether to add the employers: Y adds them, N goes back,
  // the keys above and S (spread, or not) change the summary; any other
  // answer asks again.
  State AskToAdd(bool listOnItsOwn) {
    if (!plan_.refused.empty()) {
      PromptLine(PromptTop + 2, "The refused rows will be written to");
      PromptLine(PromptTop + 3, RefusedRowsPath(shownName_));
    }
    PromptLine(PromptTop + 4, SpreadOffer());
    screen_.Locate(PromptTop, PromptLeft);
    const std::string answer = console::AskLine(
        console_, "Add the " + CountText(plan_.employers.size(), "employer", "employers") +
                      " to the data files (Y,N)");
    const char first = text::FirstLetter(answer);
    if (text::IsYesKey(first)) return State::Commit;
    if (text::IsNoKey(first)) return State::Leave;
    if (std::optional<State> next = ChangingKey(first, listOnItsOwn)) return *next;
    if ((first == 's' || first == 'S') &&
        (choices_.spread || Weekless(records::LocalCode) + Weekless(records::DistantCode) > 0)) {
      choices_.spread = !choices_.spread;
      return Plan();
    }
    return State::Summary;
  }

  // How many employers of `code` the file gives no week.
  int Weekless(char code) const {
    return static_cast<int>(std::count_if(
        plan_.employers.begin(), plan_.employers.end(),
        [&](const LoadedEmployer& e) { return e.weekless && e.record.code == code; }));
  }

  // What the summary says of employers without a week once they are spread:
  // where they go, and that S undoes it.
  std::vector<std::string> SpreadLines() const {
    const int local = Weekless(records::LocalCode);
    const int distant = Weekless(records::DistantCode);
    const int weekless = local + distant;
    if (weekless == 0) return {};
    const std::string employers =
        CountText(static_cast<std::size_t>(weekless), "employer", "employers");
    if (choices_.spread) {
      return {"Spread: the " + employers + " without a week, local ones over the 5 cycle weeks,",
              "  distant ones over the 13 of the quarter, least filled first (S undoes it)"};
    }
    return {};
  }

  // The offer of S in the prompt area, before the employers are spread.
  std::string SpreadOffer() const {
    const int local = Weekless(records::LocalCode);
    const int distant = Weekless(records::DistantCode);
    if (choices_.spread || local + distant == 0) return "";
    const double perWeek = local / static_cast<double>(records::LocalWeeks) +
                           distant / static_cast<double>(records::DistantWeeks);
    const long about = std::max(1L, std::lround(perWeek));
    return "S spreads the " + std::to_string(local + distant) +
           " without a week over the next weeks (about " + std::to_string(about) + " a week)";
  }

  // Every ignored column, wrapped over the rows from 3 to 23, a screen at a
  // time; then the summary again.
  State IgnoredColumns() {
    const std::vector<std::string> rows =
        Wrapped("Columns ignored:", plan_.ignoredColumns, platform::ScreenColumns);
    constexpr std::size_t RowsOnAScreen = 20;
    for (std::size_t start = 0; start < rows.size(); start += RowsOnAScreen) {
      TitleScreen();
      for (std::size_t k = start; k < rows.size() && k < start + RowsOnAScreen; ++k) {
        screen_.WriteLine(rows[k]);
      }
      screen_.Locate(24, 1);
      screen_.Write("Press any key to continue ");
      console::GetKey(console_);
    }
    return State::Summary;
  }

  // Row 17, below the summary: what the file's columns leave out, and the
  // key of the screen that gives a column its field.
  void ShowColumnsLine() {
    screen_.Locate(ColumnsRow, 1);
    screen_.Write(
        plan_.columnWarnings.empty()
            ? std::string("F chooses the field each column of the file gives")
            : Fit(plan_.columnWarnings.front() + "  F fixes it", platform::ScreenColumns));
  }

  // The file's columns, the field each gives for this load, and the keys
  // that change it (the layout at ColumnsTop); the summary again, with the
  // plan made afresh, after Esc.
  State Columns() {
    CsvRow header;
    header.fields = plan_.headerFields;
    const int count = static_cast<int>(header.fields.size());
    int selected = 0;
    int top = 0;
    for (;;) {
      const HeaderMap map = MapHeader(header, plan_.encoding, choices_.assigned);
      selected = std::clamp(selected, 0, count - 1);
      top = std::clamp(top, std::max(0, selected - ColumnRows + 1), selected);
      DrawColumns(header, map, top, selected);
      const console::KeyCode key = console::GetKey(console_);
      switch (key) {
        case console::KeyEsc: return Plan();
        case console::KeyUp: --selected; break;
        case console::KeyDown: ++selected; break;
        case console::KeyPageUp:
          selected -= ColumnRows;
          top -= ColumnRows;
          break;
        case console::KeyPageDown:
          selected += ColumnRows;
          top += ColumnRows;
          break;
        case console::KeyHome: selected = 0; break;
        case console::KeyEnd: selected = count - 1; break;
        case console::KeyDel: choices_.assigned[selected] = std::nullopt; break;
        case console::KeyReturn: AskField(header, selected); break;
        default: console::RefusalTone(console_); break;
      }
      top = std::clamp(top, 0, std::max(0, count - ColumnRows));
    }
  }

  // The field a column gives, as the screen of columns shows it.
  std::string FieldText(const HeaderMap& map, int position) const {
    std::string field = "ignored";
    for (int c = 0; c < ColumnCount; ++c) {
      if (map.position[static_cast<std::size_t>(c)] == position)
        field = ColumnName(static_cast<Column>(c));
    }
    if (position == map.reasonPosition) field = "reasons of an earlier load, left out";
    if (choices_.assigned.contains(position)) field += " (chosen)";
    return field;
  }

  void DrawColumns(const CsvRow& header, const HeaderMap& map, int top, int selected) {
    TitleScreen();
    screen_.Locate(ColumnsTop - 1, 1);
    screen_.Write("      Column of the file                     Field for this load");
    const int count = static_cast<int>(header.fields.size());
    for (int k = 0; k < ColumnRows && top + k < count; ++k) {
      const int position = top + k;
      std::string number = std::to_string(position + 1);
      number.insert(0, number.size() < 4 ? 4 - number.size() : 0, ' ');
      std::string line = number + "  " + Fit(ColumnShown(header, position), ColumnNameWidth);
      line.resize(6 + ColumnNameWidth + 1, ' ');
      line = Fit(line + FieldText(map, position), platform::ScreenColumns - 1);
      line.resize(platform::ScreenColumns - 1, ' ');
      screen_.SetColour(position == selected ? console::InverseColours : console::PlainColours);
      screen_.Locate(ColumnsTop + k, 1);
      screen_.Write(line);
    }
    screen_.SetColour(console::PlainColours);
    if (count > ColumnRows) {
      screen_.Locate(ColumnsRow, 1);
      screen_.Write("Columns " + std::to_string(top + 1) + " to " +
                    std::to_string(std::min(count, top + ColumnRows)) + " of " +
                    std::to_string(count) + "; Page Up and Page Down show the others");
    }
    console::ClearPromptArea(console_);
    PromptLine(PromptTop, "Up and Down choose a column, Enter gives it a field, Del ignores it.");
    PromptLine(PromptTop + 1, "Esc goes back to the summary, which then shows the new plan.");
    if (!map.warnings.empty()) PromptLine(PromptTop + 3, map.warnings.front());
    screen_.Locate(ColumnsTop + selected - top, 1);
  }

  std::string ColumnShown(const CsvRow& header, int position) const {
    return ShownColumnName(header.fields[static_cast<std::size_t>(position)], position,
                           plan_.encoding);
  }

  // Asks which field the column at `position` gives: Esc or Return alone
  // leaves it as it was, "ignored" ignores it, a name that no field has is
  // asked again.
  void AskField(const CsvRow& header, int position) {
    static const std::vector<std::string> fields = [] {
      std::vector<std::string> names;
      for (int c = 0; c < ColumnCount; ++c) names.emplace_back(ColumnName(static_cast<Column>(c)));
      names.emplace_back("or ignored");
      return names;
    }();
    const std::string question = "Field for " + Fit(ColumnShown(header, position), 30);
    std::string wrong;
    for (;;) {
      console::ClearPromptArea(console_);
      int row = PromptTop;
      for (const std::string& line : Wrapped("Fields:", fields, PromptWidth))
        PromptLine(row++, line);
      if (!wrong.empty()) PromptLine(PromptBottom, wrong);
      screen_.Locate(PromptBottom - 1, PromptLeft);
      const std::optional<std::string> answer = console::AskLineOrEsc(console_, question);
      if (!answer || answer->empty()) return;
      const std::string typed = NormalColumnName(*answer);
      if (typed == "ignored" || typed == "ignore") {
        choices_.assigned[position] = std::nullopt;
        return;
      }
      if (const std::optional<Column> field = FieldNamed(*answer)) {
        choices_.assigned[position] = *field;
        return;
      }
      console::RefusalTone(console_);
      wrong = Fit("No field is named " + *answer + "; type one of those above.", PromptWidth);
    }
  }

  // The first employers as they will be stored, from `row`: a row of
  // headings, then the personnel, company and city line of each. Returns
  // the row after them.
  int ShowPreview(int row) {
    static constexpr int Columns[] = {1, 28, 55};
    static constexpr std::size_t Width = 26;
    const auto put = [&](int at, std::string_view a, std::string_view b, std::string_view c) {
      const std::string_view texts[] = {a, b, c};
      for (int k = 0; k < 3; ++k) {
        screen_.Locate(at, Columns[k]);
        screen_.Write(Fit(records::WithoutTrailingBlanks(texts[k]), Width));
      }
    };
    put(row++, "As stored: personnel", "company", "city line");
    for (std::size_t k = 0; k < plan_.employers.size() && k < 3; ++k) {
      const records::EmployerRecord& record = plan_.employers[k].record;
      put(row++, record.personnel, record.company, record.cityStateZip);
    }
    return row;
  }

  // The first reasons, one per row, from `firstRow` to row 16; the last row
  // says how many more there are when they do not all fit.
  void ShowReasons(int firstRow) {
    const int rows = LastSummaryRow - firstRow + 1;
    const std::size_t count = plan_.refusedCount;
    if (count == 0 || rows < 1) return;
    const std::size_t shown =
        count <= static_cast<std::size_t>(rows) ? count : static_cast<std::size_t>(rows - 1);
    for (std::size_t k = 0; k < shown; ++k) {
      const RefusedRow& row = plan_.refused[k];
      screen_.Locate(firstRow + static_cast<int>(k), 1);
      screen_.Write(
          Fit("row " + std::to_string(row.line) + ": " + row.reason, platform::ScreenColumns));
    }
    if (shown < count) {
      screen_.Locate(LastSummaryRow, 1);
      screen_.Write("... and " + std::to_string(count - shown) + " more");
    }
  }

  // Writes the refused rows file and says so in the prompt area from `row`;
  // when it cannot be written, why on the row after the name. False then.
  bool WriteRefusedRowsFile(int row) {
    if (plan_.refused.empty()) return true;
    const std::string shown = RefusedRowsPath(shownName_);
    platform::ErrorCode failure = 0;
    {
      QuietFailures quiet(session_);
      WriteRefusedRows(session_, RefusedRowsPath(inputPath_), plan_);
      failure = quiet.First();
    }
    PromptLine(row, failure == 0 ? "The refused rows are written to"
                                 : "The refused rows could not be written to");
    PromptLine(row + 1, shown);
    if (failure != 0) PromptLine(row + 2, WriteFailureText(failure));
    return failure == 0;
  }

  // What a commit that did not finish wrote, below the error handler's
  // messages.
  void ShowWritten(const CommitOutcome& outcome) {
    if (outcome.numbers.empty()) {
      screen_.WriteLine("Nothing was loaded.");
      return;
    }
    screen_.WriteLine(Fit(
        std::to_string(outcome.numbers.size()) + " of " + std::to_string(plan_.employers.size()) +
            " employers were written: records " + RecordNumbersText(outcome.numbers),
        platform::ScreenColumns));
    screen_.WriteLine("Loading the same file again adds only the ones that are missing.");
  }

  // Writes the refused rows file, then the employers: when the refused rows
  // cannot be kept, nothing is loaded, so that no row is lost. On a failure
  // of the data files the error handler's messages stay on the screen,
  // followed by what was written.
  State Commit() {
    TitleScreen();
    if (!plan_.refused.empty()) {
      console::ClearPromptArea(console_);
      if (!WriteRefusedRowsFile(PromptTop)) {
        PromptLine(PromptTop + 3, "Nothing was loaded.");
        WaitForKey(PromptTop + 5);
        return State::Leave;
      }
      TitleScreen();
    }
    screen_.WriteLine("Writing " + CountText(plan_.employers.size(), "employer", "employers") +
                      " to the data files ...");
    screen_.Locate(5, 1);
    Show(console_);
    const CommitOutcome outcome = CommitImport(session_, plan_);
    if (!outcome.complete) {
      ShowWritten(outcome);
      // An end decided by the error handler goes on ending once the user has
      // seen what was written (the wait before ferlint comes then).
      if (outcome.ended) throw session::ProgramEnd{outcome.endStatus};
      WaitAtCursor();
      return State::Leave;
    }
    TitleScreen();
    screen_.WriteLine(Fit(CountText(outcome.numbers.size(), "employer was", "employers were") +
                              " added: " + (outcome.numbers.size() == 1 ? "record " : "records ") +
                              RecordNumbersText(outcome.numbers),
                          platform::ScreenColumns));
    screen_.WriteLine("Each is filed under its week and comes up in the weekly run.");
    console::ClearPromptArea(console_);
    if (!plan_.refused.empty()) {
      PromptLine(PromptTop, "The refused rows are written to");
      PromptLine(PromptTop + 1, RefusedRowsPath(shownName_));
    }
    WaitForKey(PromptTop + 3);
    return State::Leave;
  }

  session::Session& session_;
  console::Console& console_;
  console::Screen& screen_;
  std::vector<StoredEmployer> stored_;
  ImportPlan plan_;
  // The bytes of the input file, and the encoding the user chose for it.
  std::string contents_;
  std::optional<InputEncoding> chosen_;
  // The user's country and the columns assigned on the mapping screen.
  ImportChoices choices_;
  // The input file's name as typed (code page 437) and as the system has it.
  std::string shownName_;
  std::string inputPath_;
  // What went wrong with the last answer to the file question.
  std::string message_;
  // What opening the data files mended, said on the first file question.
  std::vector<std::string> setUpNotices_;
};

}  // namespace

const std::string_view LeaveQuestion = "Leave loaddata? Nothing more is written (Y,N)";

void LoadData(session::Session& session) {
  session::StartRun(session);
  Loader(session).Run();
}

void WaitBeforeReturning(session::Session& session) {
  session.console.screen.Write(ReturnText);
  console::GetKey(session.console);
}

std::string RecordNumbersText(const std::vector<int16_t>& numbers) {
  std::string text;
  const auto add = [&](const std::string& piece) { text += (text.empty() ? "" : ", ") + piece; };
  std::size_t k = 0;
  while (k < numbers.size()) {
    std::size_t end = k + 1;
    while (end < numbers.size() && numbers[end] == numbers[end - 1] + 1) ++end;
    if (end - k >= 3) {
      add(std::to_string(numbers[k]) + " to " + std::to_string(numbers[end - 1]));
    } else {
      for (std::size_t j = k; j < end; ++j) add(std::to_string(numbers[j]));
    }
    k = end;
  }
  return text;
}

}  // namespace loader
