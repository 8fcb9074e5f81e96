// SPDX-License-Identifier: MIT
// What both programs work out from their arguments before their first
// screen: the argument text, the two prefixes cut from it (where the
// programs stand, where the data files are) and today's schedule numbers;
// and the set-up of the data files that both go through before they work
// on the employers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "calendar/Calendar.h"
#include "platform/Clock.h"
#include "records/EmployerFile.h"
#include "records/IndexFiles.h"

namespace records {

// The program's arguments joined by single blanks, leading blanks removed.
std::string CommandTextOf(const std::vector<std::string>& arguments);

struct Prefixes {
  std::string loaderPrefix;
  std::string dataPrefix;
};

// LoaderPrefix: what stands before the program's name "ferlint" (found in any
// letter case); DataPrefix: everything after the first blank. Both keep the
// letter case of the argument text.
Prefixes CutPrefixes(std::string_view commandText);

struct RunStart {
  calendar::ScheduleNumbers schedule;
  Prefixes prefixes;
};

// Today's schedule numbers and the prefixes of `commandText`. Throws
// calendar::YearTooEarly when the clock's year is before 1583.
RunStart StartOfRun(std::string_view commandText, platform::Clock& clock);

// The names of the data files in the data directory; a file's path is the
// data prefix followed by its name. (The index files are named by
// IndexFileName, records/IndexFiles.h.)
// The employer records.
inline constexpr std::string_view EmployerFileName = "employer.dat";
// The deleted list: the free record numbers.
inline constexpr std::string_view DeletedFileName = "deleted.rec";
// The work-search log.
inline constexpr std::string_view WorkLogName = "worklog.csv";
// The settings file.
inline constexpr std::string_view SettingsName = "marrowick.conf";
// The letter template's name beside the settings, when `letter` names none.
inline constexpr std::string_view DefaultLetterTemplateName = "letter.txt";
// The contact details' side file (records/ContactDetails.h).
inline constexpr std::string_view ContactFileName = "contacts.dat";
// The journal of the changes to "employer.dat" (records/Journal.h).
inline constexpr std::string_view JournalName = "journal.dat";
// The data directory's two mail folders (Maildir): the messages written and
// not sent yet, and those sent.
inline constexpr std::string_view OutboxName = "outbox";
inline constexpr std::string_view SentName = "sent";

// The program's own files in the data directory, which no output may be:
// "employer.dat", "deleted.rec", every index file, the work-search log, the
// settings, the letter template that stands beside them, the contact
// details ("contacts.dat") and the journal.
std::vector<std::string> DataFileNames(const std::string& dataPrefix);

// The program's own folders in the data directory, which no output may be
// or lie in: the two mail folders, each named with a trailing "/".
std::vector<std::string> DataFolderNames(const std::string& dataPrefix);

// Why the data files of `dataPrefix` cannot be worked on, or "" when they
// can: every data file that exists (DataFileNames) must be a regular file
// under its own name, never a link (whatever it leads to), a directory, a
// FIFO, a device or a socket, and an index file must not be larger than
// LargestIndexFile; every mail folder that exists (DataFolderNames) and its
// "tmp", "new" and "cur" must be a folder under its own name, not a link. The text (two lines,
// parted by a line end) names the first file that is not, and what it is. Asks the system without
// opening anything, so nothing waits.
std::string UnusableDataFile(const std::string& dataPrefix);

// The set-up of the data files: loads the deleted list, opens
// "employer.dat" (locked against other copies of the programs) and mends
// what a stop left: the program's temporary files that no running copy
// holds are removed from the data directory, an unfinished entry of the
// journal is written (records/Journal.h), a partial last record is cut
// back, then RepairAtSetUp (the stale-entry rule included); then it reads
// the heads of "contacts.dat" and drops the entries that belong to no
// employer in their record (DropStrayContacts), and writes it afresh when
// most of it is bodies no entry uses any more (CompactContacts). False, with
// nothing mended, when "employer.dat" could not be opened: the file
// table's handler has said why. False, with nothing opened nor written,
// when a data file is unusable: `refused` (when given) receives
// UnusableDataFile's text. `notices`, when given, receives one line for
// each thing mended that the user is told of (a record cut back, a half
// entry removed, an index file that cannot be written).
bool SetUpDataFiles(EmployerStore& store, std::string* refused = nullptr,
                    std::vector<std::string>* notices = nullptr);

}  // namespace records
