// SPDX-License-Identifier: MIT
#include "records/DataDirectory.h"

#include <sys/stat.h>

#include "platform/Leftovers.h"
#include "platform/PathFacts.h"
#include "records/ContactDetails.h"
#include "records/ExtractionCodes.h"
#include "records/IndexFiles.h"
#include "records/Journal.h"
#include "records/SetUpRepair.h"
#include "records/Settings.h"
#include "text/AsciiCase.h"

namespace records {

std::string CommandTextOf(const std::vector<std::string>& arguments) {
  std::string joined;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) joined += ' ';
    joined += arguments[i];
  }
  std::size_t first = joined.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : joined.substr(first);
}

std::vector<std::string> DataFileNames(const std::string& dataPrefix) {
  std::vector<std::string> names = {dataPrefix + std::string(EmployerFileName),
                                    dataPrefix + std::string(DeletedFileName)};
  for (int week = 1; week <= LocalWeeks; ++week) {
    names.push_back(IndexFileName(dataPrefix, IndexKind::LocalIndex, week));
  }
  for (int week = 1; week <= DistantWeeks; ++week) {
    names.push_back(IndexFileName(dataPrefix, IndexKind::DistantIndex, week));
  }
  names.push_back(IndexFileName(dataPrefix, IndexKind::AgencyIndex, 0));
  names.push_back(IndexFileName(dataPrefix, IndexKind::ContractorIndex, 0));
  names.push_back(dataPrefix + std::string(WorkLogName));
  names.push_back(SettingsFileName(dataPrefix));
  names.push_back(dataPrefix + std::string(DefaultLetterTemplateName));
  names.push_back(dataPrefix + std::string(ContactFileName));
  names.push_back(dataPrefix + std::string(JournalName));
  return names;
}

std::vector<std::string> DataFolderNames(const std::string& dataPrefix) {
  return {dataPrefix + std::string(OutboxName) + "/", dataPrefix + std::string(SentName) + "/"};
}

namespace {

// The program's name as it is looked for: in capitals, in the command text
// made capitals, so that it is found in any letter case.
constexpr std::string_view ProgramName = "FERLINT";

}  // namespace

Prefixes CutPrefixes(std::string_view commandText) {
  Prefixes prefixes;
  const std::string upper = text::AsciiUpper(std::string(commandText));
  std::size_t blank = commandText.find(' ');
  // The program's own path is the first word: its last "ferlint" is the
  // program's name, so a directory named after the program earlier in the
  // path does not cut the prefix short. Without the name in the first word,
  // the first place of it anywhere counts.
  std::string_view firstWord = std::string_view(upper).substr(0, blank);
  std::size_t found = firstWord.rfind(ProgramName);
  if (found == std::string::npos) found = upper.find(ProgramName);
  if (found != std::string::npos) prefixes.loaderPrefix = std::string(commandText.substr(0, found));
  if (blank != std::string_view::npos)
    prefixes.dataPrefix = std::string(commandText.substr(blank + 1));
  return prefixes;
}

RunStart StartOfRun(std::string_view commandText, platform::Clock& clock) {
  RunStart start;
  start.schedule = calendar::ComputeSchedule(calendar::TodayText(clock));
  start.prefixes = CutPrefixes(commandText);
  return start;
}

namespace {

// What a file that is not a regular file is, in the words of the message.
std::string_view KindName(mode_t mode) {
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISREG(mode)) return "a regular file";
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a named pipe (FIFO)";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// Cuts "employer.dat" back to whole records when its last one is partial
// (a stop in the middle of adding it): what is left of it is no employer.
void CutPartialRecord(EmployerStore& store, std::vector<std::string>& notices) {
  int64_t length = 0;
  if (!store.files.Length(EmployerFileNumber, length)) return;
  const int64_t partial = length % RecordLength;
  if (partial == 0) return;
  if (store.files.Truncate(EmployerFileNumber, length - partial) &&
      store.files.FlushToDisk(EmployerFileNumber)) {
    notices.push_back("employer.dat ended in part of a record (" + std::to_string(partial) +
                      " bytes); removed");
  }
  SetRecordCount(store);
}

}  // namespace

std::string UnusableDataFile(const std::string& dataPrefix) {
  const std::vector<std::string> names = DataFileNames(dataPrefix);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    struct stat info {};
    if (::lstat(name.c_str(), &info) != 0) continue;  // absent: made when needed
    if (!S_ISREG(info.st_mode)) {
      return name + " is " + std::string(KindName(info.st_mode)) +
             ", not a regular file:\nferlint works only on regular files of its own. Move it away "
             "and start again.";
    }
    // The index files follow the first two names.
    const bool index = i >= 2 && i < 2 + LocalWeeks + DistantWeeks + 2;
    if (index && info.st_size > LargestIndexFile) {
      return name +
             " is larger than 64 MiB, far more than an index file holds:\nit is not one of "
             "ferlint's. Move it away and start again.";
    }
  }
  // The mail folders, and the three folders of each, are folders under
  // their own names: a link there would send the messages written, or
  // those sent, somewhere else.
  for (const std::string& mailFolder : DataFolderNames(dataPrefix)) {
    for (const char* part : {"", "tmp", "new", "cur"}) {
      const std::string name = mailFolder + part;
      const std::string shown = name.back() == '/' ? name.substr(0, name.size() - 1) : name;
      struct stat info {};
      if (::lstat(shown.c_str(), &info) != 0) continue;  // absent: made when needed
      if (!S_ISDIR(info.st_mode)) {
        return shown + " is " + std::string(KindName(info.st_mode)) +
               ", not a folder:\nferlint keeps its mail only in folders of its own. Move it away "
               "and start again.";
      }
    }
  }
  return "";
}

bool SetUpDataFiles(EmployerStore& store, std::string* refused, std::vector<std::string>* notices) {
  std::vector<std::string> said;
  if (std::string problem = UnusableDataFile(store.dataPrefix); !problem.empty()) {
    if (refused != nullptr) *refused = std::move(problem);
    return false;
  }
  LoadDeletedList(store);
  OpenEmployerFile(store);
  if (!store.files.IsOpen(EmployerFileNumber)) return false;
  // Under the lock of "employer.dat" no other copy works on the directory:
  // what a killed one left is put right now.
  platform::RemoveLeftovers(platform::ParentOf(store.dataPrefix + std::string(EmployerFileName)));
  if (CompleteJournal(store)) {
    SetRecordCount(store);
    said.push_back("A change that a stop cut short was finished");
  }
  if (!JournalWritable(store.files, store.dataPrefix)) {
    // Changes are written in place all the same: without the journal a stop
    // in the middle of one can leave a record half changed.
    said.push_back(std::string(JournalName) +
                   " cannot be written: a stop may leave a change half made until it can");
  }
  CutPartialRecord(store, said);
  SetUpRepairs repairs = RepairAtSetUp(store);
  said.insert(said.end(), repairs.notices.begin(), repairs.notices.end());
  LoadContactHeads(store);
  DropStrayContacts(store);
  if (ContactsWantCompacting(store.contacts)) {
    // An entry of the journal is never written again into the new file.
    SettleJournal(store.files, store.dataPrefix);
    CompactContacts(store);
  }
  if (notices != nullptr) *notices = std::move(said);
  return true;
}

}  // namespace records
