// SPDX-License-Identifier: MIT
// Benchmark of the loader at the size of the largest data file: a CSV file
// of 32,000 employers (UTF-8, a contact list's columns with the city line in
// parts, one in ten texts with accents or typographic quotes) planned and
// committed into an empty data directory, then all 32,000 exported back to
// a CSV file. Runs each five times in fresh directories and prints the
// smallest and the median wall time of each step.
// Usage: loader
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/Stopwatch.h"
#include "calendar/Calendar.h"
#include "console/Console.h"
#include "loader/Commit.h"
#include "loader/ImportPlan.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Terminal.h"
#include "records/EmployerFile.h"
#include "session/Session.h"

namespace {

using bench::Clock;
using bench::MillisecondsSince;

class QuietTerminal : public platform::Terminal {
 public:
  void Present(const platform::Frame&) override {}
  platform::KeyValue ReadKey() override { return platform::NoMoreKeys; }
  void Bell() override {}
  void Tone(int, int) override {}
  void Close(const platform::Frame&) override {}
};

constexpr int Employers = 32000;

std::string SampleCsv() {
  std::string csv =
      "\xEF\xBB\xBF"
      "First Name,Last Name,Company,Street,City,State,ZIP,Phone,Notes\r\n";
  const char* cities[] = {"Springfield", "K\xC3\xB6ln", "S\xC3\xA3o Paulo", "Boston", "Lyon"};
  for (int k = 0; k < Employers; ++k) {
    const std::string n = std::to_string(k);
    const bool special = k % 10 == 0;
    csv += (special ? "Jos\xC3\xA9 " : "Ann ") + n + "," +
           (special ? "O\xE2\x80\x99"
                      "Brien"
                    : "Lee") +
           ",\"Company " + n + ", Inc\"," + n + " Main St," + cities[k % 5] + ",IL," +
           std::to_string(10000 + k) + ",555-0100," +
           (special ? "\xE2\x80\x9C"
                      "call\xE2\x80\x9D"
                    : "") +
           "\r\n";
  }
  return csv;
}

struct Timing {
  std::vector<double> runs;
  void Print(const char* what) {
    std::sort(runs.begin(), runs.end());
    std::printf("%-44s %9.1f ms %9.1f ms\n", what, runs.front(), runs[runs.size() / 2]);
  }
};

}  // namespace

int main() {
  const std::string csv = SampleCsv();
  const calendar::ScheduleNumbers schedule = calendar::ComputeSchedule("06-15-1987");
  Timing plan, commit, total, exportTiming;
  std::size_t exportBytes = 0;
  for (int run = 0; run < 5; ++run) {
    char pattern[] = "/tmp/ferlint-loader-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 1;
    const std::string dir = std::string(pattern) + "/";
    std::ofstream(dir + "deleted.rec", std::ios::binary) << " 0 \r\n 0 \r\n";
    std::ofstream(dir + "input.csv", std::ios::binary) << csv;

    QuietTerminal terminal;
    platform::SystemClock clock;
    console::Console console(terminal, clock);
    platform::FileTable files;
    {
      session::Session program(console, files, {"ferlint", dir});
      program.store.dataPrefix = dir;
      program.schedule = schedule;

      const Clock::time_point started = Clock::now();
      records::LoadDeletedList(program.store);
      records::OpenEmployerFile(program.store);
      std::vector<loader::StoredEmployer> stored;
      loader::ReadStoredEmployers(program.store, stored);
      std::ifstream in(dir + "input.csv", std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
      const loader::ImportPlan imported =
          loader::PlanImport(bytes, schedule, stored, loader::FreeRecordNumbers(program.store));
      plan.runs.push_back(MillisecondsSince(started));
      if (imported.employers.size() != Employers) {
        std::fprintf(stderr, "loader: %zu employers planned, %zu refused\n",
                     imported.employers.size(), imported.refusedCount);
        return 1;
      }
      const Clock::time_point committing = Clock::now();
      const loader::CommitOutcome outcome = loader::CommitImport(program, imported);
      commit.runs.push_back(MillisecondsSince(committing));
      total.runs.push_back(MillisecondsSince(started));
      if (!outcome.complete) return 1;

      const Clock::time_point exporting = Clock::now();
      records::OpenEmployerFile(program.store);
      loader::ReadStoredEmployers(program.store, stored);
      records::CloseEmployerFile(program.store);
      if (!loader::WriteExport(program, dir + "export.csv", stored)) return 1;
      exportTiming.runs.push_back(MillisecondsSince(exporting));
      exportBytes = std::filesystem::file_size(dir + "export.csv");
    }
    files.CloseAll();
    std::filesystem::remove_all(pattern);
  }
  std::printf("loader: %d employers, input %zu bytes, export %zu bytes, 5 runs\n", Employers,
              csv.size(), exportBytes);
  std::printf("%-44s %12s %12s\n", "step", "min", "median");
  plan.Print("read and plan the file");
  commit.Print("commit into an empty data directory");
  total.Print("load in all (plan and commit)");
  exportTiming.Print("export 32,000 employers (read and write)");
  return 0;
}
