// SPDX-License-Identifier: MIT
// A program run on a pseudo-terminal of 80 x 25 that the test drives
// directly: keys written to it as bytes, its output read and kept by a
// thread (so the program never waits for the terminal), signals sent to it.
// Much faster than a terminal multiplexer, for runs repeated many times.
// The benchmarks drive the program through the same class, counting the
// bytes it writes and waiting for it to fall quiet.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace testing_support {

class PtyProgram {
 public:
  // Starts `path` with `arguments` (its argv[1..]) and the test's own
  // environment plus `environment` (NAME=value).
  PtyProgram(const std::string& path, const std::vector<std::string>& arguments,
             const std::vector<std::string>& environment);
  // Kills the program if it still runs.
  ~PtyProgram();
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }

  // Writes the bytes as typed ahead, all at once.
  bool Send(std::string_view bytes);
  // Writes one key and waits until the program has read it and is waiting
  // for the next one again; false when it ended or did not settle in time.
  bool SendAndSettle(std::string_view key, int timeoutMilliseconds = 5000);

  // Waits for the program's end; false after the timeout.
  bool WaitExit(int timeoutMilliseconds);
  // Waits for the program's end; after the timeout ends it by SIGTERM and
  // collects it. False when it had to be ended.
  bool EndWithin(int timeoutMilliseconds);
  // Whether it ended by exit() with `code` (after WaitExit).
  bool ExitedWith(int code) const;
  // What ended it, for messages ("exit 0", "signal 9", "running").
  std::string HowEnded() const;
  // Sends a signal and, for SIGKILL, collects the program.
  void Signal(int signal);

  // Everything the program wrote to the terminal so far.
  std::string Output();
  // How many bytes the program wrote to the terminal so far.
  long long OutputBytes() const { return outputBytes_; }
  // From now on counts the program's output without keeping it (for long
  // runs whose screens are only measured).
  void CountOnly() { countOnly_ = true; }
  // Waits until the program has written nothing for `quietMilliseconds`,
  // or `limitMilliseconds` have passed; false when the program's side of
  // the terminal has closed (it ended).
  bool WaitQuiet(int quietMilliseconds, int limitMilliseconds);
  // Waits until the program has written more than `bytes` bytes in all;
  // false when it ended or `limitMilliseconds` passed first.
  bool WaitOutputBeyond(long long bytes, int limitMilliseconds);

 private:
  // Bytes the program has read so far, from /proc (0 when unknown).
  long long BytesRead() const;
  // Whether the program sleeps waiting for input (in poll or select, by
  // /proc's wchan, else by the system call it is in).
  bool Waiting() const;
  void Drain();

  pid_t pid_ = -1;
  int master_ = -1;
  bool collected_ = false;
  int status_ = 0;
  std::thread reader_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> closed_{false};
  std::atomic<bool> countOnly_{false};
  std::atomic<long long> outputBytes_{0};
  std::atomic<long long> lastOutput_{0};
  std::mutex mutex_;
  std::string output_;
};

}  // namespace testing_support
