// SPDX-License-Identifier: MIT
// Benchmark of finding an employer by name on the largest file: 32,767
// records (1 in 50 deleted) in a temporary data directory. Measures, in this
// process:
//   1. reading the records once into the searchable list (what opening the
//      find screen costs);
//   2. one search over the whole list for texts that match many, few or no
//      employers, and the empty text;
//   3. the find screen itself: opening it (the records read, the screen
//      drawn), and each typed character searched and the screen model
//      drawn, through a terminal that only takes the frames.
// Prints min and median of several runs in milliseconds (for the keys also
// the slowest; a blank typed after the text changes nothing and is not
// searched again). Asserts nothing.
// Usage: find_search
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/FindScreen.h"
#include "bench/Stopwatch.h"
#include "console/Console.h"
#include "console/Keys.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Terminal.h"
#include "records/EmployerFile.h"
#include "records/EmployerRecord.h"
#include "records/EmployerSearch.h"

namespace {

using bench::Clock;
using bench::MillisecondsSince;

constexpr int RecordTotal = 32767;
constexpr int Runs = 15;

using bench::Figures;
using bench::Summary;

// Plays scripted keys and takes every frame without showing it.
class QuietTerminal : public platform::Terminal {
 public:
  void Present(const platform::Frame&) override { ++presents; }
  // Notes when the screen first waits, and how long each key took until the
  // screen waited again.
  platform::KeyValue ReadKey() override {
    const Clock::time_point now = Clock::now();
    if (next == 0) {
      opened = now;
    } else {
      perKey.push_back(std::chrono::duration<double, std::milli>(now - handed).count());
    }
    if (next >= keys.size()) return platform::NoMoreKeys;
    handed = Clock::now();
    return keys[next++];
  }
  void Bell() override {}
  void Tone(int, int) override {}
  void Close(const platform::Frame&) override {}
  std::vector<platform::KeyValue> keys;
  std::size_t next = 0;
  long presents = 0;
  Clock::time_point opened;
  Clock::time_point handed;
  std::vector<double> perKey;
};

class SteadyClock : public platform::Clock {
 public:
  platform::CalendarDate Today() override { return {6, 15, 1987}; }
  long long MonotonicMilliseconds() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
};

const char* const Firms[] = {"Acme",     "Northwind", "Globex", "Initech", "Umbrella", "Hooli",
                             "Vandelay", "Stark",     "Wayne",  "Soylent", "Tyrell",   "Cyberdyne"};
const char* const Kinds[] = {"Corp", "Tools", "Foods", "Logistics", "Labs", "Industries"};
const char* const Cities[] = {"Dayton OH 45402", "Akron OH 44301", "Toledo OH 43604",
                              "Erie PA 16501",   "Gary IN 46402",  "Flint MI 48502"};

std::string Employers() {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(RecordTotal) * records::RecordLength);
  for (int n = 1; n <= RecordTotal; ++n) {
    records::EmployerRecord r;
    r.code = n % 50 == 0 ? records::DeletedMark : "LDCA"[n % 4];
    r.week = static_cast<int16_t>(n % 13 + 1);
    auto fit = [](const std::string& text) {
      return records::FitField(text, records::AddressWidth);
    };
    r.personnel = fit("Personnel Dept " + std::to_string(n));
    r.company =
        fit(std::string(Firms[n % 12]) + " " + Kinds[(n / 12) % 6] + " " + std::to_string(n));
    r.location = fit("Building " + std::to_string(n % 97));
    r.address = fit(std::to_string(n) + " Main Street");
    r.cityStateZip = fit(Cities[n % 6]);
    records::RecordBytes encoded = records::EncodeEmployer(r);
    bytes.append(encoded.begin(), encoded.end());
  }
  return bytes;
}

}  // namespace

int main() {
  char pattern[] = "/tmp/ferlint-find-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const std::filesystem::path dir(pattern);
  std::ofstream(dir / "employer.dat", std::ios::binary) << Employers();
  std::ofstream(dir / "deleted.rec", std::ios::binary) << " 0 \r\n";

  platform::FileTable files;
  records::EmployerStore store(files, dir.string() + "/");
  records::LoadDeletedList(store);
  records::OpenEmployerFile(store);

  std::vector<double> reads;
  std::vector<records::SearchEntry> entries;
  for (int run = 0; run < Runs; ++run) {
    const Clock::time_point start = Clock::now();
    entries = records::ReadSearchList(store);
    reads.push_back(MillisecondsSince(start));
  }
  std::printf("find over %d records (%zu listed)\n", static_cast<int>(store.recordCount),
              entries.size());
  const Figures read = Summary(reads);
  std::printf("  %-34s min %7.2f ms  median %7.2f ms\n", "read the list once", read.min,
              read.median);

  for (const char* typed : {"", "a", "acme", "acme tools 1", "ohio", "zebra"}) {
    std::vector<double> times;
    std::size_t found = 0;
    for (int run = 0; run < Runs; ++run) {
      const Clock::time_point start = Clock::now();
      found = records::SearchEntries(entries, typed).size();
      times.push_back(MillisecondsSince(start));
    }
    const Figures f = Summary(times);
    const std::string label =
        "search \"" + std::string(typed) + "\" (" + std::to_string(found) + ")";
    std::printf("  %-34s min %7.2f ms  median %7.2f ms\n", label.c_str(), f.min, f.median);
  }

  // The screen: opened, "acme tools 1" typed and Esc. The time of one key
  // is from the key handed to the screen to the screen's next wait: the
  // search and the drawing of the screen model.
  QuietTerminal terminal;
  SteadyClock clock;
  console::Console console(terminal, clock);
  const std::string typed = "acme tools 1";
  std::vector<double> opening;
  for (int run = 0; run < Runs; ++run) {
    terminal.keys.assign(typed.begin(), typed.end());
    terminal.keys.push_back(console::KeyEsc);
    terminal.next = 0;
    terminal.opened = Clock::time_point{};
    const Clock::time_point start = Clock::now();
    app::FindEmployer(console, store);
    opening.push_back(std::chrono::duration<double, std::milli>(terminal.opened - start).count());
  }
  const Figures open = Summary(opening);
  const Figures key = Summary(terminal.perKey);
  std::printf("  %-34s min %7.2f ms  median %7.2f ms\n", "find screen opened", open.min,
              open.median);
  std::printf("  %-34s min %7.2f ms  median %7.2f ms  max %7.2f ms\n", "find screen, one key typed",
              key.min, key.median, key.max);

  records::CloseEmployerFile(store);
  std::filesystem::remove_all(dir);
  return 0;
}
