// SPDX-License-Identifier: MIT
// Benchmark of the weekly run against two baselines measured beside it:
//   C       a plain loop that reads the index files and records with pread
//           and writes the same merge file and label stream with stdio, with
//           the same flushes to disk (merge file before its rename, its
//           directory, a label file);
//   script  the run's core as a plain Python script (bench/extract_core.py,
//           run by python3; the script times its own core, not its start).
// The run is ExtractionRun in this process with a terminal that only counts
// frames (the real clock paces them). Each case is measured several times,
// at 1,000 and 32,000 records, with the labels going to a regular file and
// to a pipe (a FIFO drained by a thread of this process). Prints min and
// median milliseconds of each and the ratios of the medians (and minima)
// of the run to each baseline; every run's output is checked against the C
// loop's. Usage: run_ratios [repeats]
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/ExtractionRun.h"
#include "app/Program.h"
#include "bench/BenchDatabase.h"
#include "bench/Stopwatch.h"
#include "console/Console.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "records/EmployerFile.h"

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
    if (!pipe_) return;
    ::unlink(path_.c_str());
    if (::mkfifo(path_.c_str(), 0600) != 0) {
      std::perror("mkfifo");
      std::exit(1);
    }
    reader_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
    done_ = false;
    drain_ = std::thread([this] {
      char chunk[65536];
      for (;;) {
        pollfd ready{reader_, POLLIN, 0};
        ::poll(&ready, 1, 5);
        ssize_t got = ::read(reader_, chunk, sizeof chunk);
        if (got > 0) {
          collected_.append(chunk, static_cast<std::size_t>(got));
        } else if (done_) {
          return;
        }
      }
    });
  }

  // After the writer closed it: what it received.
  std::string End() {
    if (!pipe_) return bench::ReadFile(path_);
    done_ = true;
    drain_.join();
    ::close(reader_);
    return collected_;
  }

 private:
  bool pipe_;
  std::string path_;
  int reader_ = -1;
  std::thread drain_;
  std::atomic<bool> done_{false};
  std::string collected_;
};

// One measured case's merge file and labels, for the comparison.
struct Output {
  std::string merge;
  std::string labels;
  bool operator==(const Output&) const = default;
};

double RunInProcess(const Database& db, LabelTarget& labels, Output& out) {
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
  const double ms = MillisecondsSince(start);
  out.labels = labels.End();
  out.merge = bench::ReadFile(merge);
  records::CloseEmployerFile(program.store);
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

double PlainC(const Database& db, LabelTarget& labels, Output& out) {
  const std::string merge = (db.dir / "merge-c.txt").string();
  labels.Begin();
  Clock::time_point start = Clock::now();
  int records = ::open((db.dir / "employer.dat").c_str(), O_RDONLY);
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
      if (::pread(records, rec, sizeof rec, static_cast<off_t>(n - 1) * records::RecordLength) < 0) continue;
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
  ::close(records);
  const double ms = MillisecondsSince(start);
  out.labels = labels.End();
  out.merge = bench::ReadFile(merge);
  return ms;
}

// The script's own figure for its core, or -1 when it could not run.
double Script(const Database& db, LabelTarget& labels, Output& out) {
  const std::filesystem::path script = std::filesystem::path(__FILE__).parent_path() / "extract_core.py";
  const std::string merge = (db.dir / "merge-py.txt").string();
  const std::string command = "python3 '" + script.string() + "' '" + db.dir.string() + "' " +
                              std::to_string(db.schedule.cycleWeek) + " " +
                              std::to_string(db.schedule.weekOfQuarter) + " '" + merge + "' '" +
                              labels.Path() + "'";
  labels.Begin();
  std::FILE* pipe = ::popen(command.c_str(), "r");
  double ms = -1;
  if (pipe != nullptr) {
    if (std::fscanf(pipe, "%lf", &ms) != 1) ms = -1;
    if (::pclose(pipe) != 0) ms = -1;
  }
  out.labels = labels.End();
  out.merge = bench::ReadFile(merge);
  return ms;
}

struct Figures {
  std::vector<double> samples;
  double Min() const { return samples.empty() ? -1 : *std::min_element(samples.begin(), samples.end()); }
  double Median() const {
    if (samples.empty()) return -1;
    std::vector<double> sorted = samples;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t n = sorted.size();
    return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
  }
};

void PrintRatio(const char* name, const Figures& run, const Figures& base) {
  if (base.Min() <= 0) {
    std::printf("    run / %-7s  not measured\n", name);
    return;
  }
  std::printf("    run / %-7s  median %.2fx  min %.2fx\n", name, run.Median() / base.Median(),
              run.Min() / base.Min());
}

}  // namespace

int main(int argc, char** argv) {
  const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  bool allSame = true;
  std::printf("weekly run against a plain C loop and a plain script, %d runs each (ms)\n\n", repeats);
  for (int total : {1000, 32000}) {
    Database db = bench::BuildDatabase(total);
    for (bool pipe : {false, true}) {
      LabelTarget runLabels(db, pipe, "labels-run"), cLabels(db, pipe, "labels-c"),
          pyLabels(db, pipe, "labels-py");
      Figures run, c, py;
      bool same = true;
      // Interleaved so that the machine's state is the same for all three.
      for (int i = 0; i < repeats; ++i) {
        Output runOut, cOut, pyOut;
        c.samples.push_back(PlainC(db, cLabels, cOut));
        run.samples.push_back(RunInProcess(db, runLabels, runOut));
        const double script = Script(db, pyLabels, pyOut);
        if (script >= 0) py.samples.push_back(script);
        same = same && runOut == cOut && (script < 0 || pyOut == cOut);
      }
      allSame = allSame && same;
      std::printf("%5d records, %d due, labels to a %s%s\n", total, db.dueThisWeek,
                  pipe ? "pipe" : "file", same ? "" : "  (OUTPUTS DIFFER)");
      std::printf("    %-12s min %8.2f  median %8.2f\n", "run", run.Min(), run.Median());
      std::printf("    %-12s min %8.2f  median %8.2f\n", "C loop", c.Min(), c.Median());
      std::printf("    %-12s min %8.2f  median %8.2f\n", "script core", py.Min(), py.Median());
      PrintRatio("C", run, c);
      PrintRatio("script", run, py);
    }
    std::error_code ignored;
    std::filesystem::remove_all(db.dir, ignored);
  }
  return allSame ? 0 : 1;
}
