// SPDX-License-Identifier: MIT
// The weeks ahead (see WeeksAhead.h). Each index file is read once, its
// entries that belong there now kept with their employers' names; a week's
// list is then the lists of its files, each record once.
#include "app/WeeksAhead.h"

#include <map>
#include <utility>

#include "app/RepeatRule.h"
#include "calendar/DayNumbers.h"
#include "records/ContactDetails.h"
#include "records/IndexFiles.h"
#include "text/Cp437.h"

namespace app {

namespace {

struct Filed {
  int16_t number = 0;
  std::string key;
  // The employer's status in the side file of contact details.
  records::ContactStatus status = records::ContactStatus::Active;
  records::ContactDate pauseUntil = 0;
};

records::ContactDate ContactDateOf(int32_t day) {
  const platform::CalendarDate date = calendar::DateOfDay(day);
  return date.year * 10000 + date.month * 100 + date.day;
}

// The entries of one index file whose records belong there now.
std::vector<Filed> ReadFiled(records::EmployerStore& store, const records::IndexWeek& file) {
  std::vector<Filed> filed;
  platform::FileTable& files = store.files;
  if (!files.Open(records::IndexFileNumber,
                  records::IndexFileName(store.dataPrefix, file.kind, file.week),
                  platform::OpenMode::Input)) {
    return filed;
  }
  records::EmployerRecord record;
  records::ForEachIndexBlock(
      files, records::IndexFileNumber, [&](std::span<const int16_t> entries) {
        records::EmployerReader reader(store, entries);
        for (int16_t entry : entries) {
          if (entry < 1 || entry > store.recordCount) continue;
          if (!reader.Read(entry, record) || !records::BelongsIn(file.kind, file.week, record))
            continue;
          const std::string& name = records::WithoutTrailingBlanks(record.company).empty()
                                        ? record.personnel
                                        : record.company;
          Filed one{entry, EmployerKey(text::Cp437ToUtf8(name))};
          if (const records::ContactHead* head =
                  records::HeadFor(store.contacts, entry, records::OwnerCheck(record))) {
            one.status = head->status;
            one.pauseUntil = head->pauseUntil;
          }
          filed.push_back(std::move(one));
        }
      });
  files.Close(records::IndexFileNumber);
  return filed;
}

}  // namespace

std::vector<PlannedWeek> PlanWeeksAhead(records::EmployerStore& store, int32_t today, int count) {
  std::map<std::pair<int, int>, std::vector<Filed>> read;
  std::vector<PlannedWeek> weeks;
  for (int k = 1; k <= count; ++k) {
    PlannedWeek week;
    week.runDay = today + 7 * k;
    const platform::CalendarDate date = calendar::DateOfDay(week.runDay);
    week.schedule = calendar::ComputeSchedule(
        calendar::MakeDateText(static_cast<int16_t>(date.month), static_cast<int16_t>(date.day),
                               static_cast<int16_t>(date.year)));
    std::vector<bool> sent(static_cast<std::size_t>(store.recordCount) + 1, false);
    const records::ContactDate runDate = ContactDateOf(week.runDay);
    for (const records::IndexWeek& file : records::IndexFilesOfTheWeek(week.schedule)) {
      const std::pair<int, int> place{static_cast<int>(file.kind), file.week};
      auto found = read.find(place);
      if (found == read.end()) found = read.emplace(place, ReadFiled(store, file)).first;
      for (const Filed& filed : found->second) {
        if (sent[static_cast<std::size_t>(filed.number)]) continue;
        // Stopped, or paused on the day of that run: passed over as the run does.
        if (records::IsPassedOver(filed.status, filed.pauseUntil, runDate)) continue;
        sent[static_cast<std::size_t>(filed.number)] = true;
        week.employerKeys.push_back(filed.key);
      }
    }
    weeks.push_back(std::move(week));
  }
  return weeks;
}

}  // namespace app
