// SPDX-License-Identifier: MIT
// The weekly extraction run. It asks for the merge file, the label device
// and whether the device is Epson compatible, then reads the local index
// file of today's cycle week, the distant one of today's week of the
// quarter and, in the first week of a quarter, the contractor or the agency
// file, and for every listed record that belongs in that file now (once a
// run) shows its card, writes its merge line and prints its label. Once
// the merge file and the device are closed, the employers whose merge line
// and label were written get today's date in their history and a row in
// the work-search log.
//
// An employer that is stopped, or paused until a day after today
// (records/ContactDetails.h), is passed over as a deleted record is: no card,
// merge line, label, history date or log row. The contact details of the
// week's employers (for the CSV merge file and the log) are read once, before
// the questions, with one read of the side file.
//
// The merge file and the labels are outputs chosen from their names
// (app/RunOutputs.h): the merge lines or CSV; the label stream or PDF label
// sheets, whose sheet is asked for in place of the Epson question. The run
// reads: ask for the names, make the outputs, write each employer to each
// output, finish and close them, record what was sent.
//
// Failures go to the error handler through the file table: a missing index
// file (53) is passed over. A merge file or device name that cannot be used
// (the handler's message stays on the screen above) is asked again, and so
// is one that is a data file of the program or the run's other output (75);
// an empty answer after such a failure ends the run, writing nothing. The
// merge file replaces the old one only when the run ends whole. Labels that
// a print queue failed to print are kept in the data directory as
// "labels-unprinted-<YYYY-MM-DD>.prn", and the screen says so.
//
// The merge file and the labels are written through the file table's
// buffers, each label as one write: a printer that runs out of paper or
// stops answering is met at a label, and the retry prints that label again
// whole. The card of a record is built only when a frame is due, when a
// failure is reported (over the card of the record at hand) and for the
// last record.
#include "app/ExtractionRun.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/Applications.h"
#include "app/EmailRun.h"
#include "app/LabelPdf.h"
#include "app/Letter.h"
#include "app/LetterPdf.h"
#include "app/RunOutputs.h"
#include "console/Console.h"
#include "platform/FileKind.h"
#include "platform/Files.h"
#include "platform/PdfPages.h"
#include "platform/ScopedFailureHandler.h"
#include "records/ContactDetails.h"
#include "records/DataDirectory.h"
#include "records/EmployerFile.h"
#include "records/IndexFiles.h"
#include "records/RecordCard.h"
#include "records/Settings.h"
#include "session/ErrorHandler.h"
#include "session/OutputNames.h"
#include "session/UserSettings.h"
#include "text/LineWrap.h"
#include "text/Transcode.h"

namespace app {

namespace {

constexpr std::string_view MergeQuestion =
    "Enter is the Merge file d:\\path\\file.ext you want written ";
constexpr std::string_view DeviceQuestion =
    "Enter the device name you wish to type extracted labels to";

// What one run writes to and how, and its working space.
struct Run {
  int mergeFile = 0;
  int labelDevice = 0;
  // The outputs, in the order each employer is written to them: the merge
  // file, then the labels.
  std::vector<std::unique_ptr<RunOutput>> outputs;
  // The card of the last record extracted is not on the screen yet: its
  // number and contents (the current record may have moved on since to one
  // that is deleted or could not be read).
  bool cardPending = false;
  int16_t cardNumber = 0;
  records::EmployerRecord cardRecord;
  // The records extracted so far, by number: each goes out once a run.
  std::vector<bool> extracted = std::vector<bool>(32768, false);
  // The employers written to every output without failure.
  std::vector<Application> sent;
  // The run makes the letters (the merge file is their PDF), of these.
  bool letters = false;
  LetterSources letterSources;
  // The employers of a run with letters that have no address to post to:
  // they get a letter but no label, and are logged as "no address".
  int withoutAddress = 0;
  // The employers due this week: extracted, whatever became of them.
  int due = 0;
  // Today, for the status rule.
  records::ContactDate today = 0;
  // The contact details of the week's employers, by record number, with
  // the owner check of the employer each belongs to.
  std::unordered_map<int16_t, records::OwnedContact> contacts;
  // The e-mail channel, when the run has one.
  std::unique_ptr<EmailRun> email;
};

// Reads the contact details of every employer the week's index files name
// (the index files are read twice: their entries are a few bytes each).
void ReadContactsOfTheWeek(Program& program, Run& run) {
  if (!records::HasContactBodies(program.store.contacts)) return;
  std::vector<int16_t> numbers;
  std::vector<bool> seen(32768, false);
  for (const records::IndexWeek& file : records::IndexFilesOfTheWeek(program.schedule)) {
    const std::string name = records::IndexFileName(program.store.dataPrefix, file.kind, file.week);
    if (platform::FileKindOf(name) != platform::FileKind::Regular) continue;
    if (!program.files.Open(records::IndexFileNumber, name, platform::OpenMode::Input)) continue;
    records::ForEachIndexBlock(program.files, records::IndexFileNumber,
                               [&](std::span<const int16_t> entries) {
                                 for (int16_t n : entries) {
                                   if (n < 1 || seen[static_cast<std::size_t>(n)]) continue;
                                   seen[static_cast<std::size_t>(n)] = true;
                                   numbers.push_back(n);
                                 }
                               });
    program.files.Close(records::IndexFileNumber);
  }
  std::vector<std::optional<records::OwnedContact>> read =
      records::ReadCurrentContacts(program.store, numbers);
  for (std::size_t k = 0; k < numbers.size(); ++k) {
    if (read[k]) run.contacts.emplace(numbers[k], std::move(*read[k]));
  }
}

// Puts the card of the last record extracted on the screen when it is not there.
void BuildPendingCard(Program& program, Run& run) {
  if (!run.cardPending) return;
  run.cardPending = false;
  records::RecordCard(program.console, run.cardNumber, run.cardRecord);
}

// While it stands, a failure is reported over the card of the record at hand.
class CardBeforeMessages {
 public:
  CardBeforeMessages(Program& program, Run& run) : errors_(program.errors) {
    errors_.beforeMessage = [&program, &run] { BuildPendingCard(program, run); };
  }
  ~CardBeforeMessages() { errors_.beforeMessage = {}; }
  CardBeforeMessages(const CardBeforeMessages&) = delete;
  CardBeforeMessages& operator=(const CardBeforeMessages&) = delete;

 private:
  session::ErrorHandler& errors_;
};

// Where labels that could not be printed today are kept.
std::string UnprintedLabelsName(Program& program) {
  const platform::CalendarDate today = program.console.clock.Today();
  return program.store.dataPrefix + "labels-unprinted-" + platform::IsoDate(today) + ".prn";
}

// Says where the labels that could not be printed were kept, if any were.
void ReportUnprintedLabels(Program& program) {
  const std::string& kept = program.files.UnprintedKept();
  if (kept.empty()) return;
  program.console.screen.WriteLine("The labels were not printed. They are kept in");
  // The system's name (UTF-8) in the screen's characters.
  program.console.screen.WriteLine(text::SystemTextToCp437(kept));
}

// Writes `text` on rows of its own, broken between words before column 80.
void WriteWrapped(console::Screen& screen, std::string_view text) {
  constexpr std::size_t Width = 79;
  while (text.size() > Width) {
    std::size_t cut = text.rfind(' ', Width);
    if (cut == std::string_view::npos || cut == 0) cut = Width;
    screen.WriteLine(text.substr(0, cut));
    text.remove_prefix(cut);
    while (text.starts_with(' ')) text.remove_prefix(1);
  }
  screen.WriteLine(text);
}

// The names the settings give to files of the user's own (the letter
// template, the CV), which no output may be.
void RefuseSettingsFiles(Program& program, std::vector<std::string>& refused) {
  const records::Settings settings =
      records::ReadSettingsFile(program.files, program.store.dataPrefix).settings;
  for (const std::string* named : {&settings.letter, &settings.cv}) {
    if (!named->empty()) refused.push_back(FileNamedInSettings(program.store.dataPrefix, *named));
  }
}

// The week the next employers are due in, as the files stand today: its
// cycle week and how many employers its run would send (0 when none of the
// next LookAheadWeeks has any).
struct NextDue {
  int cycleWeek = 0;
  int employers = 0;
};
constexpr int LookAheadWeeks = 13;

NextDue NextDueWeek(Program& program) {
  // A forecast: a file that is missing or cannot be read counts nobody.
  platform::ScopedFailureHandler quiet(
      program.files, [](platform::ErrorCode) { return platform::ErrorAction::ContinueNext; });
  using namespace std::chrono;
  const platform::CalendarDate today = program.console.clock.Today();
  const sys_days day{year{today.year} / month{static_cast<unsigned>(today.month)} /
                     std::chrono::day{static_cast<unsigned>(today.day)}};
  for (int week = 1; week <= LookAheadWeeks; ++week) {
    const year_month_day then{day + days{7 * week}};
    const calendar::ScheduleNumbers schedule = calendar::ComputeSchedule(
        calendar::MakeDateText(static_cast<int16_t>(static_cast<unsigned>(then.month())),
                               static_cast<int16_t>(static_cast<unsigned>(then.day())),
                               static_cast<int16_t>(static_cast<int>(then.year()))));
    std::vector<bool> counted(32768, false);
    int employers = 0;
    for (const records::IndexWeek& file : records::IndexFilesOfTheWeek(schedule)) {
      const std::string name =
          records::IndexFileName(program.store.dataPrefix, file.kind, file.week);
      if (platform::FileKindOf(name) != platform::FileKind::Regular) continue;
      if (!program.files.Open(records::IndexFileNumber, name, platform::OpenMode::Input)) continue;
      records::ForEachIndexBlock(
          program.files, records::IndexFileNumber, [&](std::span<const int16_t> entries) {
            records::EmployerReader reader(program.store, entries);
            records::EmployerRecord record;
            for (int16_t n : entries) {
              if (n < 1 || n > program.store.recordCount || counted[static_cast<std::size_t>(n)])
                continue;
              if (!reader.Read(n, record) || !records::BelongsIn(file.kind, file.week, record))
                continue;
              counted[static_cast<std::size_t>(n)] = true;
              ++employers;
            }
          });
      program.files.Close(records::IndexFileNumber);
    }
    if (employers > 0) return {schedule.cycleWeek, employers};
  }
  return {};
}

// The screen that ends a run with letters or e-mail: what each output made, the
// employers without an address, and how many applications were logged
// (`count`; none of the run's outputs unless `logged`).
void ShowClosingScreen(Program& program, const Run& run, bool logged, std::size_t count) {
  std::string made;
  if (run.email && run.email->Written() > 0) made = run.email->Made();
  for (const std::unique_ptr<RunOutput>& output : run.outputs) {
    if (!made.empty()) made += ", ";
    made += output->Made();
  }
  made +=
      "; " + std::to_string(count) + (count == 1 ? " application" : " applications") + " logged";
  console::Screen& screen = program.console.screen;
  screen.SetColour(console::PlainColours);
  screen.Clear();
  screen.WriteLine("The run is over.");
  screen.LineEnd();
  if (run.due == 0) {
    const NextDue next = NextDueWeek(program);
    made = next.employers == 0
               ? "Nobody is due this week, nor in the next " + std::to_string(LookAheadWeeks) +
                     " weeks"
               : "Nobody is due this week; the next employers are due in week " +
                     std::to_string(next.cycleWeek) + " (" + std::to_string(next.employers) +
                     (next.employers == 1 ? " employer)" : " employers)");
  }
  const std::string lines = text::WrapLines(made, 79);
  for (std::size_t at = 0; at < lines.size();) {
    const std::size_t end = lines.find('\n', at);
    screen.WriteLine(text::SystemTextToCp437(lines.substr(at, end - at)));
    at = end == std::string::npos ? lines.size() : end + 1;
  }
  if (run.withoutAddress > 0) {
    screen.WriteLine(run.withoutAddress == 1 ? "1 employer has no address: no label"
                                             : std::to_string(run.withoutAddress) +
                                                   " employers have no address: no label");
  }
  if (!logged) screen.WriteLine("Nothing was logged: the run did not end whole.");
  screen.LineEnd();
  console::AskAnyLine(program.console, "press RETURN/ENTER to continue");
}

// One entry of an opened index file: the record, if it belongs in this file
// now and was not extracted before in this run, is shown, merged and
// labelled. Other entries (a deleted record, a slot reused by another
// employer, a code or week changed since, a number beyond the last record)
// are passed over; one below 1 is a bad record number (63), which ends the
// program.
void ExtractEntry(Program& program, Run& run, const records::IndexWeek& file,
                  records::EmployerReader& reader, int16_t entry) {
  if (entry > program.store.recordCount) return;
  if (entry >= 1 && run.extracted[static_cast<std::size_t>(entry)]) return;
  program.currentNumber = entry;
  // A record that could not be read is passed over rather than sent out
  // with the previous employer's data.
  if (!reader.Read(program.currentNumber, program.current)) return;
  if (!records::BelongsIn(file.kind, file.week, program.current)) return;
  const uint32_t owner = records::OwnerCheck(program.current);
  if (const records::ContactHead* head = records::HeadFor(program.store.contacts, entry, owner);
      head && records::IsPassedOver(head->status, head->pauseUntil, run.today)) {
    return;
  }
  run.extracted[static_cast<std::size_t>(entry)] = true;
  ++run.due;
  if (console::FrameDue(program.console)) {
    run.cardPending = false;
    records::RecordCard(program.console, program.currentNumber, program.current);
    console::Show(program.console);
  } else {
    run.cardPending = true;
    run.cardNumber = program.currentNumber;
    run.cardRecord = program.current;
  }
  // An employer with an e-mail address gets a message instead of the post.
  if (run.email && run.email->Take(entry, program.current)) return;
  static const records::ContactDetails none;
  const auto found = run.contacts.find(entry);
  const records::ContactDetails& contact =
      found != run.contacts.end() && found->second.owner == owner ? found->second.details : none;
  const bool noAddress = run.letters && !HasPostalAddress(program.current);
  run.withoutAddress += noAddress;
  bool written = true;
  for (const std::unique_ptr<RunOutput>& output : run.outputs) {
    if (noAddress && output->NeedsAddress()) continue;
    written = output->Write(entry, program.current, contact) && written;
  }
  if (written)
    run.sent.push_back(
        {entry, program.current, contact, noAddress ? NoPostalAddress : MailedApplication});
}

// Every entry of one opened index file, in file order, the file read a block
// at a time and the records of a block read together where they lie close.
void ExtractIndexFile(Program& program, Run& run, const records::IndexWeek& file) {
  records::ForEachIndexBlock(program.files, records::IndexFileNumber,
                             [&](std::span<const int16_t> entries) {
                               records::EmployerReader reader(program.store, entries);
                               for (int16_t entry : entries)
                                 ExtractEntry(program, run, file, reader, entry);
                             });
}

// Opens the index file of one week and extracts it; a file that does not
// exist (53) is passed over, and so is one that is no regular file (75,
// reported: a pipe there would otherwise hold the run in its opening).
void ExtractWeek(Program& program, Run& run, const records::IndexWeek& file) {
  const records::IndexKind kind = file.kind;
  const int week = file.week;
  program.errors.lastErrorCode = 0;
  program.files.Open(records::IndexFileNumber,
                     records::IndexFileName(program.store.dataPrefix, kind, week),
                     platform::OpenMode::Input);
  if (program.errors.lastErrorCode == platform::Error::FileNotFound) return;
  if (program.errors.lastErrorCode == platform::Error::PathFileAccessError &&
      !program.files.IsOpen(records::IndexFileNumber)) {
    return;
  }
  // After any other failure of the opening, the reading of the file that is
  // not open fails in its turn (52), which ends the program.
  ExtractIndexFile(program, run, file);
  program.files.Close(records::IndexFileNumber);
}

// Whether the faces of a PDF (with `paragraphs`, a letters PDF) are
// installed; otherwise says which is missing and how to install it, and the
// name is asked again: the PDF would show letters outside ASCII as boxes.
bool PdfFontsInstalled(Program& program, bool paragraphs) {
  const std::string missing = platform::MissingPdfFont(paragraphs);
  if (missing.empty()) return true;
  program.console.screen.WriteLine("the font " + missing +
                                   " is not installed: install fonts-dejavu-core");
  return false;
}

}  // namespace

const std::string_view NothingWritten = "Nothing was written.";

bool ExtractionRun(Program& program) {
  console::Console& console = program.console;
  platform::FileTable& files = program.files;
  console.screen.SetColour(console::PlainColours);
  console.screen.Clear();

  // Messages an earlier run left unsent are offered first; the run's own
  // questions then start on a clear screen.
  if (OfferEarlierMessages(program)) console.screen.Clear();

  Run run;
  const platform::CalendarDate today = console.clock.Today();
  run.today = today.year * 10000 + today.month * 100 + today.day;
  CardBeforeMessages cardBeforeMessages(program, run);
  // Read before the outputs are opened, while a file number is surely free.
  ReadContactsOfTheWeek(program, run);
  std::vector<std::string> refused = records::DataFileNames(program.store.dataPrefix);
  RefuseSettingsFiles(program, refused);
  for (const std::string& folder : records::DataFolderNames(program.store.dataPrefix))
    refused.push_back(folder);
  std::string mergeName;
  // The index files are opened under their own number while the run's
  // files are open.
  run.mergeFile = files.FreeNumber({records::IndexFileNumber});
  // Letters need their template, checked before anything is written.
  auto lettersReady = [&program, &run](const std::string& name) {
    run.letters = IsLettersName(name);
    return !run.letters ||
           (PdfFontsInstalled(program, true) &&
            ReadyLetters(program, run.letterSources.settings, run.letterSources.letter));
  };
  if (!session::AskOutputFile(program, MergeQuestion, run.mergeFile, platform::OpenMode::Output,
                              refused, mergeName, {}, lettersReady)) {
    return false;
  }
  console.screen.LineEnd();
  run.letterSources.date = LetterDate(today, run.letterSources.settings.dateFormat);
  run.outputs.push_back(MakeMergeOutput(files, run.mergeFile, mergeName, today,
                                        run.letters ? &run.letterSources : nullptr));

  refused.push_back(mergeName);
  std::string deviceName;
  run.labelDevice = files.FreeNumber({records::IndexFileNumber, run.mergeFile});
  files.SetUnprintedName(UnprintedLabelsName(program));
  const auto labelsReady = [&program](const std::string& name) {
    return !IsPdfName(name) || PdfFontsInstalled(program, false);
  };
  if (!session::AskOutputFile(program, DeviceQuestion, run.labelDevice, platform::OpenMode::Device,
                              refused, deviceName, LabelOpenMode, labelsReady)) {
    files.Discard(run.mergeFile);
    return false;
  }
  console.screen.LineEnd();

  // What the recording of the applications says, when not all went well.
  std::vector<std::string> recording;
  bool logged = false;
  std::size_t loggedCount = 0;
  try {
    LabelSheetMemory sheets;
    if (IsPdfName(deviceName)) {
      sheets.remembered = session::ReadUserSettings(program).labelSheet;
      sheets.refused = refused;
    }
    std::unique_ptr<RunOutput> labels =
        MakeLabelOutput(console, files, run.labelDevice, deviceName, sheets);
    if (!labels) {
      // Given up at the sheet questions: both files as they were.
      files.Discard(run.labelDevice);
      files.Discard(run.mergeFile);
      return false;
    }
    run.outputs.push_back(std::move(labels));
    // The sheet chosen is where the sheet menu starts next time.
    if (!sheets.chosen.empty() && sheets.chosen != sheets.remembered) {
      records::RememberSetting(files, program.store.dataPrefix, "label_sheet", sheets.chosen,
                               ExampleSettings);
    }
    run.email = AskForEmail(program);

    for (const records::IndexWeek& file : records::IndexFilesOfTheWeek(program.schedule)) {
      ExtractWeek(program, run, file);
    }
    // The last record's card is shown, also after a run shorter than a frame.
    if (run.cardPending) {
      BuildPendingCard(program, run);
      console::Show(console);
    }

    // Every output is made whole before any is put in place or printed.
    bool whole = true;
    for (const std::unique_ptr<RunOutput>& output : run.outputs) whole = output->Finish() && whole;
    // The label file (when it is a regular file) is flushed to disk while
    // the merge file is flushed and put in place: the two wait on nothing of
    // each other. Its Close waits for that flush, so both are on disk
    // before anything is recorded.
    files.BeginFlushToDisk(run.labelDevice);
    for (const std::unique_ptr<RunOutput>& output : run.outputs) whole = output->Close() && whole;
    // Only what reached its merge file and was printed is recorded as sent;
    // the messages are recorded as they went (app/EmailRun.h).
    std::vector<Application> recorded;
    logged = whole && files.UnprintedKept().empty();
    if (logged) recorded = std::move(run.sent);
    if (run.email) {
      std::vector<Application> mailed = run.email->Finish();
      recorded.insert(recorded.end(), mailed.begin(), mailed.end());
    }
    loggedCount = recorded.size();
    const RecordingOutcome outcome = RecordApplications(program, recorded);
    recording = outcome.lines;
    if (!outcome.recorded) {
      logged = false;
      loggedCount = 0;
    }
  } catch (const session::ProgramEnd&) {
    // Closing runs the print command, which may keep the labels unprinted.
    session::CloseAfterEnd(files);
    ReportUnprintedLabels(program);
    throw;
  } catch (const console::LeaveRequested&) {
    // Ctrl+C and Y part way (at the Epson question or a printer's prompt):
    // nothing of this run is put in place, printed or recorded.
    files.Discard(run.labelDevice);
    files.Discard(run.mergeFile);
    throw;
  }
  if (!files.UnprintedKept().empty()) {
    ReportUnprintedLabels(program);
    console::AskAnyLine(console, "press RETURN/ENTER to continue");
  }
  if (!recording.empty()) {
    // Said below the last card, read before the menu replaces it.
    if (console.screen.Column() > 1) console.screen.LineEnd();
    for (const std::string& line : recording) WriteWrapped(console.screen, line);
    console::AskAnyLine(console, "press RETURN/ENTER to continue");
  }
  if (run.letters || (run.email && run.email->Written() > 0))
    ShowClosingScreen(program, run, logged, loggedCount);
  return true;
}

}  // namespace app
