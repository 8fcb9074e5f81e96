// SPDX-License-Identifier: MIT
// The real program in a tmux pane, and the capture of its screen read back
// as cells with their colours (see ProgramSession.h).
#include "tests/support/ProgramSession.h"

#include <cstdlib>
#include <sstream>
#include <thread>

#include "tests/support/TempDir.h"
#include "text/Cp437.h"

namespace testing_support {

namespace fs = std::filesystem;

namespace {

// PC colour <-> ANSI colour: blue and red, cyan and brown change places.
int PcColourOfAnsi(int ansi) {
  static const int Map[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return Map[ansi & 7] + (ansi & 8);
}

// The number of bytes of the UTF-8 character that starts with `lead`.
std::size_t Utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

struct Pen {
  int foreground = 7;
  int background = 0;
  bool bold = false;
  bool blink = false;
};

// Applies the parameters of one SGR sequence.
void ApplySgr(Pen& pen, const std::vector<int>& parameters) {
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    int p = parameters[i];
    if (p == 0) {
      pen = Pen{};
    } else if (p == 1) {
      pen.bold = true;
    } else if (p == 22) {
      pen.bold = false;
    } else if (p == 5) {
      pen.blink = true;
    } else if (p == 25) {
      pen.blink = false;
    } else if (p >= 30 && p <= 37) {
      pen.foreground = PcColourOfAnsi(p - 30);
    } else if (p >= 90 && p <= 97) {
      pen.foreground = PcColourOfAnsi(p - 90 + 8);
    } else if (p == 39) {
      pen.foreground = 7;
    } else if (p >= 40 && p <= 47) {
      pen.background = PcColourOfAnsi(p - 40);
    } else if (p >= 100 && p <= 107) {
      pen.background = PcColourOfAnsi(p - 100 + 8);
    } else if (p == 49) {
      pen.background = 0;
    } else if ((p == 38 || p == 48) && i + 2 < parameters.size() && parameters[i + 1] == 5) {
      int index = parameters[i + 2];
      int colour = index < 16 ? PcColourOfAnsi(index) : index;
      (p == 38 ? pen.foreground : pen.background) = colour;
      i += 2;
    }
  }
}

}  // namespace

std::string ShownScreen::Text(int row, int column, int length) const {
  std::string text;
  for (int c = column; c < column + length; ++c) text += At(row, c).glyph;
  return text;
}

ShownCell ShownScreen::At(int row, int column) const {
  if (row < 1 || row > static_cast<int>(rows.size())) return {};
  const auto& cells = rows[static_cast<std::size_t>(row - 1)];
  if (column < 1 || column > static_cast<int>(cells.size())) return {};
  return cells[static_cast<std::size_t>(column - 1)];
}

bool ShownScreen::Coloured(int row, int column, int length, int foreground, int background) const {
  for (int c = column; c < column + length; ++c) {
    ShownCell cell = At(row, c);
    if (!cell.captured || cell.background != background) return false;
    // A blank shows only its background.
    if (cell.glyph != " " && cell.foreground != foreground) return false;
  }
  return true;
}

std::string ShownScreen::ColoursAlong(int row, int column, int length) const {
  std::string out;
  int lastFg = -1;
  int lastBg = -1;
  for (int c = column; c < column + length; ++c) {
    ShownCell cell = At(row, c);
    if (!cell.captured) {
      out += "col " + std::to_string(c) + " on: not captured";
      break;
    }
    if (cell.foreground == lastFg && cell.background == lastBg) continue;
    lastFg = cell.foreground;
    lastBg = cell.background;
    out += "col " + std::to_string(c) + ": " + std::to_string(lastFg) + " on " +
           std::to_string(lastBg) + "; ";
  }
  return out;
}

ShownScreen ParseCapture(const std::string& captured) {
  ShownScreen screen;
  Pen pen;
  std::vector<ShownCell> row;
  for (std::size_t i = 0; i < captured.size();) {
    unsigned char c = static_cast<unsigned char>(captured[i]);
    if (c == '\n') {
      screen.rows.push_back(std::move(row));
      row.clear();
      ++i;
      continue;
    }
    if (c == 0x1b && i + 1 < captured.size() && captured[i + 1] == '[') {
      std::size_t j = i + 2;
      std::vector<int> parameters;
      int value = 0;
      bool any = false;
      while (j < captured.size() &&
             ((captured[j] >= '0' && captured[j] <= '9') || captured[j] == ';')) {
        if (captured[j] == ';') {
          parameters.push_back(any ? value : 0);
          value = 0;
          any = false;
        } else {
          value = value * 10 + (captured[j] - '0');
          any = true;
        }
        ++j;
      }
      parameters.push_back(any ? value : 0);
      if (j < captured.size() && captured[j] == 'm') ApplySgr(pen, parameters);
      i = j + 1;
      continue;
    }
    std::size_t length = Utf8Length(c);
    ShownCell cell;
    cell.glyph = captured.substr(i, length);
    cell.foreground = pen.bold && pen.foreground < 8 ? pen.foreground + 8 : pen.foreground;
    cell.background = pen.background;
    cell.blink = pen.blink;
    cell.captured = true;
    row.push_back(cell);
    i += length;
  }
  if (!row.empty()) screen.rows.push_back(std::move(row));
  return screen;
}

std::string Typed(const std::string& cp437) { return text::Cp437ToUtf8(cp437); }

namespace {

Launch Prepared(Launch launch, const fs::path& work) {
  static int counter = 0;
  std::string stem = (work / ("session-" + std::to_string(counter++))).string();
  if (launch.pidFile.empty()) launch.pidFile = stem + ".pid";
  if (launch.sttyFile.empty()) launch.sttyFile = stem + ".stty";
  return launch;
}

}  // namespace

ProgramSession::ProgramSession(Launch launch, const std::string& term,
                               const fs::path& workDirectory, int columns, int rows)
    : launch_(Prepared(std::move(launch), workDirectory)),
      bellFile_(launch_.pidFile + ".out"),
      tmux_(ShellCommand(launch_), term, columns, rows) {}

void ProgramSession::Line(const std::string& text) {
  if (!text.empty()) tmux_.Type(text);
  tmux_.Keys({"Enter"});
}

void ProgramSession::Escape() {
  tmux_.Keys({"Escape"});
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
}

void ProgramSession::Paste(const std::string& text) { tmux_.Type(text); }

std::string ProgramSession::ScreenText() {
  std::string joined;
  for (const std::string& line : tmux_.Screen()) {
    std::size_t cells = 0;
    for (std::size_t at = 0; at < line.size();
         at += Utf8Length(static_cast<unsigned char>(line[at])))
      ++cells;
    joined += line;
    if (cells < 80) joined.append(80 - cells, ' ');
  }
  return joined;
}

bool ProgramSession::WaitFor(const std::string& text, std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (ScreenText().find(text) != std::string::npos) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
}

bool ProgramSession::WaitForAt(int row, int column, const std::string& text,
                               std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    std::vector<std::string> lines = tmux_.Screen();
    if (row >= 1 && row <= static_cast<int>(lines.size())) {
      // The rows are UTF-8: compare from the column's character on.
      const std::string& line = lines[static_cast<std::size_t>(row - 1)];
      std::size_t at = 0;
      for (int c = 1; c < column && at < line.size(); ++c) {
        at += Utf8Length(static_cast<unsigned char>(line[at]));
      }
      if (at <= line.size() && line.compare(at, text.size(), text) == 0) return true;
    }
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

ShownScreen ProgramSession::Shown() {
  return ParseCapture(tmux_.Command("capture-pane -p -e -N -t {session}"));
}

void ProgramSession::StartCountingBells() {
  WriteText(bellFile_, "");
  tmux_.Command("pipe-pane -o -t {session} " +
                ShellQuote("cat >> " + ShellQuote(bellFile_.string())));
  countingBells_ = true;
}

std::string ProgramSession::Output() {
  const std::vector<uint8_t> bytes = ReadBytes(bellFile_);
  return std::string(bytes.begin(), bytes.end());
}

int ProgramSession::Bells() {
  if (!countingBells_) return 0;
  // The bytes arrive through a pipe: count until the count has held still
  // for a while.
  int bells = -1;
  for (int attempt = 0; attempt < 20; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    int now = 0;
    for (uint8_t byte : ReadBytes(bellFile_)) now += byte == 7 ? 1 : 0;
    if (now == bells) break;
    bells = now;
  }
  return bells;
}

std::optional<int> ProgramSession::WaitForExit(std::chrono::milliseconds timeout) {
  if (!tmux_.WaitFor("[exit status ", timeout)) return std::nullopt;
  for (const std::string& line : tmux_.Screen()) {
    std::size_t at = line.find("[exit status ");
    if (at != std::string::npos) return std::atoi(line.c_str() + at + 13);
  }
  return std::nullopt;
}

std::string ProgramSession::SttyAfterwards() {
  // The shell writes it right after the program's end.
  for (int attempt = 0; attempt < 50; ++attempt) {
    std::string text = ReadText(launch_.sttyFile);
    if (!text.empty()) return text;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return "";
}

std::optional<pid_t> ProgramSession::Pid() { return ReadPid(launch_.pidFile); }

bool SessionsAvailable() { return TmuxAvailable() && FixedDateAvailable(); }

bool PastOpeningScreens(ProgramSession& s) {
  if (!s.WaitFor("press return to continue?")) return false;
  s.Line("");
  if (!s.WaitFor("press {Return} if you wish to continue or")) return false;
  s.Keys({"Enter"});
  return true;
}

bool ToAddQuestion(ProgramSession& s) {
  return PastOpeningScreens(s) && s.WaitFor("any more to add (Y,N)?");
}

bool ToCreationMenu(ProgramSession& s) {
  if (!s.WaitFor("press return to continue?")) return false;
  s.Line("");
  if (!s.WaitFor("press {Return} if you wish to continue or")) return false;
  s.Escape();
  return s.WaitFor("L. Load data from outside source");
}

bool ToExtractionRun(ProgramSession& s) {
  if (!s.WaitFor("any more to add (Y,N)?")) return false;
  s.Line("n");
  if (!s.WaitFor("What record do you want to edit 0 for none?")) return false;
  s.Line("0");
  if (!s.WaitFor("What record do you what to Delete 0 for none?")) return false;
  s.Line("0");
  return s.WaitFor("you want written ?");
}

}  // namespace testing_support
