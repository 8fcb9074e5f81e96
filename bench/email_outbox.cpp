// SPDX-License-Identifier: MIT
// Benchmark of the e-mail applications: 6,300 messages (the size of a
// large week) written into a data directory's outbox, each with a CV of
// 100 kB attached, three runs on a fresh directory each. Prints per run the
// time to make and write the messages into tmp/, the time to put them in
// place (the one flush of the disk and the links into new/), the total, the
// bytes written, and the minimum and median of the totals. The employers
// have varied names with accented letters, so that headers are encoded.
// Usage: email_outbox [DIRECTORY] (default: the system's temporary directory)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/EmailApplications.h"
#include "app/Program.h"
#include "console/Console.h"
#include "records/EmployerRecord.h"
#include "tests/support/TestTerminal.h"

namespace {

constexpr int Messages = 6300;
constexpr int Runs = 3;
constexpr std::size_t CvSize = 100 * 1024;

records::EmployerRecord Employer(int n) {
  const std::string k = std::to_string(n);
  records::EmployerRecord record;
  // "Müller" and "Café" in code page 437.
  record.personnel = records::FitField("Frau M\x81ller " + k, records::AddressWidth);
  record.company = records::FitField("Caf\x82 Company " + k, records::AddressWidth);
  record.location = records::FitField("", records::AddressWidth);
  record.address = records::FitField(k + " Industrial Parkway", records::AddressWidth);
  record.cityStateZip = records::FitField("Springfield, IL 62701", records::AddressWidth);
  record.note = records::FitField("", records::NoteWidth);
  return record;
}

std::string Body(int n) {
  std::string body = "Dear Frau M\xC3\xBCller,\n\n";
  for (int i = 0; i < 12; ++i)
    body += "I am writing to apply for the position at Company " + std::to_string(n) + ". ";
  return body +
         "\n\nYours sincerely,\nRen\xC3\xA9"
         "e Dupont\n";
}

double Milliseconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path base =
      argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::temp_directory_path();
  std::vector<records::EmployerRecord> employers;
  std::vector<std::string> bodies;
  for (int n = 1; n <= Messages; ++n) {
    employers.push_back(Employer(n));
    bodies.push_back(Body(n));
  }
  std::printf("%d messages with a %zu-byte CV into an outbox under %s, %d runs\n", Messages, CvSize,
              base.c_str(), Runs);
  std::printf("%4s %10s %10s %10s %12s\n", "run", "write ms", "place ms", "total ms", "bytes");
  std::vector<double> totals;
  for (int run = 1; run <= Runs; ++run) {
    const std::filesystem::path dir =
        base / ("email_outbox." + std::to_string(::getpid()) + "." + std::to_string(run));
    std::filesystem::create_directories(dir);
    {
      std::string cv = "%PDF-1.5\n";
      for (unsigned state = 7; cv.size() < CvSize; state = state * 1103515245u + 12345u) {
        cv += static_cast<char>(state >> 24);
      }
      FILE* out = std::fopen((dir / "cv.pdf").c_str(), "wb");
      std::fwrite(cv.data(), 1, cv.size(), out);
      std::fclose(out);
    }
    testing_support::TestTerminal terminal;
    testing_support::FixedClock clock{{12, 31, 2026}};
    console::Console console{terminal, clock};
    platform::FileTable files(
        [](platform::ErrorCode) { return platform::ErrorAction::EndProgram; });
    app::Program program{console, files, {}};
    program.store.dataPrefix = dir.string() + "/";
    app::MailSender sender{
        "Ren\xC3\xA9"
        "e Dupont",
        "renee@example.org",
        (dir / "cv.pdf").string(),
        {},
        0};

    const auto start = std::chrono::steady_clock::now();
    app::EmailOutput output(program, sender);
    if (!output.Open()) return 1;
    for (int n = 1; n <= Messages; ++n) {
      output.Write(static_cast<int16_t>(n), employers[static_cast<std::size_t>(n - 1)],
                   "jobs" + std::to_string(n) + "@company.example.com",
                   "Application: Caf\xC3\xA9 Company", bodies[static_cast<std::size_t>(n - 1)]);
    }
    const auto written = std::chrono::steady_clock::now();
    const std::size_t placed = output.Close().size();
    const auto end = std::chrono::steady_clock::now();
    if (placed != static_cast<std::size_t>(Messages)) return 1;
    std::uintmax_t bytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "outbox" / "new"))
      bytes += entry.file_size();
    std::printf("%4d %10.0f %10.0f %10.0f %12ju\n", run, Milliseconds(written - start),
                Milliseconds(end - written), Milliseconds(end - start), bytes);
    totals.push_back(Milliseconds(end - start));
    std::filesystem::remove_all(dir);
  }
  std::sort(totals.begin(), totals.end());
  std::printf("total: min %.0f ms, median %.0f ms\n", totals.front(), totals[totals.size() / 2]);
  return 0;
}
