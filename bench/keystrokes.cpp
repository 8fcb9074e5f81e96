// SPDX-License-Identifier: MIT
// Benchmark of the program as a person meets it, on a pseudo-terminal of
// 25 x 80 (TERM=xterm-256color): the time from start to the first screen,
// the bytes and milliseconds of each keystroke typed into a field of the
// entry form, and the program's peak memory. Prints a small table.
// Usage: keystrokes [path-to-ferlint]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/Stopwatch.h"
#include "tests/support/Pty.h"

namespace {

using bench::Clock;
using bench::MillisecondsSince;
using testing_support::PtyProgram;

// The program on a pseudo-terminal of its own, reading the data in `dir`.
std::unique_ptr<PtyProgram> Start(const std::string& program, const std::string& dir) {
  auto session = std::make_unique<PtyProgram>(program, std::vector<std::string>{program, dir},
                                              std::vector<std::string>{"TERM=xterm-256color"});
  if (!session->Started()) return nullptr;
  return session;
}

// The peak resident memory of a process in kilobytes, from /proc.
long PeakKilobytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string program =
      argc > 1 ? argv[1] : (std::filesystem::path(argv[0]).parent_path() / "ferlint").string();
  char pattern[] = "/tmp/ferlint-keys-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const std::string dir = std::string(pattern) + "/";
  std::ofstream(dir + "deleted.rec", std::ios::binary) << " 0 \r\n";

  Clock::time_point started = Clock::now();
  std::unique_ptr<PtyProgram> startedSession = Start(program, dir);
  if (!startedSession) {
    std::fprintf(stderr, "keystrokes: cannot start %s on a pseudo-terminal\n", program.c_str());
    return 1;
  }
  PtyProgram& session = *startedSession;
  // The first screen has come when the program, having begun to draw,
  // first falls quiet.
  if (!session.WaitOutputBeyond(0, 10000)) {
    std::fprintf(stderr, "keystrokes: %s showed nothing\n", program.c_str());
    return 1;
  }
  session.WaitQuiet(5, 10000);
  const double firstScreen = MillisecondsSince(started) - 5;
  const long firstScreenBytes = session.OutputBytes();

  // To the Personnel field of a new record: both opening screens, Add, the
  // code and the week accepted as proposed.
  for (const char* step : {"\r", "\r", "y\r", "\r", "\r"}) {
    session.Send(step);
    session.WaitQuiet(100, 10000);
  }
  const std::string typed = "Personnel Department of Acme Corporation";
  std::vector<long> bytes;
  std::vector<double> milliseconds;
  for (char c : typed) {
    long before = session.OutputBytes();
    Clock::time_point sent = Clock::now();
    session.Send(std::string(1, c));
    session.WaitQuiet(20, 5000);
    milliseconds.push_back(MillisecondsSince(sent) - 20);
    bytes.push_back(session.OutputBytes() - before);
  }
  long before = session.OutputBytes();
  session.Send("\x1b[H");  // Home
  session.WaitQuiet(60, 5000);
  long homeBytes = session.OutputBytes() - before;
  const long peak = PeakKilobytes(session.Pid());
  // Leave: reject the record, quit from the menu.
  session.Send("\r\r\r\r\r\x1b");
  session.WaitQuiet(100, 5000);
  session.Send("\x1b");
  session.WaitQuiet(100, 5000);
  session.Send("5\r");
  session.EndWithin(5000);

  // A line question: the merge file name of the weekly run, typed one
  // character at a time (Add, Edit and Delete left at once on the way).
  std::vector<long> questionBytes;
  if (std::unique_ptr<PtyProgram> questionSession = Start(program, dir)) {
    PtyProgram& question = *questionSession;
    for (const char* step : {"\r", "\r", "N\r", "0\r", "0\r"}) {
      question.Send(step);
      question.WaitQuiet(100, 10000);
    }
    const std::string name = dir + "merge-file-typed-by-hand.txt";
    for (char c : name) {
      long start = question.OutputBytes();
      question.Send(std::string(1, c));
      question.WaitQuiet(20, 5000);
      questionBytes.push_back(question.OutputBytes() - start);
    }
    question.Send("\r" + dir + "labels.prn\rN\r");
    question.WaitQuiet(200, 10000);
    question.Send("5\r");
    question.EndWithin(5000);
  }
  std::filesystem::remove_all(pattern);

  long totalBytes = 0;
  double totalMs = 0, worstMs = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    totalBytes += bytes[i];
    totalMs += milliseconds[i];
    if (milliseconds[i] > worstMs) worstMs = milliseconds[i];
  }
  const double n = static_cast<double>(bytes.size());
  std::printf("ferlint on a pseudo-terminal, TERM=xterm-256color, 80 x 25\n\n");
  std::printf("%-44s %12s\n", "figure", "value");
  std::printf("%-44s %12s\n", std::string(44, '-').c_str(), "------------");
  std::printf("%-44s %9.1f ms\n", "start to first screen", firstScreen);
  std::printf("%-44s %6ld bytes\n", "first screen", firstScreenBytes);
  std::printf("%-44s %6.1f bytes\n", "keystroke in a field (mean of 40)",
              static_cast<double>(totalBytes) / n);
  std::printf("%-44s %9.2f ms\n", "keystroke in a field, mean response", totalMs / n);
  std::printf("%-44s %9.2f ms\n", "keystroke in a field, slowest response", worstMs);
  std::printf("%-44s %6ld bytes\n", "Home in a field", homeBytes);
  long questionTotal = 0;
  for (long b : questionBytes) questionTotal += b;
  if (!questionBytes.empty()) {
    std::printf(
        "%-44s %6.1f bytes\n",
        ("keystroke in a line question (mean of " + std::to_string(questionBytes.size()) + ")")
            .c_str(),
        static_cast<double>(questionTotal) / static_cast<double>(questionBytes.size()));
  } else {
    std::printf("%-44s %12s\n", "keystroke in a line question", "not measured");
  }
  std::printf("%-44s %9ld kB\n", "peak memory (VmHWM)", peak);
  return 0;
}
