// SPDX-License-Identifier: MIT
// Benchmark of the letters: 6,300 one-page letters of the default template
// (every field filled, the user's details set, each employer with a
// position and a phone number) in one PDF, written through the file table
// as an Output file in a temporary directory, three times. Prints the pages,
// the size of the file, and per run the time to fill the templates alone,
// the time to lay out and draw the pages, and the time to end the document
// (the faces' subsets and the last bytes) and put it in place.
// Usage: pdf_letters
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Letter.h"
#include "app/LetterPdf.h"
#include "platform/Files.h"
#include "records/EmployerRecord.h"
#include "records/Settings.h"

namespace {

constexpr int Employers = 6300;
constexpr int Runs = 3;

records::EmployerRecord Employer(int n) {
  const std::string k = std::to_string(n);
  records::EmployerRecord record;
  record.personnel = records::FitField(n % 4 ? "Ms Ren\x82"
                                               "e O'Brien " +
                                                   k
                                             : "",
                                       records::AddressWidth);
  record.company = records::FitField(
      "Stra\xE1"
      "e Manufacturing " +
          k + " Ltd",
      records::AddressWidth);
  record.location = records::FitField(n % 3 ? "" : "Building " + k, records::AddressWidth);
  record.address = records::FitField(k + " Industrial Parkway", records::AddressWidth);
  record.cityStateZip = records::FitField("Springfield, IL " + std::to_string(60000 + n % 9999),
                                          records::AddressWidth);
  record.note = records::FitField("seen in the Times", records::NoteWidth);
  return record;
}

double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

}  // namespace

int main() {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("pdf_letters." + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::vector<records::EmployerRecord> employers;
  for (int n = 1; n <= Employers; ++n) employers.push_back(Employer(n));
  records::Settings settings;
  settings.name = "Jo Bloggs";
  settings.street = "1 High Street";
  settings.city = "Townsville TV1 2AB";
  settings.email = "jo@example.org";
  settings.phone = "+44 1632 960000";
  const app::EmployerContact contact{"Clerk", "", "555 0100", ""};
  app::LetterTemplate letter;
  text::TemplateError error;
  if (!app::ParseLetterTemplate(app::DefaultLetter, letter, error)) return 1;
  const std::string date = app::LetterDate({12, 31, 2026}, "");

  std::printf("%d letters of the default template in one PDF, %d runs\n", Employers, Runs);
  std::printf("%8s %6s %10s %10s %10s %10s %10s\n", "run", "pages", "bytes", "fill ms", "pages ms",
              "end ms", "total ms");
  const std::filesystem::path pdf = dir / "letters.pdf";
  for (int run = 1; run <= Runs; ++run) {
    // The templates filled alone, as the letters fill them.
    auto start = std::chrono::steady_clock::now();
    std::size_t filledBytes = 0;
    for (const auto& record : employers) {
      const app::FilledLetter filled =
          app::FillLetter(letter, app::LetterValues(record, settings, date, contact));
      filledBytes += filled.subject.size() + filled.body.size();
    }
    const double fill = Since(start);

    start = std::chrono::steady_clock::now();
    platform::FileTable files(
        [](platform::ErrorCode) { return platform::ErrorAction::EndProgram; });
    files.Open(1, pdf.string(), platform::OpenMode::Output);
    files.KeepOnlyWhenClosed(1);
    files.Buffer(1);
    int pages = 0;
    double drawn = 0.0;
    {
      app::LetterPdf letters(files, 1, platform::Paper::A4, letter, settings, date);
      for (const auto& record : employers) letters.Add(record, contact);
      drawn = Since(start);
      letters.Finish();
      pages = letters.Pages();
    }
    files.Close(1);
    const double total = Since(start);
    std::printf("%8d %6d %10ju %10.1f %10.1f %10.1f %10.1f\n", run, pages,
                std::filesystem::file_size(pdf), fill, drawn, total - drawn, total);
    if (filledBytes == 0) return 1;
  }
  std::filesystem::remove_all(dir);
  return 0;
}
