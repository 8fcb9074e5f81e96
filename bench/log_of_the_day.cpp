// SPDX-License-Identifier: MIT
// Benchmark of the weekly run's reading of the work-search log for the rows
// of today (app::ReadWorkLogOfDay, which the run and the start do on every
// log up to its last 64 MiB): logs of 1,000 to 400,000 rows of earlier
// days, their city cells quoted (a comma in "Springfield, IL") and with no
// quote in any row. The reading is to take time in proportion to the log's
// length whatever its cells hold. Prints min and median milliseconds and the
// nanoseconds per row. Usage: log_of_the_day [repeats] (15 by default)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/WorkLog.h"

namespace {

// A log of `rows` rows, dated over the five days before today.
std::string EarlierLog(int rows, bool quotes) {
  std::string log = app::WorkLogHeader();
  for (int i = 0; i < rows; ++i) {
    log += "2026-12-0" + std::to_string(1 + i % 5) + "," + std::to_string(1 + i % 30000) +
           ",Employer Number " + std::to_string(i) + " Inc.,Personnel Department,Suite 4," +
           "100 Main Street," + (quotes ? "\"Springfield, IL 62710\"" : "Springfield IL 62710") +
           ",L,3,mailed application,entered for the benchmark,,,,\r\n";
  }
  return log;
}

}  // namespace

int main(int argc, char** argv) {
  const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  std::printf("the rows of today read from a log of earlier days, %d runs each\n", repeats);
  for (bool quotes : {true, false}) {
    for (int rows : {1000, 10000, 100000, 400000}) {
      const std::string log = EarlierLog(rows, quotes);
      std::vector<double> ms;
      bool readable = true;
      for (int i = 0; i < repeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const app::WorkLogOfDay day = app::ReadWorkLogOfDay(log, "2026-12-06");
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        readable = readable && day.readable && day.keys.empty();
      }
      std::sort(ms.begin(), ms.end());
      std::printf("  %6d rows, %5.1f MB, %-16s min %8.2f ms  median %8.2f ms  %6.0f ns a row%s\n",
                  rows, static_cast<double>(log.size()) / 1e6,
                  quotes ? "quoted cities" : "no quote at all", ms.front(), ms[ms.size() / 2],
                  ms[ms.size() / 2] * 1e6 / rows, readable ? "" : "  (NOT READ AS EXPECTED)");
    }
  }
  return 0;
}
