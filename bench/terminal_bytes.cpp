// SPDX-License-Identifier: MIT
// terminal_bytes: what the curses terminal sends to a real terminal. Runs the
// terminal on a pseudo-terminal of 80 x 25 with TERM=xterm-256color and a
// UTF-8 character set, presents a full screen of varied text and colours,
// then the same screen with one character changed, the same screen again, a
// change of the cursor shape, and finally closes it; prints the bytes written
// for each step and the time from opening the terminal to the first frame
// shown. With --show, also prints each step's bytes (escapes made visible).
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/CursesTerminal.h"

namespace {

using Clock = std::chrono::steady_clock;

// Collects everything the terminal side writes, from the pty's master side.
class Collector {
 public:
  explicit Collector(int master) : master_(master), thread_([this] { Run(); }) {}
  ~Collector() { thread_.join(); }

  // Waits until nothing more has arrived for a while, then returns and
  // forgets what arrived since the last call.
  std::string Take() {
    std::size_t seen = static_cast<std::size_t>(-1);
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
      std::lock_guard<std::mutex> lock(mutex_);
      if (bytes_.size() == seen) break;
      seen = bytes_.size();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    std::string taken;
    taken.swap(bytes_);
    return taken;
  }

 private:
  void Run() {
    char buffer[4096];
    for (;;) {
      ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) return;  // the slave side is closed
      std::lock_guard<std::mutex> lock(mutex_);
      bytes_.append(buffer, static_cast<std::size_t>(n));
    }
  }

  int master_;
  std::mutex mutex_;
  std::string bytes_;
  std::thread thread_;
};

platform::Frame VariedFrame() {
  platform::Frame frame;
  const char* words[] = {"Personnel ",        "Company ", "Location ", "Address ",
                         "City/State/Zip ",   "Note ",    "History ",  "\xDA\xC4\xC4\xBF ",
                         "\x18\x19\x1A\x1B ", "caf\x82 "};
  for (int r = 0; r < platform::ScreenRows; ++r) {
    std::string line;
    for (int w = r; line.size() < platform::ScreenColumns; ++w) line += words[w % 10];
    for (int c = 0; c < platform::ScreenColumns; ++c) {
      platform::Cell& cell = frame.cells[r][c];
      cell.character = static_cast<uint8_t>(line[static_cast<std::size_t>(c)]);
      cell.foreground = static_cast<uint8_t>((r + c / 8) % 16);
      cell.background = static_cast<uint8_t>((r / 3 + c / 20) % 8);
      if (cell.foreground == cell.background) cell.foreground = 15;
      cell.blink = (r == 24 && c < 10);
    }
  }
  frame.cursorRow = 20;
  frame.cursorColumn = 10;
  return frame;
}

std::string Visible(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == 27) {
      out += "\\e";
    } else if (c < 32) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  bool show = argc > 1 && std::strcmp(argv[1], "--show") == 0;
  int master = -1;
  int slave = -1;
  winsize size{};
  size.ws_row = platform::ScreenRows;
  size.ws_col = platform::ScreenColumns;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
    std::perror("terminal_bytes: openpty");
    return 1;
  }
  setenv("TERM", "xterm-256color", 1);
  setenv("LC_ALL", "C.UTF-8", 1);

  int report = dup(STDOUT_FILENO);
  int savedInput = dup(STDIN_FILENO);
  std::FILE* out = fdopen(report, "w");
  std::vector<std::pair<std::string, std::string>> steps;
  double openToFirstFrameMs = 0;
  {
    Collector collector(master);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);

    Clock::time_point opened = Clock::now();
    std::unique_ptr<platform::Terminal> terminal = platform::OpenCursesTerminal();
    if (!terminal) {
      dup2(savedInput, STDIN_FILENO);
      dup2(report, STDOUT_FILENO);
      close(slave);  // ends the collector's read
      std::fprintf(out, "terminal_bytes: the curses terminal did not open\n");
      return 1;
    }
    platform::Frame frame = VariedFrame();
    terminal->Present(frame);
    openToFirstFrameMs = std::chrono::duration<double, std::milli>(Clock::now() - opened).count();
    steps.emplace_back("open + full screen", collector.Take());

    frame.cells[12][40].character = 'X';
    terminal->Present(frame);
    steps.emplace_back("one character changed", collector.Take());

    terminal->Present(frame);
    steps.emplace_back("same frame again", collector.Take());

    frame.cursorFirstLine = 1;
    terminal->Present(frame);
    steps.emplace_back("cursor to block", collector.Take());

    frame.cursorFirstLine = 6;
    frame.cursorColumn = 11;
    terminal->Present(frame);
    steps.emplace_back("cursor to underline, moved", collector.Take());

    terminal->Close(frame);
    steps.emplace_back("close (last screen printed)", collector.Take());

    dup2(savedInput, STDIN_FILENO);
    dup2(report, STDOUT_FILENO);
    close(slave);  // ends the collector's read
  }
  close(master);

  std::fprintf(out, "curses terminal on a pty, TERM=xterm-256color, 80 x 25, UTF-8\n\n");
  std::fprintf(out, "%-30s %10s\n", "step", "bytes");
  std::fprintf(out, "%-30s %10s\n", "------------------------------", "----------");
  for (const auto& [name, bytes] : steps)
    std::fprintf(out, "%-30s %10zu\n", name.c_str(), bytes.size());
  std::fprintf(out, "\nopen to first frame shown: %.2f ms\n", openToFirstFrameMs);
  if (show) {
    for (const auto& [name, bytes] : steps) {
      std::fprintf(out, "\n== %s ==\n%s\n", name.c_str(), Visible(bytes).c_str());
    }
  }
  std::fclose(out);
  return 0;
}
