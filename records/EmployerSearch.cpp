// SPDX-License-Identifier: MIT
// The searchable list of employers: read in pieces of PieceRecords records
// with one positioned read each, decoded, the deleted ones left out.
#include "records/EmployerSearch.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>

#include "text/SearchFold.h"

namespace records {

namespace {

constexpr int PieceRecords = 1024;

// Sixteen bytes compared at once (the compiler's vector type: one SSE2
// register on x86-64, plain bytes where there is none).
using Bytes16 = char __attribute__((vector_size(16)));

Bytes16 Load16(const char* at) {
  Bytes16 bytes;
  std::memcpy(&bytes, at, sizeof bytes);
  return bytes;
}

bool AnySet(Bytes16 lanes) {
  uint64_t half[2];
  std::memcpy(half, &lanes, sizeof half);
  return (half[0] | half[1]) != 0;
}

// Whether `text` holds `wanted` (not empty). Sixteen places where it could
// begin are tried at a time on its first and last bytes, and only a place
// where both are right is compared whole: a search of a text that holds
// none of it looks at each byte about twice, without stopping at every
// byte that begins `wanted`, however common that byte is.
bool Holds(std::string_view text, std::string_view wanted) {
  const std::size_t k = wanted.size();
  if (k > text.size()) return false;
  if (k == 1) return std::memchr(text.data(), wanted.front(), text.size()) != nullptr;
  const char* t = text.data();
  const std::size_t places = text.size() - k + 1;
  auto at = [&](std::size_t i) {
    return t[i] == wanted.front() && t[i + k - 1] == wanted.back() &&
           std::memcmp(t + i + 1, wanted.data() + 1, k - 2) == 0;
  };
  const Bytes16 first = Bytes16{} + wanted.front();
  const Bytes16 last = Bytes16{} + wanted.back();
  std::size_t i = 0;
  for (; i + 16 <= places; i += 16) {
    if (!AnySet((Load16(t + i) == first) & (Load16(t + i + k - 1) == last))) continue;
    for (std::size_t j = i; j < i + 16; ++j) {
      if (at(j)) return true;
    }
  }
  for (; i < places; ++i) {
    if (at(i)) return true;
  }
  return false;
}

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
        const std::span<const uint8_t, RecordLength> bytes(
            piece.data() + std::size_t(i) * RecordLength, RecordLength);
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
      if (contacts[k] && contacts[k]->owner == entry.owner)
        AddContactToEntry(entry, contacts[k]->details);
    }
  }
  return entries;
}

std::vector<int> SearchEntriesWithin(const std::vector<SearchEntry>& entries,
                                     std::string_view typed, const std::vector<int>& within) {
  const std::string wanted = text::SearchFold(typed);
  std::vector<int> found;
  for (int i : within) {
    if (wanted.empty() || Holds(entries[static_cast<std::size_t>(i)].folded, wanted)) {
      found.push_back(i);
    }
  }
  return found;
}

std::vector<int> SearchEntries(const std::vector<SearchEntry>& entries, std::string_view typed) {
  const std::string wanted = text::SearchFold(typed);
  std::vector<int> found;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (wanted.empty() || Holds(entries[i].folded, wanted)) {
      found.push_back(static_cast<int>(i));
    }
  }
  return found;
}

}  // namespace records
