// SPDX-License-Identifier: MIT
// The data directory the run benchmarks work on: "deleted.rec",
// "employer.dat" and every local and distant index file of a given number of
// employer records, with this week's share listed (1 record in 32 distant,
// 1 in 100 deleted but still listed), plus the small helpers the benchmarks
// share: whole-file reading and writing and a terminal that counts frames.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/Program.h"
#include "calendar/Calendar.h"
#include "platform/Clock.h"
#include "platform/Terminal.h"
#include "records/EmployerFile.h"
#include "records/EmployerRecord.h"
#include "records/IndexFiles.h"
#include "text/NumberText.h"

namespace bench {

// A terminal that counts the frames shown and plays scripted keys.
class CountingTerminal : public platform::Terminal {
 public:
  void Present(const platform::Frame&) override { ++presents; }
  platform::KeyValue ReadKey() override {
    if (next >= keys.size()) return platform::NoMoreKeys;
    return keys[next++];
  }
  void Bell() override {}
  void Tone(int, int) override {}
  void Close(const platform::Frame&) override {}

  void TypeLine(const std::string& line) {
    for (char c : line)
      keys.push_back(static_cast<platform::KeyValue>(static_cast<unsigned char>(c)));
    keys.push_back(13);
  }

  std::vector<platform::KeyValue> keys;
  std::size_t next = 0;
  long presents = 0;
};

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Database {
  std::filesystem::path dir;
  std::string employers;  // "employer.dat" as built
  calendar::ScheduleNumbers schedule;
  int recordTotal = 0;
  int listedThisWeek = 0;
  int dueThisWeek = 0;
};

inline std::string Entry(int n) {
  return std::string{static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF)};
}

// A fresh temporary data directory of `recordTotal` records.
inline Database BuildDatabase(int recordTotal) {
  Database db;
  db.recordTotal = recordTotal;
  std::string pattern = (std::filesystem::temp_directory_path() / "ferlint-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  db.dir = pattern;
  platform::SystemClock clock;
  db.schedule = calendar::ComputeSchedule(calendar::TodayText(clock));

  std::string employers;
  employers.reserve(static_cast<std::size_t>(recordTotal) * records::RecordLength);
  std::vector<std::string> local(5), distant(13);
  std::string deletedList;
  int deletedCount = 0;
  int localSeen = 0, distantSeen = 0;
  for (int n = 1; n <= recordTotal; ++n) {
    records::EmployerRecord record;
    const bool isDistant = n % 32 == 0;
    const int week = isDistant ? 1 + distantSeen++ % 13 : 1 + localSeen++ % 5;
    record.code = isDistant ? 'D' : 'L';
    record.week = static_cast<int16_t>(week);
    record.personnel = records::FitField("Personnel Department " + std::to_string(n), 42);
    record.company = records::FitField("Employer Number " + std::to_string(n) + " Inc.", 42);
    record.location = records::FitField(n % 3 == 0 ? "" : "Suite " + std::to_string(n % 400), 42);
    record.address = records::FitField(std::to_string(100 + n % 9000) + " Main Street", 42);
    record.cityStateZip =
        records::FitField("Springfield, IL 627" + std::to_string(10 + n % 90), 42);
    record.note = records::FitField("entered for the extraction benchmark", 70);
    const bool deleted = n % 100 == 0;
    if (deleted) {
      record.code = records::DeletedMark;
      record.week = 0;
      deletedList += text::NumberText(n) + "\r\n";
      ++deletedCount;
    }
    records::RecordBytes bytes = records::EncodeEmployer(record);
    employers.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    (isDistant ? distant[week - 1] : local[week - 1]) += Entry(n);
    const bool thisWeek =
        isDistant ? week == db.schedule.weekOfQuarter : week == db.schedule.cycleWeek;
    if (thisWeek) {
      ++db.listedThisWeek;
      if (!deleted) ++db.dueThisWeek;
    }
  }
  WriteFile(db.dir / "employer.dat", employers);
  db.employers = employers;
  WriteFile(db.dir / "deleted.rec", text::NumberText(deletedCount) + "\r\n" + deletedList);
  const std::string prefix = db.dir.string() + "/";
  for (int w = 1; w <= 5; ++w) {
    WriteFile(records::IndexFileName(prefix, records::IndexKind::LocalIndex, w), local[w - 1]);
  }
  for (int w = 1; w <= 13; ++w) {
    WriteFile(records::IndexFileName(prefix, records::IndexKind::DistantIndex, w), distant[w - 1]);
  }
  return db;
}

// Sets `program` up on the data directory as the start of the program does.
inline void OpenDatabase(app::Program& program, const Database& db) {
  program.store.dataPrefix = db.dir.string() + "/";
  program.schedule = db.schedule;
  records::LoadDeletedList(program.store);
  records::OpenEmployerFile(program.store);
}

}  // namespace bench
