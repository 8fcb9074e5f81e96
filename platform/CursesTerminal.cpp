// SPDX-License-Identifier: MIT
// The real terminal: shows frames on the terminal of standard input and
// output with ncursesw and reads keys from it as PC key values.
//
// Drawing: each Present draws into curses' standard window only the cells
// that differ from the frame presented before, places the cursor, then
// refreshes once, so curses sends only the difference. The 80 x 25 screen
// stands at the top-left of a larger terminal, the rest of it left in the
// terminal's own colours. A smaller one is first asked to resize itself (see
// WindowSize.h) when the first frame is presented; if it does not within
// ResizeWaitMilliseconds, a terminal of 80 x 24 shows 24 of the 25 rows (the
// view of LeftOutRow, CursesDrawing.h: the lowest row that holds nothing is
// left out, or the row of the cursor kept in sight), and a smaller one shows a notice
// instead until it is enlarged (Q or Ctrl+C there end the program as a
// closed terminal does), and then the whole frame is painted again. A size
// the terminal took on that request is given back at the end, unless the
// window has been resized since.
// When the program ends, curses gives the normal screen back and the last
// frame is printed onto it in plain colour codes, so that it stays readable.
//
// What this relies on in the terminal, besides what curses itself uses of
// the terminal description (cursor addressing, clearing, the keypad mode
// smkx/rmkx, the alternate screen smcup/rmcup, the attributes bold, blink,
// rev, sgr0, the colours setaf/setab/op and the cursor visibility
// civis/cnorm/cvvis behind curs_set):
//  - the locale's character set (LC_CTYPE, nl_langinfo(CODESET)): UTF-8
//    shows code page 437 in its Unicode forms; any other shows ASCII
//    stand-ins;
//  - terminfo Ss (DECSCUSR, ESC [ n SP q) with 4 for the thin underline and 2
//    for the block cursor, sent only when the shape changes; Se (or Ss with
//    0) to give the terminal its own cursor back at the end. Without Ss:
//    curs_set(1) thin, curs_set(2) block (cnorm / cvvis);
//  - the key capabilities of CapabilityKeys() (KeyDecoder.cpp): kcuu1 kcud1
//    kcub1 kcuf1 khome kend kpp knp kich1 kdch1 kbs kent kcbt kf1..kf12, the
//    extended Ctrl forms kLFT5 kRIT5 kHOM5 kEND5 kUP5 kDN5 kPRV5 kNXT5 (found
//    with tigetstr and key_defined), the shifted kHOM kEND kLFT kRIT kri kind
//    kPRV kNXT kIC kDC and the keypad corners ka1 ka3 kc1 kc3; and the
//    sequences of CommonSequences() that real terminals send where the
//    description lacks them, taught to curses with define_key: ESC [ A..D,
//    ESC O A..D, ESC [ H / F, ESC O H / F, ESC [ 1~ 4~ 7~ 8~, ESC [ 2~ 3~ 5~
//    6~, ESC [ 1;5 D/C/H/F/A/B, ESC [ 5;5~ 6;5~, ESC O 5 D/C/H/F, ESC [ 5D
//    5C, ESC O d / c, ESC [ 7^ 8^, ESC O P..S, ESC [ 11~..15~ 17~..21~ 23~
//    24~, ESC [ [ A..E, ESC [ Z, ESC O M, ESC [ 1;2 A/B/C/D/H/F, ESC [ 2;5~
//    3;5~ 3;2~;
//  - escape sequences in the ECMA-48 form (ESC [ parameters final byte
//    0x40..0x7E, ESC O final byte), so that an unknown one is dropped whole;
//  - the Linux console's bell pitch and duration (ESC [ 10 ; hz ] and
//    ESC [ 11 ; ms ], then BEL, then ESC [ 10 ] ESC [ 11 ] for the defaults)
//    for tones where TERM begins with "linux"; elsewhere the bell (beep);
//  - on the normal screen at the end: SGR ESC [ 0 ; 30-37 / 90-97 ;
//    40-47 / 100-107 (; 5) m per colour change and ESC [ 0 m at each row end.
// Signals: SIGHUP, SIGTERM and SIGINT only raise a flag (installed before
// curses starts, so curses keeps its hands off them); the key reader polls
// it every KeyReader::PollMilliseconds. SIGWINCH too raises a flag of the
// program's own: the new size is read from the terminal and given to curses
// here, a size of more than MaxWindowCells rows or columns (which curses
// cannot draw: it crashed beyond 32,767) taken as 80 x 25. curses' SIGTSTP
// handling stays in force. A crash inside a library (SIGSEGV, SIGBUS,
// SIGABRT) gives the terminal back first, with what was prepared for it at
// the start (the terminal's mode of before, the bytes that leave the
// alternate screen, show the cursor and reset the colours), and then takes
// the signal's default action.
#include "platform/CursesTerminal.h"

#include <curses.h>
#include <langinfo.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "platform/ColourPairs.h"
#include "platform/CursesDrawing.h"
#include "platform/CursesKeys.h"
#include "platform/KeyDecoder.h"
#include "platform/Stop.h"
#include "platform/TerminalType.h"
#include "platform/WindowSize.h"

namespace platform {

namespace {

// True from the start of curses until Close: the safety handlers then give
// the terminal back.
bool cursesActive = false;
bool terminalOpen = false;

// How long a terminal that was asked to resize itself is given to do it.
constexpr int ResizeWaitMilliseconds = 500;
std::terminate_handler previousTerminate = nullptr;

constexpr int StopSignals[] = {SIGHUP, SIGTERM, SIGINT};

// The largest count of rows or columns given to curses.
constexpr int MaxWindowCells = 1000;

extern "C" void NoteStopSignal(int) { stopRequested = 1; }
extern "C" void NoteWindowChange(int) { windowChanged = 1; }

// What a crash signal's handler gives the terminal back with: prepared
// while curses starts, used from the handler with write and tcsetattr only.
constexpr int CrashSignals[] = {SIGSEGV, SIGBUS, SIGABRT};
termios modeBefore{};
bool modeKnown = false;
char crashBytes[512];
std::size_t crashLength = 0;

extern "C" void RestoreOnCrash(int signal) {
  if (cursesActive) {
    cursesActive = false;
    std::size_t done = 0;
    while (done < crashLength) {
      const ssize_t n = ::write(STDOUT_FILENO, crashBytes + done, crashLength - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    if (modeKnown) ::tcsetattr(STDIN_FILENO, TCSANOW, &modeBefore);
  }
  // The default action, at once or when the handler returns.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signal, &fallback, nullptr);
  ::raise(signal);
}

// Adds a terminfo string to the bytes a crash writes.
void AddCrashBytes(const char* capability) {
  if (capability == nullptr || capability == reinterpret_cast<const char*>(-1)) return;
  const std::size_t length = std::strlen(capability);
  if (crashLength + length > sizeof crashBytes) return;
  std::memcpy(crashBytes + crashLength, capability, length);
  crashLength += length;
}

// Catches the crash signals on a stack of their own (a crash may be a
// stack overflow) and prepares their bytes.
void InstallCrashRestore() {
  crashLength = 0;
  // sgr0, op, cnorm, rmkx, rmcup: plain colours, the cursor shown, the
  // keypad and the screen as they were.
  for (const char* name : {"sgr0", "op", "cnorm", "rmkx", "rmcup"}) AddCrashBytes(tigetstr(name));
  // A static array, never freed: a crash signal can come while the program
  // ends, after the static objects' destructors have run.
  alignas(16) static char stack[64 * 1024];
  stack_t alternate{};
  alternate.ss_sp = stack;
  alternate.ss_size = sizeof stack;
  ::sigaltstack(&alternate, nullptr);
  struct sigaction action {};
  action.sa_handler = RestoreOnCrash;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_ONSTACK;
  for (int signal : CrashSignals) ::sigaction(signal, &action, nullptr);
}

void RestoreIfActive() {
  if (cursesActive) {
    cursesActive = false;
    endwin();
  }
}

extern "C" void RestoreAtExit() { RestoreIfActive(); }

[[noreturn]] void RestoreAndTerminate() {
  RestoreIfActive();
  if (previousTerminate != nullptr) previousTerminate();
  std::abort();
}

void InstallSafetyOnce() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  std::atexit(RestoreAtExit);
  previousTerminate = std::set_terminate(RestoreAndTerminate);
}

// Writes all of `bytes` to standard output, directly (curses has flushed).
void WriteOut(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the terminal is gone: nothing to be done
    done += static_cast<std::size_t>(n);
  }
}

class CursesTerminal final : public Terminal {
 public:
  CursesTerminal() = default;
  CursesTerminal(const CursesTerminal&) = delete;
  CursesTerminal& operator=(const CursesTerminal&) = delete;
  ~CursesTerminal() override {
    if (!closed_ && started_) Close(latest_);
  }

  // Takes over the terminal; false (with everything given back) when curses
  // cannot start on it.
  bool Start();

  void Present(const Frame& frame) override;
  KeyValue ReadKey() override;
  char32_t TypedCharacter() const override { return typedCharacter_; }
  void Bell() override;
  void Tone(int hertz, int milliseconds) override;
  void Close(const Frame& lastFrame) override;
  bool ShowsAllRows() override;
  bool ShowsAllLetters() override { return unicode_; }

 private:
  // Large enough to work in: 80 columns and 24 rows or more.
  bool Fits() const { return LINES >= ShortViewRows && COLS >= ScreenColumns; }
  // Larger than the screen: the cells around it must stay in the terminal's
  // own colours, so pair 0 cannot follow the typing.
  bool Larger() const { return LINES > ScreenRows || COLS > ScreenColumns; }
  void AskForSizeOnce();
  // Gives curses the terminal's size after a window change (see the top).
  void TakeWindowSize();
  void Draw(const Frame& frame);
  void FollowCursorColours(const Frame& frame);
  void DrawCell(int row, int column, const Cell& cell);
  void SetCursor(bool visible, CursorShape shape);
  void ShowTooSmall();
  void AskForFullSize();
  void Repaint();
  void InstallSignals();
  void RestoreSignals();

  SCREEN* screen_ = nullptr;
  bool started_ = false;
  bool closed_ = false;
  bool unicode_ = true;
  bool linuxConsole_ = false;
  ColourScheme scheme_;
  std::array<wchar_t, 256> glyphs_{};
  KeyDecoder decoder_;
  std::optional<KeyReader> reader_;
  char32_t typedCharacter_ = 0;             // of the last StandInKey read
  const char* cursorStyle_ = nullptr;       // terminfo Ss, or null
  const char* cursorStyleReset_ = nullptr;  // terminfo Se, or null
  int cursorMode_ = -1;                     // what curs_set was last given
  std::optional<CursorShape> sentShape_;    // what Ss was last sent with
  std::string pendingStyle_;                // Ss to send after the refresh
  bool tooSmall_ = false;
  bool leftAtNotice_ = false;  // Q or Ctrl+C at the too-small notice
  int leftOut_ = 0;            // the frame row a 24-row view leaves out, or 0
  bool sizeAsked_ = false;
  std::optional<WindowSize> sizeBefore_;   // the size before a granted request
  std::optional<WindowSize> sizeGranted_;  // the size the request gave
  std::optional<Frame> shown_;             // what the standard window holds
  Frame latest_;                           // the frame last asked for
  struct sigaction savedActions_[std::size(StopSignals)] = {};
  struct sigaction savedWindowAction_ = {};
};

void CursesTerminal::InstallSignals() {
  stopRequested = 0;
  struct sigaction action {};
  action.sa_handler = NoteStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a wait is interrupted at once
  for (std::size_t i = 0; i < std::size(StopSignals); ++i) {
    sigaction(StopSignals[i], &action, &savedActions_[i]);
  }
  windowChanged = 0;
  action.sa_handler = NoteWindowChange;
  sigaction(SIGWINCH, &action, &savedWindowAction_);
}

void CursesTerminal::RestoreSignals() {
  for (std::size_t i = 0; i < std::size(StopSignals); ++i) {
    sigaction(StopSignals[i], &savedActions_[i], nullptr);
  }
  sigaction(SIGWINCH, &savedWindowAction_, nullptr);
}

bool CursesTerminal::Start() {
  // Only the character set comes from the environment: the number text of
  // the program is written and read with the C library in the "C" locale.
  std::setlocale(LC_CTYPE, "");
  unicode_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  for (int byte = 0; byte < 256; ++byte) {
    glyphs_[static_cast<std::size_t>(byte)] =
        static_cast<wchar_t>(GlyphOf(static_cast<uint8_t>(byte), unicode_));
  }
  const char* type = std::getenv("TERM");
  linuxConsole_ = type != nullptr && std::strncmp(type, "linux", 5) == 0;

  InstallSignals();
  modeKnown = ::tcgetattr(STDIN_FILENO, &modeBefore) == 0;
  screen_ = newterm(nullptr, stdout, stdin);
  if (screen_ == nullptr) {
    RestoreSignals();
    return false;
  }
  set_term(screen_);
  started_ = true;
  cursesActive = true;
  InstallSafetyOnce();
  InstallCrashRestore();

  set_escdelay(EscapeDelayMilliseconds);
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  scrollok(stdscr, FALSE);
  leaveok(stdscr, FALSE);

  if (has_colors() && start_color() == OK) {
    scheme_ = ChooseColourScheme(COLORS, COLOR_PAIRS);
    if (scheme_.lightGreyOnBlackIsPairZero) assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    for (const PairDefinition& pair : PairDefinitions(scheme_)) {
      init_pair(static_cast<short>(pair.pair), static_cast<short>(pair.foreground),
                static_cast<short>(pair.background));
    }
  }

  const char* style = tigetstr("Ss");
  if (IsString(style)) {
    cursorStyle_ = style;
    const char* reset = tigetstr("Se");
    if (IsString(reset)) cursorStyleReset_ = reset;
  }

  BindTerminalKeys(decoder_);
  reader_.emplace(decoder_, STDIN_FILENO, stopRequested);
  return true;
}

void CursesTerminal::DrawCell(int row, int column, const Cell& cell) {
  CellColours colours = ColoursOf(cell.foreground, cell.background, scheme_);
  attr_t attributes = A_NORMAL;
  if (colours.bold) attributes |= A_BOLD;
  if (colours.reverse) attributes |= A_REVERSE;
  if (cell.blink) attributes |= A_BLINK;
  wchar_t text[2] = {glyphs_[cell.character], L'\0'};
  cchar_t shown;
  setcchar(&shown, text, attributes, static_cast<short>(colours.pair), nullptr);
  // The bottom-right cell of a terminal of exactly 80 x 25 makes curses
  // report that the cursor cannot move on; the cell is drawn all the same.
  // A row outside a 24-row view is not drawn.
  const int line = TerminalRowOf(row, leftOut_);
  if (line < 1 || line > LINES) return;
  mvwadd_wch(stdscr, line - 1, column - 1, &shown);
}

void CursesTerminal::SetCursor(bool visible, CursorShape shape) {
  if (!visible) {
    if (cursorMode_ != 0) curs_set(0);
    cursorMode_ = 0;
    return;
  }
  if (cursorStyle_ != nullptr) {
    if (cursorMode_ != 1) curs_set(1);
    cursorMode_ = 1;
    if (sentShape_ != shape) {
      pendingStyle_ = tiparm(cursorStyle_, CursorStyleParameter(shape));
      sentShape_ = shape;
    }
    return;
  }
  int mode = shape == CursorShape::Block ? 2 : 1;
  if (cursorMode_ != mode) curs_set(mode);
  cursorMode_ = mode;
}

// Pair 0 follows the colours of the cell under a visible cursor, where text
// is typed: a typed character then goes out as itself, without colour codes
// around it. When pair 0 moves, curses is told the new defaults (it then
// draws again what it had shown in pair 0) and every cell of the old and the
// new pair-0 colours is drawn again in its new pair.
void CursesTerminal::FollowCursorColours(const Frame& frame) {
  if (Larger()) {
    // Back to the terminal's own colours for pair 0, which also fills the
    // cells around the screen; everything is drawn again.
    if (ReleasePairZero(scheme_)) {
      assume_default_colors(-1, -1);
      shown_.reset();
    }
    return;
  }
  if (!frame.cursorVisible || frame.cursorRow < 1 || frame.cursorRow > ScreenRows ||
      frame.cursorColumn < 1 || frame.cursorColumn > ScreenColumns) {
    return;
  }
  const Cell& typed = frame.cells[frame.cursorRow - 1][frame.cursorColumn - 1];
  const int oldForeground = scheme_.zeroForeground;
  const int oldBackground = scheme_.zeroBackground;
  if (!FollowTyping(scheme_, typed.foreground, typed.background)) return;
  assume_default_colors(scheme_.zeroForeground, scheme_.zeroBackground);
  for (int row = 1; row <= ScreenRows; ++row) {
    for (int column = 1; column <= ScreenColumns; ++column) {
      const Cell& cell = frame.cells[row - 1][column - 1];
      if (InPairZeroChange(cell.foreground, cell.background, oldForeground, oldBackground,
                           scheme_)) {
        DrawCell(row, column, cell);
      }
    }
  }
}

void CursesTerminal::Draw(const Frame& frame) {
  const int leftOut = LeftOutRow(frame, LINES, leftOut_);
  if (leftOut != leftOut_) {
    // Another row is left out: every shown row is drawn again.
    leftOut_ = leftOut;
    shown_.reset();
    werase(stdscr);
  }
  FollowCursorColours(frame);
  for (const CellPosition& at : ChangedCells(shown_ ? &*shown_ : nullptr, frame)) {
    DrawCell(at.row, at.column, frame.cells[at.row - 1][at.column - 1]);
  }
  shown_ = frame;
  if (const int line = TerminalRowOf(frame.cursorRow, leftOut_); frame.cursorVisible && line > 0) {
    wmove(stdscr, line - 1, frame.cursorColumn - 1);
  }
  SetCursor(frame.cursorVisible, ShapeOf(frame.cursorFirstLine, frame.cursorLastLine));
  wnoutrefresh(stdscr);
  doupdate();
  // The cursor style goes straight to the terminal once curses has written
  // its part (curses' putp would go through the C library's own buffer).
  if (!pendingStyle_.empty()) {
    WriteOut(pendingStyle_);
    pendingStyle_.clear();
  }
}

void CursesTerminal::ShowTooSmall() {
  tooSmall_ = true;
  shown_.reset();
  werase(stdscr);
  std::string notice =
      "ferlint needs a terminal of at least 80 columns and 24 rows; please enlarge it (now " +
      std::to_string(COLS) + " x " + std::to_string(LINES) + "), or press Q to quit";
  // Word by word over as many rows as the terminal is wide.
  int row = 0;
  std::string line;
  auto flush = [&] {
    if (row < LINES) mvwaddnstr(stdscr, row, 0, line.c_str(), COLS);
    ++row;
    line.clear();
  };
  std::size_t start = 0;
  while (start < notice.size()) {
    std::size_t end = notice.find(' ', start);
    if (end == std::string::npos) end = notice.size();
    std::string word = notice.substr(start, end - start);
    if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > COLS) flush();
    if (!line.empty()) line += ' ';
    line += word;
    start = end + 1;
  }
  flush();
  if (cursorMode_ != 0) curs_set(0);
  cursorMode_ = 0;
  clearok(curscr, TRUE);
  wnoutrefresh(stdscr);
  doupdate();
}

void CursesTerminal::Repaint() {
  tooSmall_ = false;
  shown_.reset();
  werase(stdscr);
  clearok(curscr, TRUE);
  Draw(latest_);
}

void CursesTerminal::AskForFullSize() {
  std::optional<WindowSize> before = CurrentWindowSize(STDOUT_FILENO);
  if (!before) return;
  // Only what is missing is asked for: a wider or taller window keeps it.
  const WindowSize wanted{std::max(before->rows, ScreenRows),
                          std::max(before->columns, ScreenColumns)};
  std::optional<WindowSize> after =
      RequestWindowSize(STDOUT_FILENO, wanted, ResizeWaitMilliseconds);
  if (!after || after->rows < ScreenRows || after->columns < ScreenColumns) return;
  // curses learns the new size now rather than at the next key.
  resize_term(after->rows, after->columns);
  sizeBefore_ = before;
  sizeGranted_ = after;
}

void CursesTerminal::TakeWindowSize() {
  std::optional<WindowSize> size = CurrentWindowSize(STDOUT_FILENO);
  if (!size) return;
  // A size curses cannot hold is drawn as the screen's own, at the
  // terminal's top left.
  if (size->rows > MaxWindowCells || size->columns > MaxWindowCells)
    size = WindowSize{ScreenRows, ScreenColumns};
  if (size->rows != LINES || size->columns != COLS) resize_term(size->rows, size->columns);
}

void CursesTerminal::AskForSizeOnce() {
  if (sizeAsked_) return;
  sizeAsked_ = true;
  if (LINES < ScreenRows || COLS < ScreenColumns) AskForFullSize();
}

bool CursesTerminal::ShowsAllRows() {
  if (closed_) return true;
  AskForSizeOnce();
  return LINES >= ScreenRows;
}

void CursesTerminal::Present(const Frame& frame) {
  latest_ = frame;
  if (closed_) return;
  AskForSizeOnce();
  if (!Fits()) {
    if (!tooSmall_) ShowTooSmall();
    return;
  }
  if (tooSmall_) {
    Repaint();
    return;
  }
  Draw(frame);
}

KeyValue CursesTerminal::ReadKey() {
  if (closed_ || leftAtNotice_) return NoMoreKeys;
  for (;;) {
    Input input = reader_->Next();
    switch (input.event) {
      case InputEvent::Gone: return NoMoreKeys;
      case InputEvent::Resize:
        TakeWindowSize();
        if (Fits()) {
          Repaint();
        } else {
          ShowTooSmall();
        }
        break;
      case InputEvent::Key:
        if (!tooSmall_) {
          if (input.key == StandInKey) typedCharacter_ = input.character;
          return input.key;
        }
        // Nothing can be seen: keys typed now are dropped, not acted on
        // blind, except the two the notice offers for leaving.
        if (input.key == 'q' || input.key == 'Q' || input.key == PcKey::CtrlC) {
          leftAtNotice_ = true;
          return NoMoreKeys;
        }
        break;
    }
  }
}

void CursesTerminal::Bell() {
  if (!closed_) beep();
}

void CursesTerminal::Tone(int hertz, int milliseconds) {
  if (closed_) return;
  if (!linuxConsole_) {
    beep();
    return;
  }
  // The console takes pitches from 21 Hz (lower ones silence it) and
  // durations below two seconds.
  if (hertz < 21) hertz = 21;
  if (hertz > 32767) hertz = 32767;
  if (milliseconds < 1) milliseconds = 1;
  if (milliseconds > 1999) milliseconds = 1999;
  WriteOut("\033[10;" + std::to_string(hertz) + "]\033[11;" + std::to_string(milliseconds) +
           "]\a\033[10]\033[11]");
}

void CursesTerminal::Close(const Frame& lastFrame) {
  if (closed_ || !started_) return;
  closed_ = true;
  if (sentShape_) {
    WriteOut(cursorStyleReset_ != nullptr ? cursorStyleReset_ : tiparm(cursorStyle_, 0));
  }
  if (cursorMode_ != 1) curs_set(1);
  endwin();
  cursesActive = false;
  reader_.reset();
  delscreen(screen_);
  screen_ = nullptr;
  if (sizeGranted_ && CurrentWindowSize(STDOUT_FILENO) == sizeGranted_) {
    WriteOut(ResizeRequest(*sizeBefore_));
  }
  WriteOut(FinalScreenText(lastFrame, unicode_));
  RestoreSignals();
  terminalOpen = false;
}

}  // namespace

std::unique_ptr<Terminal> OpenCursesTerminal() {
  std::string ignored;
  return OpenCursesTerminal(ignored);
}

std::unique_ptr<Terminal> OpenCursesTerminal(std::string& problem) {
  problem.clear();
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    problem = "standard input and output must be a terminal";
    return nullptr;
  }
  if (terminalOpen) {
    problem = "the terminal is already in use by this program";
    return nullptr;
  }
  problem = TerminalTypeProblem();
  if (!problem.empty()) return nullptr;
  auto terminal = std::make_unique<CursesTerminal>();
  if (!terminal->Start()) {
    problem = "the terminal could not be set up";
    return nullptr;
  }
  terminalOpen = true;
  return terminal;
}

}  // namespace platform
