// SPDX-License-Identifier: MIT
// Benchmark of the work-search report on a year of a big log: a
// "worklog.csv" of 330,000 rows as the weekly run writes them (6,300
// employers a week, one run a week), beside an "employer.dat" of 32,000
// employers filed in their index files, in a temporary data directory.
// Each case is the whole command, in this process, on a fixed day
// (2026-12-31): the settings read, the log read and judged by the repeat
// rule, the 13 weeks ahead read from the index files and records, the
// report written to a file:
//   one week (the last complete claim week) as text, as CSV and as PDF;
//   the whole year as text, as CSV and as PDF (13,654 pages);
//   the whole year as CSV with the rule at_most 2 in 4 and a minimum.
// Prints min and median of the runs in milliseconds, the report's size (and
// a PDF's pages) and the peak memory of the process. Asserts nothing.
// Usage: work_report [RUNS [CASE]]: CASE, a part of the cases' names
// ("year, PDF"), runs only those.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/ReportCommand.h"
#include "app/WorkLog.h"
#include "bench/Stopwatch.h"
#include "calendar/DayNumbers.h"
#include "platform/Clock.h"
#include "records/EmployerRecord.h"

namespace {

namespace fs = std::filesystem;
using bench::Clock;
using bench::MillisecondsSince;

constexpr int Rows = 330000;
constexpr int PerWeek = 6300;
constexpr int Employers = 32000;

class FixedClock : public platform::Clock {
 public:
  platform::CalendarDate Today() override { return {12, 31, 2026}; }
  long long MonotonicMilliseconds() override { return 0; }
};

std::string Padded(const std::string& text, std::size_t width) {
  return records::FitField(text, width);
}

records::EmployerRecord Employer(int n) {
  records::EmployerRecord record;
  record.code = n % 4 == 0 ? 'D' : 'L';
  record.week = static_cast<int16_t>(record.code == 'D' ? n % 13 + 1 : n % 5 + 1);
  record.personnel = Padded("Person " + std::to_string(n), records::AddressWidth);
  record.company = Padded("Company " + std::to_string(n % 9000) + " Ltd", records::AddressWidth);
  record.location = Padded("", records::AddressWidth);
  record.address = Padded(std::to_string(n) + " Main Street", records::AddressWidth);
  record.cityStateZip = Padded("Springfield, IL 62701", records::AddressWidth);
  record.history = Padded("", records::HistoryWidth);
  record.note = Padded("", records::NoteWidth);
  return record;
}

void WriteData(const fs::path& dir) {
  std::vector<std::vector<int16_t>> local(6), distant(14);
  std::string stored;
  for (int n = 1; n <= Employers; ++n) {
    const records::EmployerRecord record = Employer(n);
    const records::RecordBytes bytes = records::EncodeEmployer(record);
    stored.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    (record.code == 'D' ? distant : local)[static_cast<std::size_t>(record.week)].push_back(
        static_cast<int16_t>(n));
  }
  std::ofstream(dir / "employer.dat", std::ios::binary) << stored;
  auto writeIndex = [&dir](const std::string& name, const std::vector<int16_t>& entries) {
    std::string bytes;
    for (int16_t entry : entries) {
      bytes += static_cast<char>(entry & 0xFF);
      bytes += static_cast<char>((entry >> 8) & 0xFF);
    }
    std::ofstream(dir / name, std::ios::binary) << bytes;
  };
  for (int w = 1; w <= 5; ++w)
    writeIndex("local. " + std::to_string(w), local[static_cast<std::size_t>(w)]);
  for (int w = 1; w <= 13; ++w)
    writeIndex("distant. " + std::to_string(w), distant[static_cast<std::size_t>(w)]);

  // One run a week, on Thursdays back from 2026-12-24, 6,300 employers each
  // (the oldest run has the rows left over).
  std::string log = app::WorkLogHeader();
  const int32_t lastRun = calendar::DayNumber({12, 24, 2026});
  const int weeks = (Rows + PerWeek - 1) / PerWeek;
  int written = 0;
  for (int week = weeks - 1; week >= 0; --week) {
    const std::string date = platform::IsoDate(calendar::DateOfDay(lastRun - 7 * week));
    const int thisWeek = week == weeks - 1 ? Rows - (weeks - 1) * PerWeek : PerWeek;
    for (int k = 0; k < thisWeek; ++k, ++written) {
      app::Application application;
      application.number = static_cast<int16_t>((week * PerWeek + k) % Employers + 1);
      application.record = Employer(application.number);
      log += app::WorkLogRow(date, application);
    }
  }
  std::ofstream(dir / "worklog.csv", std::ios::binary) << log;
}

// The pages of a PDF the report wrote: its page objects counted.
int PdfPageCount(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int pages = 0;
  const std::string page = "/Type /Page";
  for (std::size_t at = bytes.find(page); at != std::string::npos; at = bytes.find(page, at + 1)) {
    if (bytes.compare(at + page.size(), 1, "s") != 0) ++pages;
  }
  return pages;
}

long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const std::string only = argc > 2 ? argv[2] : "";
  const fs::path dir =
      fs::temp_directory_path() / ("work_report_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string prefix = dir.string() + "/";
  WriteData(dir);
  std::printf("log: %d rows, %.1f MB; %d employers\n", Rows,
              static_cast<double>(fs::file_size(dir / "worklog.csv")) / 1e6, Employers);

  struct Case {
    const char* name;
    std::string file;
    std::vector<std::string> dates;
    const char* settings;
  } cases[] = {
      {"one week, text", "week.txt", {}, ""},
      {"one week, CSV", "week.csv", {}, ""},
      {"one week, PDF", "week.pdf", {}, ""},
      {"the year, text", "year.txt", {"--from", "2026-01-01", "--to", "2026-12-31"}, ""},
      {"the year, CSV", "year.csv", {"--from", "2026-01-01", "--to", "2026-12-31"}, ""},
      {"the year, PDF", "year.pdf", {"--from", "2026-01-01", "--to", "2026-12-31"}, ""},
      {"the year, CSV, at_most 2 in 4",
       "rule.csv",
       {"--from", "2026-01-01", "--to", "2026-12-31"},
       "repeat_rule = at_most 2 in 4\nweek_minimum = 20\n"},
  };
  FixedClock clock;
  for (const Case& c : cases) {
    if (std::string(c.name).find(only) == std::string::npos) continue;
    std::ofstream(dir / "marrowick.conf") << c.settings;
    std::vector<std::string> arguments = {"--report", (dir / c.file).string()};
    arguments.insert(arguments.end(), c.dates.begin(), c.dates.end());
    arguments.push_back(prefix);
    std::vector<double> times;
    int status = 0;
    for (int run = 0; run < runs; ++run) {
      const Clock::time_point start = Clock::now();
      status = app::RunReportCommand(arguments, clock);
      times.push_back(MillisecondsSince(start));
    }
    std::sort(times.begin(), times.end());
    const std::string pages = fs::path(c.file).extension() == ".pdf"
                                  ? ", " + std::to_string(PdfPageCount(dir / c.file)) + " pages"
                                  : "";
    std::printf("%-32s min %8.1f ms  median %8.1f ms  (%d runs, status %d, %.1f MB written%s)\n",
                c.name, times.front(), times[times.size() / 2], runs, status,
                static_cast<double>(fs::file_size(dir / c.file)) / 1e6, pages.c_str());
  }
  std::printf("peak memory: %.1f MB\n", static_cast<double>(PeakKilobytes()) / 1024.0);
  fs::remove_all(dir);
  return 0;
}
