// SPDX-License-Identifier: MIT
// The searchable list of employers: read in pieces of PieceRecords records
// with one positioned read each, decoded, the deleted ones left out.
#include "records/EmployerSearch.h"

#include <algorithm>
#include <span>

#include "text/SearchFold.h"

namespace records {

namespace {

constexpr int PieceRecords = 1024;

bool Listed(const EmployerStore& store, int16_t n, const EmployerRecord& record) {
  return record.code != DeletedMark && !IsDeleted(store, n);
}

void Keep(std::vector<SearchEntry>& entries, const EmployerStore& store, int16_t n,
          const EmployerRecord& record) {
  if (Listed(store, n, record)) entries.push_back(MakeSearchEntry(n, record));
}

}  // namespace

SearchEntry MakeSearchEntry(int16_t number, const EmployerRecord& record) {
  SearchEntry entry;
  entry.number = number;
  entry.code = record.code;
  entry.week = record.week;
  entry.personnel = record.personnel;
  entry.company = record.company;
  entry.cityStateZip = record.cityStateZip;
  entry.owner = OwnerCheck(record);
  for (const std::string* field : {&record.personnel, &record.company, &record.location,
                                   &record.address, &record.cityStateZip}) {
    text::AppendSearchFold(entry.folded, *field);
    entry.folded += '\0';
  }
  return entry;
}

void AddContactToEntry(SearchEntry& entry, const ContactDetails& details) {
  for (const std::string* field : {&details.email, &details.phone, &details.position}) {
    text::AppendSearchFold(entry.folded, *field);
    entry.folded += '\0';
  }
  entry.status = details.status;
  entry.pauseUntil = details.pauseUntil;
}

std::vector<SearchEntry> ReadSearchList(EmployerStore& store) {
  std::vector<SearchEntry> entries;
  const int count = store.recordCount;
  entries.reserve(static_cast<std::size_t>(std::max(count, 0)));
  std::vector<uint8_t> piece;
  for (int first = 1; first <= count; first += PieceRecords) {
    const int n = std::min(PieceRecords, count - first + 1);
    piece.assign(static_cast<std::size_t>(n) * RecordLength, 0);
    if (store.files.ReadAt(EmployerFileNumber, int64_t{first - 1} * RecordLength, piece)) {
      for (int i = 0; i < n; ++i) {
        const std::span<const uint8_t, RecordLength> bytes(piece.data() + std::size_t(i) * RecordLength,
                                                           RecordLength);
        Keep(entries, store, static_cast<int16_t>(first + i), DecodeEmployer(bytes));
      }
      continue;
    }
    for (int i = 0; i < n; ++i) {
      const auto number = static_cast<int16_t>(first + i);
      EmployerRecord record;
      if (ReadEmployer(store, number, record)) Keep(entries, store, number, record);
    }
  }
  // The details of the listed employers whose slots hold any.
  std::vector<int16_t> numbers;
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (HeadFor(store.contacts, entries[i].number, entries[i].owner) == nullptr) continue;
    numbers.push_back(entries[i].number);
    at.push_back(i);
  }
  if (!numbers.empty()) {
    std::vector<std::optional<OwnedContact>> contacts = ReadCurrentContacts(store, numbers);
    for (std::size_t k = 0; k < numbers.size(); ++k) {
      SearchEntry& entry = entries[at[k]];
      if (contacts[k] && contacts[k]->owner == entry.owner) AddContactToEntry(entry, contacts[k]->details);
    }
  }
  return entries;
}

std::vector<int> SearchEntriesWithin(const std::vector<SearchEntry>& entries, std::string_view typed,
                                     const std::vector<int>& within) {
  const std::string wanted = text::SearchFold(typed);
  std::vector<int> found;
  for (int i : within) {
    if (wanted.empty() || entries[static_cast<std::size_t>(i)].folded.find(wanted) != std::string::npos) {
      found.push_back(i);
    }
  }
  return found;
}

std::vector<int> SearchEntries(const std::vector<SearchEntry>& entries, std::string_view typed) {
  const std::string wanted = text::SearchFold(typed);
  std::vector<int> found;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (wanted.empty() || entries[i].folded.find(wanted) != std::string::npos) {
      found.push_back(static_cast<int>(i));
    }
  }
  return found;
}

}  // namespace records
