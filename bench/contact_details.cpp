// SPDX-License-Identifier: MIT
// Benchmark of the contact details file at its largest: 32,767 employers,
// each with every field of its details full (e-mail 254 characters, web
// 200, phone 32, position and source 60, a follow-up and its note of 70)
// and ten results of 70 characters, written as one change into a temporary
// data directory. Measures, over 15 runs each (min and median, ms):
//   1. the whole set-up of the data files (SetUpDataFiles: the deleted list,
//      "employer.dat" and its repair, the heads of "contacts.dat" and the
//      owner check of every entry);
//   2. the side file's part of it alone (LoadContactHeads, DropStrayContacts);
//   3. opening the find screen's list (every record and every employer's
//      details read once);
//   4. one search per key as the find screen makes it, for each character
//      of a text typed into it (a text found in the positions, one in the
//      e-mail addresses, one found nowhere), with the slowest key and the
//      median of each key;
//   5. the size of the file, and one change of one employer's details;
//   6. set-up when every employer's details were changed once more (more
//      than half of the file unused): the file written afresh, its size
//      before and after.
// Prints the figures; nothing is asserted. Usage: contact_details
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/Stopwatch.h"
#include "platform/Files.h"
#include "records/ContactDetails.h"
#include "records/DataDirectory.h"
#include "records/EmployerFile.h"
#include "records/EmployerRecord.h"
#include "records/EmployerSearch.h"

namespace {

using bench::Clock;
using bench::MillisecondsSince;

constexpr int Employers = 32767;
constexpr int Runs = 15;

using bench::Figures;
using bench::Summary;

std::string Filled(const std::string& start, std::size_t width) {
  std::string text = start;
  while (text.size() < width) text += static_cast<char>('a' + text.size() % 26);
  return text.substr(0, width);
}

records::EmployerRecord Employer(int n) {
  records::EmployerRecord r;
  r.code = "LD"[n % 2];
  r.week = static_cast<int16_t>(n % 5 + 1);
  auto fit = [](const std::string& text) { return records::FitField(text, records::AddressWidth); };
  r.personnel = fit("Personnel " + std::to_string(n));
  r.company = fit("Company " + std::to_string(n));
  r.address = fit(std::to_string(n) + " Main Street");
  r.cityStateZip = fit("Dayton OH 45402");
  return r;
}

records::ContactDetails Full(int n) {
  records::ContactDetails d;
  const std::string tag = std::to_string(n);
  d.email = Filled("jobs" + tag, records::EmailWidth - 12) + "@example.com";
  d.phone = Filled("555-" + tag + "-", records::PhoneWidth);
  d.web = Filled("https://example.com/" + tag + "/", records::WebWidth);
  d.position = Filled((n % 10 == 0 ? "welder " : "machinist ") + tag + " ", records::PositionWidth);
  d.source = Filled("newspaper " + tag + " ", records::SourceWidth);
  d.followUp = 20270101 + n % 28;
  d.followUpNote = Filled("call back " + tag + " ", records::FollowUpNoteWidth);
  for (int k = 0; k < 10; ++k) {
    d.results.push_back({20261201 + k, static_cast<records::ResultKind>(k % 7),
                         Filled("result " + std::to_string(k) + " ", records::ResultTextWidth)});
  }
  return d;
}

}  // namespace

int main() {
  char pattern[] = "/tmp/ferlint-contacts-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const std::filesystem::path dir(pattern);
  const std::string prefix = dir.string() + "/";
  {
    std::string bytes;
    for (int n = 1; n <= Employers; ++n) {
      const records::RecordBytes encoded = records::EncodeEmployer(Employer(n));
      bytes.append(encoded.begin(), encoded.end());
    }
    std::ofstream(dir / "employer.dat", std::ios::binary) << bytes;
    std::ofstream(dir / "deleted.rec", std::ios::binary) << " 0 \r\n";
  }
  {
    platform::FileTable files;
    records::EmployerStore store(files, prefix);
    records::SetUpDataFiles(store);
    std::vector<records::ContactChange> changes;
    for (int n = 1; n <= Employers; ++n) {
      changes.push_back({static_cast<int16_t>(n), records::OwnerCheck(Employer(n)), Full(n)});
    }
    const Clock::time_point start = Clock::now();
    if (!records::WriteContacts(store, changes)) return 1;
    std::printf(
        "contacts.dat for %d employers, every field full, 10 results each: %.1f MB, written in "
        "%.0f ms\n",
        Employers, static_cast<double>(std::filesystem::file_size(dir / "contacts.dat")) / 1e6,
        MillisecondsSince(start));
    files.CloseAll();
  }

  std::vector<double> setUp, sidePart, listRead;
  std::vector<records::SearchEntry> entries;
  for (int run = 0; run < Runs; ++run) {
    platform::FileTable files;
    records::EmployerStore store(files, prefix);
    Clock::time_point start = Clock::now();
    records::SetUpDataFiles(store);
    setUp.push_back(MillisecondsSince(start));
    start = Clock::now();
    records::LoadContactHeads(store);
    records::DropStrayContacts(store);
    sidePart.push_back(MillisecondsSince(start));
    start = Clock::now();
    entries = records::ReadSearchList(store);
    listRead.push_back(MillisecondsSince(start));
    files.CloseAll();
  }
  const Figures s = Summary(setUp), p = Summary(sidePart), l = Summary(listRead);
  std::printf("set-up of the data files:           min %6.2f  median %6.2f ms\n", s.min, s.median);
  std::printf("  of it, contacts.dat's heads+check: min %6.2f  median %6.2f ms\n", p.min, p.median);
  std::printf("find list (records and details):     min %6.2f  median %6.2f ms (%zu listed)\n",
              l.min, l.median, entries.size());

  for (const std::string typed : {"welder 3270", "jobs12345", "nowhere at all"}) {
    // As the find screen searches: the first key over the whole list, each
    // further key among the matches of the text before it.
    std::vector<double> perKey;
    std::size_t found = 0;
    std::vector<int> before;
    for (std::size_t k = 1; k <= typed.size(); ++k) {
      std::vector<double> times;
      std::vector<int> matches;
      for (int run = 0; run < Runs; ++run) {
        const Clock::time_point start = Clock::now();
        matches = k == 1 ? records::SearchEntries(entries, typed.substr(0, k))
                         : records::SearchEntriesWithin(entries, typed.substr(0, k), before);
        times.push_back(MillisecondsSince(start));
      }
      before = matches;
      found = matches.size();
      perKey.push_back(Summary(times).median);
    }
    const Figures f = Summary(perKey);
    std::printf(
        "search per key, \"%s\": median %.2f, slowest %.2f ms (%zu found at the end)\n  each key:",
        typed.c_str(), f.median, f.max, found);
    for (const double t : perKey) std::printf(" %.2f", t);
    std::printf("\n");
  }

  {
    platform::FileTable files;
    records::EmployerStore store(files, prefix);
    records::SetUpDataFiles(store);
    std::vector<double> times;
    for (int run = 0; run < Runs; ++run) {
      records::ContactDetails changed = Full(run + 1);
      changed.phone = "555-0" + std::to_string(run);
      const Clock::time_point start = Clock::now();
      records::WriteContact(store, static_cast<int16_t>(run + 1), Employer(run + 1), changed);
      times.push_back(MillisecondsSince(start));
    }
    const Figures c = Summary(times);
    std::printf("one change (body, flush, head, flush): min %.2f  median %.2f ms\n", c.min,
                c.median);
    files.CloseAll();
  }
  {
    platform::FileTable files;
    records::EmployerStore store(files, prefix);
    records::SetUpDataFiles(store);
    std::vector<records::ContactChange> changes;
    for (int n = 1; n <= Employers; ++n) {
      records::ContactDetails changed = Full(n);
      changed.phone = "555-1" + std::to_string(n);
      changes.push_back({static_cast<int16_t>(n), records::OwnerCheck(Employer(n)), changed});
    }
    if (!records::WriteContacts(store, changes)) return 1;
    files.CloseAll();
    const double before =
        static_cast<double>(std::filesystem::file_size(dir / "contacts.dat")) / 1e6;
    records::EmployerStore again(files, prefix);
    const Clock::time_point start = Clock::now();
    records::SetUpDataFiles(again);
    const double took = MillisecondsSince(start);
    std::printf("set-up writing contacts.dat afresh: %.0f ms (%.1f MB before, %.1f MB after)\n",
                took, before,
                static_cast<double>(std::filesystem::file_size(dir / "contacts.dat")) / 1e6);
    files.CloseAll();
  }
  std::filesystem::remove_all(dir);
  return 0;
}
