// SPDX-License-Identifier: MIT
// Benchmark of the PDF labels: the labels of 6,400 employers (the largest
// week) set on each sheet and written through the file table as an Output
// file in a temporary directory, five times each. Prints per sheet the
// pages, the size of the file, and the minimum and median time. The
// employers have full, varied address lines, so that the size of every
// label is fitted. Usage: pdf_labels
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/LabelPdf.h"
#include "app/LabelSheet.h"
#include "platform/Files.h"
#include "records/EmployerRecord.h"

namespace {

constexpr int Employers = 6400;
constexpr int Runs = 5;

records::EmployerRecord Employer(int n) {
  const std::string k = std::to_string(n);
  records::EmployerRecord record;
  record.personnel =
      records::FitField("Personnel Department, attn. Hiring No. " + k, records::AddressWidth);
  record.company = records::FitField("Company " + k + " Manufacturing Ltd", records::AddressWidth);
  record.location = records::FitField(n % 3 ? "" : "Building " + k, records::AddressWidth);
  record.address = records::FitField(k + " Industrial Parkway", records::AddressWidth);
  record.cityStateZip = records::FitField("Springfield, IL " + std::to_string(60000 + n % 9999),
                                          records::AddressWidth);
  return record;
}

}  // namespace

int main() {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("pdf_labels." + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::vector<records::EmployerRecord> records;
  for (int n = 1; n <= Employers; ++n) records.push_back(Employer(n));

  std::printf("%d employers' labels as PDF, %d runs each\n", Employers, Runs);
  std::printf("%-12s %6s %10s %10s %10s\n", "sheet", "pages", "bytes", "min ms", "median ms");
  for (const app::LabelSheet& sheet : app::LabelSheets()) {
    std::vector<double> times;
    std::uintmax_t bytes = 0;
    const std::filesystem::path pdf = dir / "labels.pdf";
    for (int run = 0; run < Runs; ++run) {
      const auto start = std::chrono::steady_clock::now();
      platform::FileTable files(
          [](platform::ErrorCode) { return platform::ErrorAction::EndProgram; });
      files.Open(1, pdf.string(), platform::OpenMode::Output);
      {
        app::LabelPdf labels(files, 1, {&sheet, 1});
        for (const auto& record : records) labels.Add(record);
        labels.Finish();
      }
      files.Close(1);
      times.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count());
      bytes = std::filesystem::file_size(pdf);
    }
    std::sort(times.begin(), times.end());
    std::printf("%-12.*s %6d %10ju %10.1f %10.1f\n", static_cast<int>(sheet.name.size()),
                sheet.name.data(), app::SheetCount(sheet, 1, Employers), bytes, times.front(),
                times[times.size() / 2]);
  }
  std::filesystem::remove_all(dir);
  return 0;
}
