// SPDX-License-Identifier: MIT
// Starting the real program on a fixed date and reading its files back
// (see RealProgram.h).
#include "tests/support/RealProgram.h"

#include <semaphore.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "records/IndexFiles.h"
#include "tests/support/TempDir.h"
#include "tests/support/Tmux.h"

namespace testing_support {

namespace fs = std::filesystem;

Date AddDays(Date date, int days) {
  using namespace std::chrono;
  sys_days day = sys_days(year_month_day(year(date.year), month(static_cast<unsigned>(date.month)),
                                         std::chrono::day(static_cast<unsigned>(date.day)))) +
                 std::chrono::days(days);
  year_month_day moved(day);
  return {static_cast<int>(moved.year()), static_cast<int>(static_cast<unsigned>(moved.month())),
          static_cast<int>(static_cast<unsigned>(moved.day()))};
}

std::string DateText(Date date) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", date.month, date.day, date.year);
  return text;
}

std::string IsoText(Date date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

calendar::ScheduleNumbers ScheduleOn(Date date) {
  return calendar::ComputeSchedule(DateText(date));
}

std::string ProgramPath() { return std::string(FERLINT_BINARY_DIR) + "/ferlint"; }

std::string FakeTimeLibrary() {
  static const char* const Candidates[] = {
      "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1",
      "/usr/lib/aarch64-linux-gnu/faketime/libfaketime.so.1",
      "/usr/lib/i386-linux-gnu/faketime/libfaketime.so.1",
      "/usr/lib64/faketime/libfaketime.so.1",
      "/usr/lib/faketime/libfaketime.so.1",
      "/usr/local/lib/faketime/libfaketime.so.1",
  };
  for (const char* candidate : Candidates) {
    if (fs::exists(candidate)) return candidate;
  }
  return "";
}

bool FixedDateAvailable() { return fs::exists(ProgramPath()) && !FakeTimeLibrary().empty(); }

// libfaketime keeps the clock of each process it runs in shared memory named
// after the process id (faketime_shm_<pid> and sem.faketime_sem_<pid> in
// /dev/shm) and removes it only when the process exits normally: a program
// that was killed or ended by a signal leaves it, and a later process given
// the same id finds it and says so on its standard error. Removes what
// processes that are gone left, once in each test process, before the first
// program is started on the fake clock.
static void ForgetGoneFakeClocks() {
  static std::once_flag once;
  std::call_once(once, [] {
    const std::string prefix = "faketime_shm_";
    std::error_code failed;
    for (const fs::directory_entry& entry : fs::directory_iterator("/dev/shm", failed)) {
      const std::string name = entry.path().filename().string();
      if (!name.starts_with(prefix) || name.size() == prefix.size() ||
          name.find_first_not_of("0123456789", prefix.size()) != std::string::npos) {
        continue;
      }
      const std::string id = name.substr(prefix.size());
      if (::kill(static_cast<pid_t>(std::stol(id)), 0) == 0 || errno != ESRCH) continue;
      ::shm_unlink(("/faketime_shm_" + id).c_str());
      ::sem_unlink(("/faketime_sem_" + id).c_str());
    }
  });
}

std::vector<std::string> FixedDateEnvironment(Date date) {
  ForgetGoneFakeClocks();
  std::string asan = "verify_asan_link_order=0";
  if (const char* old = std::getenv("ASAN_OPTIONS"); old != nullptr && *old != '\0') {
    asan = std::string(old) + ":" + asan;
  }
  return {
      "LC_ALL=C.UTF-8",
      "LD_PRELOAD=" + FakeTimeLibrary(),
      // "@": the clock starts at that moment and runs on.
      "FAKETIME=@" + IsoText(date) + " 12:00:00",
      "FAKETIME_DONT_FAKE_MONOTONIC=1",
      "ASAN_OPTIONS=" + asan,
  };
}

std::string ShellCommand(const Launch& launch) {
  std::string inner;
  if (!launch.pidFile.empty()) inner += "echo $$ > " + ShellQuote(launch.pidFile) + "; ";
  inner += "exec env";
  for (const std::string& setting : FixedDateEnvironment(launch.date))
    inner += " " + ShellQuote(setting);
  for (const std::string& setting : launch.environment) inner += " " + ShellQuote(setting);
  inner += " " + ShellQuote(launch.program.empty() ? ProgramPath() : launch.program);
  for (const std::string& argument : launch.arguments) inner += " " + ShellQuote(argument);
  std::string command = "sh -c " + ShellQuote(inner) + "; st=$?";
  if (!launch.sttyFile.empty()) command += "; stty -a > " + ShellQuote(launch.sttyFile) + " 2>&1";
  return command + "; (exit $st)";
}

std::optional<pid_t> ReadPid(const std::string& pidFile) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::ifstream in(pidFile);
    long pid = 0;
    if (in >> pid && pid > 0) return static_cast<pid_t>(pid);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::nullopt;
}

bool ProcessEnded(pid_t pid) {
  if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::size_t close = text.rfind(')');
  if (close == std::string::npos || close + 2 >= text.size()) return true;
  return text[close + 2] == 'Z' || text[close + 2] == 'X';
}

bool WaitProcessEnd(pid_t pid, int milliseconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < end) {
    if (ProcessEnded(pid)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return ProcessEnded(pid);
}

bool TerminalInLineMode(const std::string& sttyOutput) {
  std::istringstream words(sttyOutput);
  bool echo = false;
  bool canonical = false;
  std::string word;
  while (words >> word) {
    if (word == "echo") echo = true;
    if (word == "icanon") canonical = true;
    if (word == "-echo" || word == "-icanon") return false;
  }
  return echo && canonical;
}

std::vector<records::EmployerRecord> ReadEmployers(const fs::path& file) {
  std::vector<uint8_t> bytes = ReadBytes(file);
  std::vector<records::EmployerRecord> out;
  for (std::size_t at = 0; at + records::RecordLength <= bytes.size();
       at += records::RecordLength) {
    out.push_back(records::DecodeEmployer(
        std::span<const uint8_t, records::RecordLength>(bytes.data() + at, records::RecordLength)));
  }
  return out;
}

void WriteEmployers(const fs::path& file, const std::vector<records::EmployerRecord>& list) {
  std::vector<uint8_t> bytes;
  for (const records::EmployerRecord& record : list) {
    records::RecordBytes encoded = records::EncodeEmployer(record);
    bytes.insert(bytes.end(), encoded.begin(), encoded.end());
  }
  WriteBytes(file, bytes);
}

std::vector<int16_t> ReadIndex(const fs::path& file) {
  std::vector<uint8_t> bytes = ReadBytes(file);
  std::vector<int16_t> entries;
  for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
    entries.push_back(
        static_cast<int16_t>(static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8))));
  }
  return entries;
}

std::vector<uint8_t> IndexBytes(const std::vector<int16_t>& entries) {
  std::vector<uint8_t> bytes;
  for (int16_t entry : entries) {
    auto value = static_cast<uint16_t>(entry);
    bytes.push_back(static_cast<uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
  }
  return bytes;
}

void WriteIndex(const fs::path& file, const std::vector<int16_t>& entries) {
  WriteBytes(file, IndexBytes(entries));
}

namespace {

std::string Number(long long value) {
  return (value < 0 ? "-" : " ") + std::to_string(value < 0 ? -value : value) + " ";
}

std::string Trimmed(const std::string& field) {
  std::size_t end = field.size();
  while (end > 0 && field[end - 1] == ' ') --end;
  return field.substr(0, end);
}

}  // namespace

std::string DeletedRecText(const std::vector<int16_t>& entries) {
  std::string text = Number(static_cast<long long>(entries.size())) + "\r\n";
  for (int16_t entry : entries) text += Number(entry) + "\r\n";
  return text;
}

std::string ExpectedMergeLine(const records::EmployerRecord& record) {
  return Trimmed(record.personnel) + "\\" + Trimmed(record.company) + "\\" +
         Trimmed(record.location) + "\\" + Trimmed(record.address) + "\\" +
         Trimmed(record.cityStateZip) + "\\" + Trimmed(record.note) + "\r\n";
}

records::EmployerRecord AppliedOn(records::EmployerRecord record, Date date) {
  char slot[16];
  std::snprintf(slot, sizeof slot, "%02d%02d%02d", date.day % 100, date.month % 100,
                date.year % 100);
  record.history = std::string(slot, 6) + record.history.substr(0, 54);
  return record;
}

std::string ExpectedLogHeader() {
  return "\xEF\xBB\xBF"
         "date,record,company,personnel,location,address,city,code,week,method,note,email,phone,"
         "web,position\r\n";
}

std::string ExpectedLogRow(Date date, int n, const records::EmployerRecord& record) {
  auto cell = [](const std::string& field) {
    std::string text = Trimmed(field);
    return text.find(',') == std::string::npos ? text : "\"" + text + "\"";
  };
  const bool scheduled = record.code == 'L' || record.code == 'D';
  return IsoText(date) + "," + std::to_string(n) + "," + cell(record.company) + "," +
         cell(record.personnel) + "," + cell(record.location) + "," + cell(record.address) + "," +
         cell(record.cityStateZip) + "," + std::string(1, record.code) + "," +
         (scheduled ? std::to_string(record.week) : "") + ",mailed application," +
         cell(record.note) + ",,,,\r\n";
}

std::string ExpectedLabel(const records::EmployerRecord& record, bool epson) {
  std::string label;
  int lines = 0;
  for (const std::string* field : {&record.personnel, &record.company, &record.location,
                                   &record.address, &record.cityStateZip}) {
    std::string text = Trimmed(*field);
    if (text.empty()) continue;
    // Nearest whole number, a half to the even neighbour.
    double n = std::nearbyint(21.0 - static_cast<double>(text.size()) / 2.0);
    std::string blanks(n >= 1.0 ? static_cast<std::size_t>(n) - 1 : 0, ' ');
    if (field == &record.company) label += blanks + *field + "\r";
    label += blanks + *field + "\r\n";
    ++lines;
  }
  if (epson) return label + "\f";
  for (; lines < 7; ++lines) label += "\r\n";
  return label;
}

std::string ExpectedEpsonSetup() {
  return std::string(
      "\x1b"
      "C"
      "\x06"
      "\x1b"
      "A"
      "\x0a"
      "\x1b"
      "M"
      "\x1b"
      "x"
      "\x01",
      11);
}

std::map<std::string, std::vector<uint8_t>> DirectorySnapshot(const fs::path& directory) {
  std::map<std::string, std::vector<uint8_t>> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(directory, error)) {
    if (entry.is_regular_file()) files[entry.path().filename().string()] = ReadBytes(entry.path());
  }
  return files;
}

std::string SnapshotDifferences(const std::map<std::string, std::vector<uint8_t>>& before,
                                const std::map<std::string, std::vector<uint8_t>>& after) {
  std::string text;
  for (const auto& [name, bytes] : before) {
    auto found = after.find(name);
    if (found == after.end()) {
      text += name + ": removed; ";
    } else if (found->second != bytes) {
      const std::vector<uint8_t>& now = found->second;
      std::size_t at = 0;
      while (at < bytes.size() && at < now.size() && bytes[at] == now[at]) ++at;
      text += name + ": " + std::to_string(bytes.size()) + " bytes, now " +
              std::to_string(now.size()) + ", first difference at byte " + std::to_string(at) +
              "; ";
    }
  }
  for (const auto& [name, bytes] : after) {
    if (!before.contains(name))
      text += name + ": added (" + std::to_string(bytes.size()) + " bytes); ";
  }
  return text;
}

std::string LocalIndexName(int week) { return "local. " + std::to_string(week); }
std::string DistantIndexName(int week) { return "distant. " + std::to_string(week); }

std::vector<std::string> UnscheduledRecords(const std::filesystem::path& directory) {
  std::vector<std::string> unscheduled;
  const std::vector<records::EmployerRecord> employers = ReadEmployers(directory / "employer.dat");
  for (std::size_t k = 0; k < employers.size(); ++k) {
    const std::optional<records::IndexPlace> place = records::IndexPlaceOf(employers[k]);
    if (!place) continue;
    const std::string name = records::IndexFileName("", place->kind, place->week);
    const std::vector<int16_t> entries = ReadIndex(directory / name);
    const auto n = static_cast<int16_t>(k + 1);
    if (std::find(entries.begin(), entries.end(), n) == entries.end()) {
      unscheduled.push_back("record " + std::to_string(n) + " (" + name + ")");
    }
  }
  return unscheduled;
}

}  // namespace testing_support
