// SPDX-License-Identifier: MIT
// Benchmark of the data files' set-up on the largest database, and of the
// damaged files it must get through in bounded time.
//
// Builds a temporary data directory of 32,767 employer records (1 in 100
// deleted and on the deleted list, the live ones spread over every local,
// distant, agency and contractor file) in which all 20 index files are
// full: each holds all 32,767 record numbers, so that each record is named
// by its own file and by the 19 others as a reused slot or a changed week
// leaves it. Then measures, over 25 runs each (min and median):
//   1. set-up as ferlint and the loader make it: the deleted list loaded,
//      "employer.dat" opened, RepairAtSetUp (every record and every index
//      file read), the files closed;
//   2. the same with no index file at all, the one-time cost of filing
//      every live record (the files are removed again after each run);
//   3. set-up of a second database of 32,767 records of which 30,000 are
//      deleted and listed in "deleted.rec" (the live ones each in the index
//      file of its code and week), with the same repair checks;
//   4. loading "deleted.rec" alone with 3,000, 10,000 and 30,000 entries,
//      and the time per entry of each (the same each: linear time);
//   5. loading a damaged "deleted.rec" of 2,000,000 entries;
//   6. streaming a sparse index file of 1 GiB (what the extraction run
//      reads), with the growth of the process's resident memory.
// Prints the figures; nothing is asserted. Usage: set_up
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "records/EmployerFile.h"
#include "records/EmployerRecord.h"
#include "records/IndexFiles.h"
#include "records/SetUpRepair.h"
#include "text/NumberText.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr int RecordTotal = 32767;
constexpr int Runs = 25;

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Entry(int n) {
  return std::string{static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF)};
}

// Writes the database; returns the names of its index files.
std::vector<std::string> BuildDatabase(const fs::path& dir) {
  const std::vector<records::IndexPlace> places = records::AllIndexPlaces();
  std::string employers;
  std::vector<int16_t> deleted;
  for (int n = 1; n <= RecordTotal; ++n) {
    records::EmployerRecord record;
    const records::IndexPlace place = places[static_cast<std::size_t>(n) % places.size()];
    record.code = place.kind == records::IndexKind::LocalIndex     ? 'L'
                  : place.kind == records::IndexKind::DistantIndex ? 'D'
                  : place.kind == records::IndexKind::AgencyIndex  ? 'A'
                                                                   : 'C';
    record.week = static_cast<int16_t>(place.week);
    record.personnel = records::FitField("Personnel " + std::to_string(n), records::AddressWidth);
    record.company = records::FitField("Company " + std::to_string(n), records::AddressWidth);
    if (n % 100 == 0) {
      record.code = records::DeletedMark;
      record.week = 0;
      deleted.push_back(static_cast<int16_t>(n));
    }
    const records::RecordBytes bytes = records::EncodeEmployer(record);
    employers.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  WriteFile(dir / "employer.dat", employers);
  WriteFile(dir / "deleted.rec", records::DeletedListText(deleted));
  std::string full;
  for (int n = 1; n <= RecordTotal; ++n) full += Entry(n);
  std::vector<std::string> names;
  for (const records::IndexPlace& place : places) {
    names.push_back(records::IndexFileName("", place.kind, place.week));
    WriteFile(dir / names.back(), full);
  }
  return names;
}

// A database of RecordTotal records of which the first `deletedTotal`
// numbers not divisible by 12 are deleted and listed in "deleted.rec"; each
// live record is a local one filed in "local. <week>".
void BuildMostlyDeleted(const fs::path& dir, int deletedTotal) {
  std::string employers;
  std::vector<int16_t> deleted;
  std::string local[5];
  for (int n = 1; n <= RecordTotal; ++n) {
    records::EmployerRecord record;
    record.code = 'L';
    record.week = static_cast<int16_t>(1 + n % 5);
    record.personnel = records::FitField("Personnel " + std::to_string(n), records::AddressWidth);
    record.company = records::FitField("Company " + std::to_string(n), records::AddressWidth);
    if (n % 12 != 0 && static_cast<int>(deleted.size()) < deletedTotal) {
      record.code = records::DeletedMark;
      record.week = 0;
      deleted.push_back(static_cast<int16_t>(n));
    } else {
      local[n % 5] += Entry(n);
    }
    const records::RecordBytes bytes = records::EncodeEmployer(record);
    employers.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  WriteFile(dir / "employer.dat", employers);
  WriteFile(dir / "deleted.rec", records::DeletedListText(deleted));
  for (int w = 1; w <= 5; ++w) {
    WriteFile(dir / records::IndexFileName("", records::IndexKind::LocalIndex, w), local[w % 5]);
  }
}

// Loads the "deleted.rec" of `dir`; returns how many numbers it kept.
std::size_t LoadedListLength(const fs::path& dir) {
  platform::FileTable files(
      [](platform::ErrorCode) { return platform::ErrorAction::ContinueNext; });
  records::EmployerStore store(files, dir.string() + "/");
  records::LoadDeletedList(store);
  return store.deletedList.size();
}

double Milliseconds(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Figures {
  double min = 0;
  double median = 0;
};

Figures Measure(const std::function<void()>& prepare, const std::function<void()>& work) {
  std::vector<double> times;
  for (int run = 0; run < Runs; ++run) {
    prepare();
    const Clock::time_point start = Clock::now();
    work();
    times.push_back(Milliseconds(start));
  }
  std::sort(times.begin(), times.end());
  return {times.front(), times[times.size() / 2]};
}

long ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return 0;
}

}  // namespace

int main() {
  std::string pattern = (fs::temp_directory_path() / "ferlint-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const fs::path dir = pattern;
  const std::string prefix = dir.string() + "/";
  const std::vector<std::string> indexNames = BuildDatabase(dir);

  int repaired = 0;
  auto setUp = [&] {
    platform::FileTable files(
        [](platform::ErrorCode) { return platform::ErrorAction::ContinueNext; });
    records::EmployerStore store(files, prefix);
    records::LoadDeletedList(store);
    records::OpenEmployerFile(store);
    repaired = records::RepairAtSetUp(store).unindexedRecords;
    records::CloseEmployerFile(store);
  };
  const Figures full = Measure([] {}, setUp);
  const int repairedFull = repaired;
  std::printf(
      "set-up, %d records, 20 full index files:       min %7.2f ms  median %7.2f ms  (%d filed)\n",
      RecordTotal, full.min, full.median, repairedFull);

  const Figures none = Measure(
      [&] {
        for (const std::string& name : indexNames) fs::remove(dir / name);
      },
      setUp);
  std::printf(
      "set-up, %d records, no index file (all filed):  min %7.2f ms  median %7.2f ms  (%d filed)\n",
      RecordTotal, none.min, none.median, repaired);

  // 30,000 of the 32,767 records deleted and listed.
  const fs::path mostlyDeleted = dir / "mostly-deleted";
  fs::create_directory(mostlyDeleted);
  BuildMostlyDeleted(mostlyDeleted, 30000);
  std::size_t listed = 0;
  const Figures deletedSetUp =
      Measure([] {},
              [&] {
                platform::FileTable files(
                    [](platform::ErrorCode) { return platform::ErrorAction::ContinueNext; });
                records::EmployerStore store(files, mostlyDeleted.string() + "/");
                records::LoadDeletedList(store);
                records::OpenEmployerFile(store);
                const records::SetUpRepairs repairs = records::RepairAtSetUp(store);
                repaired = repairs.staleDeletedEntries + repairs.unlistedDeletedRecords +
                           repairs.unindexedRecords;
                listed = store.deletedList.size();
                records::CloseEmployerFile(store);
              });
  std::printf(
      "set-up, %d records, 30,000 deleted and listed:  min %7.2f ms  median %7.2f ms  (%zu listed, "
      "%d repaired; target 50 ms)\n",
      RecordTotal, deletedSetUp.min, deletedSetUp.median, listed, repaired);

  // "deleted.rec" alone, of growing length: the time per entry stays the same.
  for (int entries : {3000, 10000, 30000}) {
    const fs::path listOnly = dir / ("list-" + std::to_string(entries));
    fs::create_directory(listOnly);
    std::vector<int16_t> numbers;
    for (int n = 1; static_cast<int>(numbers.size()) < entries; ++n) {
      if (n % 12 != 0) numbers.push_back(static_cast<int16_t>(n));
    }
    WriteFile(listOnly / "deleted.rec", records::DeletedListText(numbers));
    const Figures load = Measure([] {}, [&] { listed = LoadedListLength(listOnly); });
    std::printf(
        "deleted.rec of %6d entries loaded:            min %7.2f ms  median %7.2f ms  (%.3f / %.3f "
        "us an entry)\n",
        entries, load.min, load.median, load.min * 1000 / static_cast<double>(listed),
        load.median * 1000 / static_cast<double>(listed));
  }

  // A damaged "deleted.rec" of 2,000,000 entries.
  std::string damaged = text::NumberText(2000000LL) + "\r\n";
  for (int k = 0; k < 2000000; ++k) damaged += text::NumberText(k % RecordTotal + 1) + "\r\n";
  const fs::path listDir = dir / "damaged";
  fs::create_directory(listDir);
  WriteFile(listDir / "deleted.rec", damaged);
  std::size_t kept = 0;
  const Figures list = Measure([] {}, [&] { kept = LoadedListLength(listDir); });
  std::printf(
      "deleted.rec of 2,000,000 entries (%zu MB):       min %7.2f ms  median %7.2f ms  (%zu "
      "kept)\n",
      damaged.size() >> 20, list.min, list.median, kept);

  // A sparse index file of 1 GiB, streamed.
  const fs::path sparse = dir / "sparse";
  WriteFile(sparse, "");
  fs::resize_file(sparse, std::uintmax_t{1} << 30);
  const long before = ResidentKilobytes();
  const Clock::time_point start = Clock::now();
  long long entries = 0;
  {
    platform::FileTable files(
        [](platform::ErrorCode) { return platform::ErrorAction::ContinueNext; });
    files.Open(1, sparse.string(), platform::OpenMode::Input);
    records::ForEachIndexEntry(files, 1, [&entries](int16_t) { ++entries; });
    files.Close(1);
  }
  const double streamed = Milliseconds(start);
  std::printf(
      "sparse index file of 1 GiB streamed:            %7.0f ms, %lld entries, resident memory "
      "+%ld KB\n",
      streamed, entries, ResidentKilobytes() - before);

  fs::remove_all(dir);
  return 0;
}
