// SPDX-License-Identifier: MIT
// Benchmark of files of absurd size met where the program reads them, each
// case in a child process of its own so that its peak resident memory is
// its own (getrusage of the child, printed with the time taken):
//   1. the work-search log with a last line of 100 MiB (a sparse file:
//      the hole reads as zero bytes), one application appended;
//   2. the log with 200 MiB of rows dated today, one application appended;
//   3. the loader planning 64 MiB of blank lines, and 64 MiB of commas;
//   4. the set-up check of a data directory holding a sparse index file of
//      8 GiB (refused);
//   5. filing a record in its own index file, a sparse file of 4 GiB that
//      names it at its start, and one that ends with it.
// Prints the figures; nothing is asserted. Usage: absurd_sizes
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/WorkLog.h"
#include "bench/Stopwatch.h"
#include "calendar/Calendar.h"
#include "loader/ImportPlan.h"
#include "platform/Files.h"
#include "records/DataDirectory.h"
#include "records/IndexFiles.h"

namespace {

namespace fs = std::filesystem;

// Runs `work` in a child and prints its time and peak memory.
void Measure(const char* name, const std::function<void()>& work) {
  std::fflush(stdout);
  const bench::Clock::time_point start = bench::Clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    work();
    std::fflush(stdout);
    ::_exit(0);
  }
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  std::printf("%-58s %9.1f ms  peak %7.1f MiB%s\n", name, bench::MillisecondsSince(start),
              static_cast<double>(usage.ru_maxrss) / 1024.0,
              WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "" : "  (the child failed)");
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
}

app::Application Sent(int16_t number) {
  app::Application application;
  application.number = number;
  records::EmployerRecord& record = application.record;
  record.code = 'L';
  record.week = 3;
  record.personnel = records::FitField("Ann Smith", records::AddressWidth);
  record.company = records::FitField("Acme " + std::to_string(number), records::AddressWidth);
  record.address = records::FitField("12 Main St", records::AddressWidth);
  record.cityStateZip = records::FitField("Springfield, IL 62701", records::AddressWidth);
  record.note = records::FitField("", records::NoteWidth);
  return application;
}

void AppendOne(const fs::path& log) {
  platform::FileTable files;
  const bool appended =
      app::AppendWorkLog(files, 3, log.string(), "2026-12-05", {Sent(1)}).result !=
      app::WorkLogWrite::Result::Damaged;
  std::printf("    %s\n", appended ? "appended" : "refused: the end of the log is damaged");
}

}  // namespace

int main() {
  const fs::path dir = fs::temp_directory_path() / ("ferlint-absurd-" + std::to_string(::getpid()));
  fs::create_directories(dir);

  const fs::path log = dir / "worklog.csv";
  WriteFile(log, app::WorkLogHeader() + app::WorkLogRow("2026-11-28", Sent(2)));
  fs::resize_file(log, fs::file_size(log) + 100ULL * 1024 * 1024);
  Measure("work-search log, last line of 100 MiB", [&] { AppendOne(log); });

  {
    std::string rows = app::WorkLogHeader();
    std::string day;
    for (int n = 1; n <= 32767; ++n)
      day += app::WorkLogRow("2026-12-05", Sent(static_cast<int16_t>(n)));
    std::FILE* file = std::fopen(log.c_str(), "wb");
    std::fwrite(rows.data(), 1, rows.size(), file);
    for (std::size_t written = 0; written < 200ULL * 1024 * 1024; written += day.size()) {
      std::fwrite(day.data(), 1, day.size(), file);
    }
    std::fclose(file);
  }
  Measure("work-search log, 200 MiB of rows dated today", [&] { AppendOne(log); });
  fs::remove(log);

  const calendar::ScheduleNumbers schedule = calendar::ComputeSchedule("12-05-2026");
  for (const auto& [name, byte] : {std::pair{"loader, 64 MiB of blank lines", '\n'},
                                   std::pair{"loader, 64 MiB of commas", ','}}) {
    Measure(name, [&, byte = byte] {
      const std::string csv = "company\n" + std::string(64ULL * 1024 * 1024, byte);
      const loader::ImportPlan plan = loader::PlanImport(csv, schedule, {}, 32767);
      std::printf("    %s\n", plan.problem.empty() ? "planned" : plan.problem.c_str());
    });
  }
  // Rows that are all refused: 64 MiB of rows of 1,000 one-letter fields,
  // and a million short rows of a code that is none.
  const auto refusedRows = [&](const std::string& row, std::size_t rows) {
    std::string csv = "company,code\n";
    csv.reserve(csv.size() + row.size() * rows);
    for (std::size_t k = 0; k < rows; ++k) csv += row;
    const loader::ImportPlan plan = loader::PlanImport(csv, schedule, {}, 32767);
    std::printf("    %zu rows refused, refused rows file %.1f MiB\n", plan.refusedCount,
                static_cast<double>(loader::RefusedRowsText(plan).size()) / (1024.0 * 1024.0));
  };
  Measure("loader, 64 MiB of refused rows of 1,000 fields", [&] {
    std::string row = "a";
    for (int field = 1; field < 1000; ++field) row += ",x";
    row += "\n";
    refusedRows(row, 64ULL * 1024 * 1024 / row.size());
  });
  Measure("loader, 999,999 refused rows \"a,Q\"", [&] { refusedRows("a,Q\n", 999999); });

  const std::string prefix = dir.string() + "/";
  const std::string index = records::IndexFileName(prefix, records::IndexKind::LocalIndex, 3);
  WriteFile(index, std::string("\x07\x00", 2));
  fs::resize_file(index, 8ULL * 1024 * 1024 * 1024);
  Measure("set-up check, sparse index file of 8 GiB", [&] {
    const std::string refused = records::UnusableDataFile(prefix);
    std::printf("    %s\n", refused.empty() ? "accepted" : "refused");
  });

  records::EmployerRecord local;
  local.code = 'L';
  local.week = 3;
  fs::resize_file(index, 4ULL * 1024 * 1024 * 1024);
  const auto file = [&](int16_t n) {
    platform::FileTable files;
    const records::EmployerStore store(files, prefix);
    const std::string refused = records::FileInOwnIndex(store, n, local);
    std::printf("    %s\n", refused.empty() ? "filed" : "refused");
  };
  Measure("filing record 7 in a sparse index of 4 GiB naming it first", [&] { file(7); });
  Measure("filing record 9 in a sparse index of 4 GiB not naming it", [&] { file(9); });
  fs::resize_file(index, records::LargestIndexFile);
  Measure("filing record 9 in a sparse index of 64 MiB (the largest taken) not naming it",
          [&] { file(9); });
  std::printf("    the file is now %llu bytes\n",
              static_cast<unsigned long long>(fs::file_size(index)));

  fs::remove_all(dir);
  return 0;
}
