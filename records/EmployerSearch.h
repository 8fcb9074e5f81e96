// SPDX-License-Identifier: MIT
// The employers as a searchable list: every record of "employer.dat" that is
// not deleted, read once, with the texts a find shows and the search form
// (text/SearchFold.h) of the texts it looks in. A search keeps, in record
// order, the entries whose personnel, company, location, address or city
// line, or whose e-mail address, phone or position (records/ContactDetails.h),
// holds the search form of the typed text; an empty text keeps all.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/EmployerFile.h"
#include "records/EmployerRecord.h"

namespace records {

struct SearchEntry {
  int16_t number = 0;
  char code = 'L';
  int16_t week = 0;
  std::string personnel;
  std::string company;
  std::string cityStateZip;
  // The search forms of the five address fields, then of the e-mail
  // address, phone and position, each followed by byte 0 (which no search
  // form holds, so no match runs across two fields).
  std::string folded;
  // The owner check of the record (ContactDetails.h).
  uint32_t owner = 0;
  // The employer's status, and the day a pause ends.
  ContactStatus status = ContactStatus::Active;
  ContactDate pauseUntil = 0;
};

// Adds what a find looks in and shows of an employer's contact details.
void AddContactToEntry(SearchEntry& entry, const ContactDetails& details);

// The entry of record `number`.
SearchEntry MakeSearchEntry(int16_t number, const EmployerRecord& record);

// Reads records 1..recordCount of the open "employer.dat" in large pieces
// and keeps those that are not deleted (neither marked nor on the deleted
// list), with their contact details (one read of "contacts.dat"). A piece that cannot be read is
// read again record by record; a record whose read fails (the handler chose to go on) is left out.
std::vector<SearchEntry> ReadSearchList(EmployerStore& store);

// The positions in `entries` of the entries that match `typed`.
std::vector<int> SearchEntries(const std::vector<SearchEntry>& entries, std::string_view typed);

// The same among the positions `within` only: the matches of a text that
// the search form of `typed` holds (a text typed further matches only
// where the shorter one did).
std::vector<int> SearchEntriesWithin(const std::vector<SearchEntry>& entries,
                                     std::string_view typed, const std::vector<int>& within);

}  // namespace records
