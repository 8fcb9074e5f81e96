// SPDX-License-Identifier: MIT
#include "tests/support/Tmux.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace testing_support {

std::string ShellQuote(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

std::string RunCommand(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  pclose(pipe);
  return output;
}

bool TmuxAvailable() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

namespace {
std::atomic<int> sessionCounter{0};
// Every session of this test run lives on a private tmux server.
std::string Tmux() { return "tmux -L ferlint-test-" + std::to_string(getpid()) + " "; }
}  // namespace

TmuxSession::TmuxSession(const std::string& command, const std::string& term, int columns,
                         int rows) {
  name_ = "s" + std::to_string(sessionCounter++);
  std::string shell = "env TERM=" + term + " " + command + "; echo '[exit status '$?']'; sleep 600";
  std::string start = Tmux() + "-f /dev/null new-session -d -s " + name_ + " -x " +
                      std::to_string(columns) + " -y " + std::to_string(rows) + " " +
                      ShellQuote(shell);
  // A server that is just exiting (its last session was killed a moment
  // ago) can refuse the new session ("server exited unexpectedly"): then
  // the session is started again on a new server.
  for (int attempt = 0; attempt < 5; ++attempt) {
    RunCommand(start + " 2>&1");
    if (RunCommand(Tmux() + "has-session -t " + name_ + " 2>/dev/null && echo up") == "up\n") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  RunCommand(Tmux() + "set-option -t " + name_ + " status off 2>&1");
  RunCommand(Tmux() + "resize-window -t " + name_ + " -x " + std::to_string(columns) + " -y " +
             std::to_string(rows) + " 2>&1");
}

TmuxSession::~TmuxSession() { Kill(); }

void TmuxSession::Kill() {
  if (!alive_) return;
  alive_ = false;
  RunCommand(Tmux() + "kill-session -t " + name_ + " 2>&1");
}

void TmuxSession::Keys(const std::vector<std::string>& keys) {
  for (const std::string& key : keys) {
    RunCommand(Tmux() + "send-keys -t " + name_ + " " + key + " 2>&1");
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
}

void TmuxSession::Type(const std::string& text) {
  RunCommand(Tmux() + "send-keys -t " + name_ + " -l " + ShellQuote(text) + " 2>&1");
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
}

std::vector<std::string> TmuxSession::Screen() {
  std::string text = RunCommand(Tmux() + "capture-pane -p -t " + name_ + " 2>&1");
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::string TmuxSession::ScreenWithColours() {
  return RunCommand(Tmux() + "capture-pane -p -e -t " + name_ + " 2>&1");
}

bool TmuxSession::WaitFor(const std::string& text, std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    for (const std::string& line : Screen()) {
      if (line.find(text) != std::string::npos) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

bool TmuxSession::WaitForExit(std::chrono::milliseconds timeout) {
  return WaitFor("[exit status ", timeout);
}

std::string TmuxSession::Command(const std::string& arguments) {
  std::string text = arguments;
  for (std::size_t at = text.find("{session}"); at != std::string::npos;
       at = text.find("{session}", at)) {
    text.replace(at, 9, name_);
  }
  return RunCommand(Tmux() + text + " 2>&1");
}

void TmuxSession::Resize(int columns, int rows) {
  RunCommand(Tmux() + "resize-window -t " + name_ + " -x " + std::to_string(columns) + " -y " +
             std::to_string(rows) + " 2>&1");
}

}  // namespace testing_support
