// SPDX-License-Identifier: MIT
// Benchmark of the weekly run against two baselines measured beside it,
// each doing the run's whole job on the same data:
//   C       a plain loop that reads the index files and records with pread,
//           writes the same merge file and label stream with stdio, then
//           records what it sent as a plain program would: a pwrite of the
//           changed history bytes of each record, the rows of the
//           work-search log in one write, with the same flushes to disk
//           (merge file before its rename, its directory, a label file, the
//           log, and employer.dat once at the end);
//   script  the same core as a plain Python script (bench/extract_core.py,
//           run by python3; the script times its own core, not its start);
//   floor   the plain C program of the run's durable work kept outside the
//           repository (FLOOR_C, by default /work/shared/bench/floor.c),
//           built here with cc -O2 into the data directory and run as a
//           process of its own, with its five flushes and without them; the
//           cost of starting it (the same program run with no arguments,
//           which only refuses) is measured beside it and taken off, since
//           the run is timed inside this process.
// The run is ExtractionRun in this process with a terminal that only counts
// frames (the real clock paces them), timed up to the closing of
// employer.dat (which has nothing left to flush: the run flushes it after
// the log).
// Each case is measured several times, at 1,000 and 32,000 records, with
// the labels going to a regular file and to a pipe (a FIFO drained by a
// thread of this process); before each measurement employer.dat is put
// back as built (flushed), so that every run records every employer it
// sends, and the work-search log is either removed (each run makes a new
// log, whose folder the run flushes after it) or put back as a weekly run
// usually finds it: the rows of the four weeks before (flushed; no folder
// flush is then due). Prints min and median milliseconds of each and
// the ratios of the medians (and minima) of the run to each baseline;
// every run's merge file, labels, employer.dat and log are checked against
// the C loop's, and the run's also against floor's (merge file, labels,
// log, employer.dat; of the log, what each side added). The data directory
// is made under TMPDIR (on a tmpfs the flushes to disk cost nothing).
// Usage: run_ratios [repeats] (15 by default)
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

#include "app/ExtractionRun.h"
#include "app/Program.h"
#include "bench/BenchDatabase.h"
#include "bench/Stopwatch.h"
#include "console/Console.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "records/EmployerFile.h"
#include "text/Cp437.h"

namespace {

using bench::Clock;
using bench::Database;
using bench::MillisecondsSince;

// The label target of one case: a regular file, or a FIFO whose bytes a
// thread collects.
class LabelTarget {
 public:
  LabelTarget(const Database& db, bool pipe, const std::string& name)
      : pipe_(pipe), path_((db.dir / name).string()) {}

  const std::string& Path() const { return path_; }

  // Before the writer opens the target.
  void Begin() {
    collected_.clear();
    // (A FIFO of an earlier case is not written as a file.)
    ::unlink(path_.c_str());
    if (!pipe_) return;
    if (::mkfifo(path_.c_str(), 0600) != 0) {
      std::perror("mkfifo");
      std::exit(1);
    }
    reader_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
    // A writer of the bench's own keeps the FIFO from reading as ended
    // before the measured writer opens it and after it closes it, so that
    // the thread can wait in a plain blocking read: woken by each piece at
    // once, with no polling interval of its own in the figures.
    keeper_ = ::open(path_.c_str(), O_WRONLY);
    ::fcntl(reader_, F_SETFL, ::fcntl(reader_, F_GETFL) & ~O_NONBLOCK);
    drain_ = std::thread([this] {
      char chunk[65536];
      for (;;) {
        ssize_t got = ::read(reader_, chunk, sizeof chunk);
        if (got > 0) {
          collected_.append(chunk, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
          return;  // every writer, the keeper last, has closed it
        }
      }
    });
  }

  // After the writer closed it: what it received.
  std::string End() {
    if (!pipe_) return bench::ReadFile(path_);
    ::close(keeper_);
    drain_.join();
    ::close(reader_);
    return collected_;
  }

 private:
  bool pipe_;
  std::string path_;
  int reader_ = -1;
  int keeper_ = -1;
  std::thread drain_;
  std::string collected_;
};

// One measured case's merge file and labels, for the comparison.
struct Output {
  std::string merge;
  std::string labels;
  std::string employers;
  std::string log;
  bool operator==(const Output&) const = default;
};

// Writes `bytes` as the file `path`, flushed to disk.
void WriteFlushed(const std::filesystem::path& path, const std::string& bytes) {
  bench::WriteFile(path, bytes);
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// The work-search log a measured side starts with: none (the side makes
// it), or the rows of earlier weeks.
struct StartingLog {
  bool earlier = false;
  std::string bytes;  // the earlier rows, with the header
};

// "employer.dat" as built (flushed to disk) and the starting log, so that
// the next measured run records every employer it sends.
void ResetRecords(const Database& db, const StartingLog& log) {
  WriteFlushed(db.dir / "employer.dat", db.employers);
  if (log.earlier) {
    WriteFlushed(db.dir / "worklog.csv", log.bytes);
  } else {
    std::error_code ignored;
    std::filesystem::remove(db.dir / "worklog.csv", ignored);
  }
}

// What a measured side left in the data directory besides its merge file:
// employer.dat, and what it added to the log (the whole log when it does
// not begin with the starting log).
void ReadRecords(const Database& db, const StartingLog& start, Output& out) {
  out.employers = bench::ReadFile(db.dir / "employer.dat");
  out.log = bench::ReadFile(db.dir / "worklog.csv");
  if (start.earlier && out.log.starts_with(start.bytes)) out.log.erase(0, start.bytes.size());
}

// Today as the run records it: the history slot "ddmmyy" and the log's
// "yyyy-mm-dd".
struct Today {
  std::string slot;
  std::string iso;
};

Today TodayOfTheRun() {
  platform::SystemClock clock;
  const platform::CalendarDate date = clock.Today();
  char slot[16];
  std::snprintf(slot, sizeof slot, "%02d%02d%02d", date.day % 100, date.month % 100,
                date.year % 100);
  return {slot, platform::IsoDate(date)};
}

// The log of the four weeks before today: the rows `log` (a new log's
// header and rows of today, as the C loop wrote them) once for each of
// those weeks, dated that week's day, the earliest first.
StartingLog EarlierWeeks(const std::string& log, const Today& today) {
  using namespace std::chrono;
  const std::size_t firstRow = log.find("\r\n") + 2;
  const std::string rows = log.substr(firstRow);
  StartingLog earlier{true, log.substr(0, firstRow)};
  int y = 0, m = 0, d = 0;
  std::sscanf(today.iso.c_str(), "%d-%d-%d", &y, &m, &d);
  const sys_days day{year{y} / month{static_cast<unsigned>(m)} /
                     std::chrono::day{static_cast<unsigned>(d)}};
  for (int weeks = 4; weeks >= 1; --weeks) {
    const year_month_day then{day - days{7 * weeks}};
    char iso[16];
    std::snprintf(iso, sizeof iso, "%04d-%02u-%02u", static_cast<int>(then.year()),
                  static_cast<unsigned>(then.month()), static_cast<unsigned>(then.day()));
    std::string dated = rows;
    for (std::size_t at = 0; at < dated.size(); at = dated.find("\r\n", at) + 2) {
      dated.replace(at, today.iso.size(), iso);
      if (dated.find("\r\n", at) == std::string::npos) break;
    }
    earlier.bytes += dated;
  }
  return earlier;
}

double RunInProcess(const Database& db, const StartingLog& log, LabelTarget& labels, Output& out) {
  bench::CountingTerminal terminal;
  platform::SystemClock clock;
  console::Console console(terminal, clock);
  platform::FileTable files;
  app::Program program(console, files, {});
  bench::OpenDatabase(program, db);
  const std::string merge = (db.dir / "merge-run.txt").string();
  terminal.TypeLine(merge);
  terminal.TypeLine(labels.Path());
  terminal.TypeLine("N");
  labels.Begin();
  Clock::time_point start = Clock::now();
  app::ExtractionRun(program);
  records::CloseEmployerFile(program.store);
  const double ms = MillisecondsSince(start);
  out.labels = labels.End();
  out.merge = bench::ReadFile(merge);
  ReadRecords(db, log, out);
  return ms;
}

// Flushes a stdio stream's descriptor to disk when it is a regular file.
void SyncIfRegular(std::FILE* stream) {
  struct stat info {};
  if (::fstat(::fileno(stream), &info) == 0 && S_ISREG(info.st_mode)) ::fsync(::fileno(stream));
}

// Writes one field of a label: the blanks that centre it on column 21, the
// 42 stored characters.
void PutLabelField(std::FILE* out, const char* field) {
  int length = 42;
  while (length > 0 && field[length - 1] == ' ') --length;
  const double n = std::nearbyint(21.0 - length / 2.0);  // rounds halves to even
  for (int i = 1; i < n; ++i) std::fputc(' ', out);
  std::fwrite(field, 1, 42, out);
}

// The UTF-8 bytes of each code page 437 byte, as a plain program would
// hold them in a table of its own (filled once, before any measurement).
struct Utf8Table {
  Utf8Table() {
    for (int b = 0; b < 256; ++b)
      bytes[b] = text::Cp437ToUtf8(std::string(1, static_cast<char>(b)));
  }
  std::string bytes[256];
};
const Utf8Table& Utf8Of() {
  static const Utf8Table table;
  return table;
}

// Appends one text field as a cell of the log: UTF-8, no trailing blanks,
// an apostrophe before a leading = + - @, quoted when it holds a comma, a
// quote or a line end.
void PutLogCell(std::string& row, const char* field, int width) {
  char cell[512];
  int length = 0;
  for (int i = 0; i < width; ++i) {
    const std::string& utf8 = Utf8Of().bytes[static_cast<unsigned char>(field[i])];
    std::memcpy(cell + length, utf8.data(), utf8.size());
    length += static_cast<int>(utf8.size());
  }
  while (length > 0 && cell[length - 1] == ' ') --length;
  const bool formula = length > 0 && std::strchr("=+-@", cell[0]) != nullptr;
  bool quoted = false;
  for (int i = 0; i < length && !quoted; ++i)
    quoted = std::strchr(",\"\r\n", cell[i]) != nullptr && cell[i];
  if (quoted) row += '"';
  if (formula) row += '\'';
  for (int i = 0; i < length; ++i) {
    if (cell[i] == '"') row += '"';
    row += cell[i];
  }
  if (quoted) row += '"';
}

// What the C loop sent: the record number and the record as read.
struct Sent {
  int number;
  unsigned char bytes[records::RecordLength];
};

// Records what the C loop sent: today's slot put in front of each history
// that does not begin with it (one pwrite of the 60 history bytes), then
// the log's rows in one write (after the header in a new log), flushed to
// disk.
void RecordPlainly(const Database& db, int employers, const std::vector<Sent>& sent,
                   const Today& today) {
  constexpr int History = 213, HistoryWidth = 60, Slot = 6;
  std::string log;
  char number[32];
  for (const Sent& s : sent) {
    const unsigned char* rec = s.bytes;
    if (std::memcmp(rec + History, today.slot.data(), Slot) != 0) {
      unsigned char history[HistoryWidth];
      std::memcpy(history, today.slot.data(), Slot);
      std::memcpy(history + Slot, rec + History, HistoryWidth - Slot);
      const off_t at = static_cast<off_t>(s.number - 1) * records::RecordLength + History;
      if (::pwrite(employers, history, HistoryWidth, at) != HistoryWidth)
        std::perror("employer.dat");
    }
    const char* f = reinterpret_cast<const char*>(rec);
    log += today.iso;
    std::snprintf(number, sizeof number, ",%d,", s.number);
    log += number;
    for (int o : {45, 3, 87, 129, 171}) {
      PutLogCell(log, f + o, 42);
      log += ',';
    }
    PutLogCell(log, f, 1);
    log += ',';
    if (f[0] == 'L' || f[0] == 'D') {
      std::snprintf(number, sizeof number, "%d", static_cast<int16_t>(rec[1] | (rec[2] << 8)));
      log += number;
    }
    log += ",mailed application,";
    PutLogCell(log, f + 273, 70);
    log += ",,,,\r\n";
  }
  int fd = ::open((db.dir / "worklog.csv").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  struct stat info {};
  if (::fstat(fd, &info) == 0 && info.st_size == 0) {
    log.insert(0,
               "\xEF\xBB\xBF"
               "date,record,company,personnel,location,address,city,code,week,method,note,email,"
               "phone,web,position\r\n");
  }
  if (::write(fd, log.data(), log.size()) != static_cast<ssize_t>(log.size()))
    std::perror("worklog.csv");
  ::fsync(fd);
  ::close(fd);
}

double PlainC(const Database& db, const StartingLog& log, LabelTarget& labels, Output& out,
              const Today& today) {
  const std::string merge = (db.dir / "merge-c.txt").string();
  labels.Begin();
  std::vector<Sent> sent;
  sent.reserve(static_cast<std::size_t>(db.listedThisWeek));
  Clock::time_point start = Clock::now();
  int records = ::open((db.dir / "employer.dat").c_str(), O_RDWR);
  std::FILE* mergeFile = std::fopen((merge + ".new").c_str(), "wb");
  std::FILE* labelFile = std::fopen(labels.Path().c_str(), "wb");
  const std::string indexNames[] = {"local. " + std::to_string(db.schedule.cycleWeek),
                                    "distant. " + std::to_string(db.schedule.weekOfQuarter)};
  std::vector<unsigned char> index(65536 * 2);
  unsigned char rec[records::RecordLength];
  for (const std::string& name : indexNames) {
    int fd = ::open((db.dir / name).c_str(), O_RDONLY);
    if (fd < 0) continue;
    ssize_t got = ::pread(fd, index.data(), index.size(), 0);
    ::close(fd);
    for (ssize_t i = 0; i + 1 < got; i += 2) {
      const int n = static_cast<int16_t>(index[i] | (index[i + 1] << 8));
      std::memset(rec, 0, sizeof rec);
      if (::pread(records, rec, sizeof rec, static_cast<off_t>(n - 1) * records::RecordLength) < 0)
        continue;
      if (rec[0] == '\\') continue;
      const char* f = reinterpret_cast<const char*>(rec);
      const int offsets[] = {3, 45, 87, 129, 171};
      for (int o : offsets) {
        int length = 42;
        while (length > 0 && f[o + length - 1] == ' ') --length;
        std::fwrite(f + o, 1, static_cast<std::size_t>(length), mergeFile);
        std::fputc('\\', mergeFile);
      }
      int noteLength = 70;
      while (noteLength > 0 && f[273 + noteLength - 1] == ' ') --noteLength;
      std::fwrite(f + 273, 1, static_cast<std::size_t>(noteLength), mergeFile);
      std::fputs("\r\n", mergeFile);
      int lines = 0;
      for (int o : offsets) {
        int length = 42;
        while (length > 0 && f[o + length - 1] == ' ') --length;
        if (length == 0) continue;
        PutLabelField(labelFile, f + o);
        if (o == 45) {
          std::fputc('\r', labelFile);
          PutLabelField(labelFile, f + o);
        }
        std::fputs("\r\n", labelFile);
        ++lines;
      }
      for (; lines < 7; ++lines) std::fputs("\r\n", labelFile);
      sent.push_back({n, {}});
      std::memcpy(sent.back().bytes, rec, sizeof rec);
    }
  }
  std::fflush(mergeFile);
  ::fsync(::fileno(mergeFile));
  std::fclose(mergeFile);
  std::rename((merge + ".new").c_str(), merge.c_str());
  int dir = ::open(db.dir.c_str(), O_RDONLY | O_DIRECTORY);
  ::fsync(dir);
  ::close(dir);
  std::fflush(labelFile);
  SyncIfRegular(labelFile);
  std::fclose(labelFile);
  RecordPlainly(db, records, sent, today);
  ::fsync(records);
  ::close(records);
  const double ms = MillisecondsSince(start);
  out.labels = labels.End();
  out.merge = bench::ReadFile(merge);
  ReadRecords(db, log, out);
  return ms;
}

// The script's own figure for its core, or -1 when it could not run.
double Script(const Database& db, const StartingLog& log, LabelTarget& labels, Output& out,
              const Today& today) {
  const std::filesystem::path script =
      std::filesystem::path(__FILE__).parent_path() / "extract_core.py";
  const std::string merge = (db.dir / "merge-py.txt").string();
  const std::string command = "python3 '" + script.string() + "' '" + db.dir.string() + "' " +
                              std::to_string(db.schedule.cycleWeek) + " " +
                              std::to_string(db.schedule.weekOfQuarter) + " '" + merge + "' '" +
                              labels.Path() + "' " + today.slot + " " + today.iso;
  labels.Begin();
  std::FILE* pipe = ::popen(command.c_str(), "r");
  double ms = -1;
  if (pipe != nullptr) {
    if (std::fscanf(pipe, "%lf", &ms) != 1) ms = -1;
    if (::pclose(pipe) != 0) ms = -1;
  }
  out.labels = labels.End();
  out.merge = bench::ReadFile(merge);
  ReadRecords(db, log, out);
  return ms;
}

// The plain C floor program, built once from its source outside the
// repository; empty when there is no source or no compiler.
std::string BuildFloor(const std::filesystem::path& dir) {
  const char* given = std::getenv("FLOOR_C");
  const std::string source = given != nullptr && *given ? given : "/work/shared/bench/floor.c";
  if (!std::filesystem::exists(source)) {
    std::printf("floor: no %s, not measured\n", source.c_str());
    return "";
  }
  const std::string binary = (dir / "floor").string();
  const std::string command = "cc -O2 -o '" + binary + "' '" + source + "'";
  if (std::system(command.c_str()) != 0) {
    std::printf("floor: %s failed, not measured\n", command.c_str());
    return "";
  }
  return binary;
}

// Milliseconds from starting `argv` to its end, or -1 when it failed (an
// exit status other than `expected`).
double TimeProcess(const std::vector<std::string>& argv, int expected) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // The refusal's usage text goes nowhere: its error output is closed.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (expected != 0) posix_spawn_file_actions_addclose(&actions, 2);
  pid_t pid = 0;
  Clock::time_point start = Clock::now();
  const int failed = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  int status = 0;
  if (failed == 0) ::waitpid(pid, &status, 0);
  const double ms = MillisecondsSince(start);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != expected) return -1;
  return ms;
}

// One run of the floor program (with its flushes when `sync`).
double Floor(const std::string& floor, const Database& db, const StartingLog& log,
             LabelTarget& labels, Output& out, const Today& today, bool sync) {
  const std::string merge = (db.dir / "merge-floor.txt").string();
  labels.Begin();
  const double ms = TimeProcess(
      {floor, db.dir.string(), std::to_string(db.schedule.cycleWeek),
       std::to_string(db.schedule.weekOfQuarter), std::to_string(db.schedule.weekOfYear), today.iso,
       merge, labels.Path(), "0", sync ? "1" : "0"},
      0);
  out.labels = labels.End();
  out.merge = bench::ReadFile(merge);
  ReadRecords(db, log, out);
  return ms;
}

// The log as floor writes it: the run's log without its four contact
// columns (email, phone, web, position), which the run leaves empty.
std::string WithoutContactColumns(const std::string& log) {
  std::string out;
  std::size_t at = 0;
  while (at < log.size()) {
    std::size_t end = log.find("\r\n", at);
    if (end == std::string::npos) end = log.size();
    std::string line = log.substr(at, end - at);
    for (const char* tail : {",email,phone,web,position", ",,,,"}) {
      const std::size_t n = std::strlen(tail);
      if (line.size() >= n && line.compare(line.size() - n, n, tail) == 0) {
        line.erase(line.size() - n);
        break;
      }
    }
    out += line;
    if (end < log.size()) out += "\r\n";
    at = end + 2;
  }
  return out;
}

// How the run's outputs stand to floor's: "same", or what differs.
std::string AgainstFloor(const Output& run, const Output& floor) {
  std::string names;
  auto check = [&](const char* name, bool same) {
    if (!same) names += std::string(names.empty() ? "" : ", ") + name;
  };
  check("merge file", run.merge == floor.merge);
  check("labels", run.labels == floor.labels);
  check("employer.dat", run.employers == floor.employers);
  const bool logSame = run.log == floor.log;
  check("log", logSame || WithoutContactColumns(run.log) == floor.log);
  if (!names.empty()) return "DIFFER: " + names;
  return logSame ? "same" : "same (the log once its four empty contact columns are taken off)";
}

struct Figures {
  std::vector<double> samples;
  double Min() const {
    return samples.empty() ? -1 : *std::min_element(samples.begin(), samples.end());
  }
  double Median() const {
    if (samples.empty()) return -1;
    std::vector<double> sorted = samples;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t n = sorted.size();
    return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
  }
};

// What of `side`'s output is not the C loop's, or "".
std::string Differences(const char* side, const Output& out, const Output& c) {
  std::string names;
  auto check = [&](const char* name, const std::string& a, const std::string& b) {
    if (a != b) names += std::string(names.empty() ? "" : ", ") + side + " " + name;
  };
  check("merge file", out.merge, c.merge);
  check("labels", out.labels, c.labels);
  check("employer.dat", out.employers, c.employers);
  check("log", out.log, c.log);
  return names;
}

void PrintRatio(const char* name, const Figures& run, const Figures& base) {
  if (base.samples.empty() || base.Min() <= 0) {
    std::printf("    run / %-7s  not measured\n", name);
    return;
  }
  std::printf("    run / %-7s  median %.2fx  min %.2fx\n", name, run.Median() / base.Median(),
              run.Min() / base.Min());
}

}  // namespace

int main(int argc, char** argv) {
  const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  bool allSame = true;
  const Today today = TodayOfTheRun();
  std::printf("weekly run against a plain C loop, a plain script and floor, %d runs each (ms)\n",
              repeats);
  std::printf(
      "each side: merge file, labels, then every employer sent recorded (its history\n"
      "written to employer.dat, a row in the work-search log), with the same flushes\n"
      "to disk (merge file and its directory, label file, log, employer.dat); a new\n"
      "log also has its folder flushed by the run (floor does not flush it)\n\n");
  // The cases: labels to a file or a pipe, each run making a new log; and
  // labels to a file with the log of earlier weeks in place, as a weekly
  // run usually finds it.
  struct Case {
    bool pipe;
    bool earlierLog;
  };
  for (int total : {1000, 32000}) {
    Database db = bench::BuildDatabase(total);
    const std::string floor = BuildFloor(db.dir);
    // The earlier weeks' log: the C loop's rows of today (from a run not
    // measured), dated back.
    StartingLog earlier;
    {
      LabelTarget labels(db, false, "labels-c");
      Output out;
      ResetRecords(db, earlier);
      PlainC(db, earlier, labels, out, today);
      earlier = EarlierWeeks(out.log, today);
    }
    for (const Case& kind : {Case{false, false}, Case{true, false}, Case{false, true}}) {
      const bool pipe = kind.pipe;
      const StartingLog& log = kind.earlierLog ? earlier : StartingLog{};
      LabelTarget runLabels(db, pipe, "labels-run"), cLabels(db, pipe, "labels-c"),
          pyLabels(db, pipe, "labels-py"), floorLabels(db, pipe, "labels-floor");
      Figures run, c, py, floorSync, floorNoSync, floorStart;
      bool same = true;
      std::string differs, floorVerdict;
      // Interleaved so that the machine's state is the same for all of them.
      for (int i = 0; i < repeats; ++i) {
        Output runOut, cOut, pyOut, floorOut, floorNoSyncOut;
        ResetRecords(db, log);
        c.samples.push_back(PlainC(db, log, cLabels, cOut, today));
        ResetRecords(db, log);
        run.samples.push_back(RunInProcess(db, log, runLabels, runOut));
        ResetRecords(db, log);
        const double script = Script(db, log, pyLabels, pyOut, today);
        if (script >= 0) py.samples.push_back(script);
        if (differs.empty()) differs = Differences("run", runOut, cOut);
        if (differs.empty() && script >= 0) differs = Differences("script", pyOut, cOut);
        same = differs.empty();
        if (floor.empty()) continue;
        // Floor flushes its label file, which a pipe refuses: with a pipe it
        // runs without its flushes only.
        double withFlushes = -1;
        if (!pipe) {
          ResetRecords(db, log);
          withFlushes = Floor(floor, db, log, floorLabels, floorOut, today, true);
        }
        ResetRecords(db, log);
        const double noFlushes = Floor(floor, db, log, floorLabels, floorNoSyncOut, today, false);
        const double start = TimeProcess({floor}, 2);
        if (withFlushes >= 0) floorSync.samples.push_back(withFlushes);
        if (noFlushes >= 0) floorNoSync.samples.push_back(noFlushes);
        if (start >= 0) floorStart.samples.push_back(start);
        const bool failed = pipe ? noFlushes < 0 : withFlushes < 0;
        const std::string verdict = failed ? "DIFFER: floor failed"
                                           : AgainstFloor(runOut, pipe ? floorNoSyncOut : floorOut);
        if (floorVerdict.empty() || verdict.starts_with("DIFFER")) floorVerdict = verdict;
      }
      allSame = allSame && same;
      std::printf("%5d records, %d due, labels to a %s, %s%s\n", total, db.dueThisWeek,
                  pipe ? "pipe" : "file",
                  kind.earlierLog ? "the log of the four weeks before in place" : "a new log",
                  same ? "" : ("  (OUTPUTS DIFFER: " + differs + ")").c_str());
      std::printf("    %-12s min %8.2f  median %8.2f\n", "run", run.Min(), run.Median());
      std::printf("    %-12s min %8.2f  median %8.2f\n", "C loop", c.Min(), c.Median());
      std::printf("    %-12s min %8.2f  median %8.2f\n", "script core", py.Min(), py.Median());
      PrintRatio("C", run, c);
      PrintRatio("script", run, py);
      if (floor.empty()) continue;
      // Floor's own work: each of its times less the least cost of
      // starting a process of it.
      Figures floorWork, floorWorkNoSync;
      for (double ms : floorSync.samples) floorWork.samples.push_back(ms - floorStart.Min());
      for (double ms : floorNoSync.samples)
        floorWorkNoSync.samples.push_back(ms - floorStart.Min());
      if (pipe) {
        std::printf("    %-12s not measured (it flushes its labels, which a pipe refuses)\n",
                    "floor");
      } else {
        std::printf("    %-12s min %8.2f  median %8.2f  (whole process)\n", "floor",
                    floorSync.Min(), floorSync.Median());
      }
      std::printf("    %-12s min %8.2f  median %8.2f  (whole process)\n", "floor nosync",
                  floorNoSync.Min(), floorNoSync.Median());
      std::printf("    %-12s min %8.2f  median %8.2f  (its min taken off the figures below)\n",
                  "floor start", floorStart.Min(), floorStart.Median());
      if (!pipe) {
        std::printf("    %-12s min %8.2f  median %8.2f\n", "floor work", floorWork.Min(),
                    floorWork.Median());
      }
      std::printf("    %-12s min %8.2f  median %8.2f\n", "  no flushes", floorWorkNoSync.Min(),
                  floorWorkNoSync.Median());
      if (!pipe) {
        PrintRatio("floor", run, floorWork);
        std::printf("    run / floor as a whole process  median %.2fx\n",
                    run.Median() / floorSync.Median());
      }
      PrintRatio("no flush", run, floorWorkNoSync);
      std::printf("    outputs against floor's (merge file, labels, log, employer.dat): %s\n",
                  floorVerdict.c_str());
      allSame = allSame && floorVerdict.starts_with("same");
    }
    std::error_code ignored;
    std::filesystem::remove_all(db.dir, ignored);
  }
  return allSame ? 0 : 1;
}
