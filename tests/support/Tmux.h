// SPDX-License-Identifier: MIT
// Drives a program in a real terminal: a detached tmux session of 80 x 25
// cells running one command, keys sent as a person types them, the screen
// read back as text (and with colours).
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace testing_support {

class TmuxSession {
 public:
  // Starts `command` (run by sh -c) in a new session with TERM=`term`.
  TmuxSession(const std::string& command, const std::string& term = "tmux-256color",
              int columns = 80, int rows = 25);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Sends tmux key names ("Enter", "Escape", "Up", "C-Left", ...).
  void Keys(const std::vector<std::string>& keys);
  // Sends literal text.
  void Type(const std::string& text);
  // The screen as 25 lines of text (UTF-8).
  std::vector<std::string> Screen();
  // The screen with escape sequences for the colours (capture-pane -e).
  std::string ScreenWithColours();
  // Waits until `text` appears on the screen; false after `timeout`.
  bool WaitFor(const std::string& text,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
  // Waits until the command has ended; false after `timeout`.
  bool WaitForExit(std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
  // Resizes the window.
  void Resize(int columns, int rows);
  // Kills the window, as closing a terminal window does.
  void Kill();
  const std::string& name() const { return name_; }
  // Runs one tmux command (its arguments after the program name) on this
  // session's server and returns what it printed; "{session}" in the text
  // stands for this session's target name.
  std::string Command(const std::string& arguments);

 private:
  std::string name_;
  bool alive_ = true;
};

// Whether tmux can be run here.
bool TmuxAvailable();

// Runs a shell command and returns what it printed.
std::string RunCommand(const std::string& command);

// Quotes a text for sh.
std::string ShellQuote(const std::string& text);

}  // namespace testing_support
