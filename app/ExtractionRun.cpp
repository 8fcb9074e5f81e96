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
// Merge file: one line per extracted employer, in extraction order:
//   personnel "\" company "\" location "\" address "\" cityStateZip "\" note CR LF
// each field without its trailing blanks (byte 32 only); never wrapped.
//
// Label stream, written to the device as typed (a file, a device, a print
// queue "lp:"/"lp:NAME"):
//   in Epson mode once at the start: 27 67 6  27 65 10  27 77  27 120 1
//   per employer: one line for each of personnel, company, location, address
//   and cityStateZip that is not all blanks:
//     t blanks, the 42 characters as stored, CR LF
//   the company line twice over itself for bold print:
//     t blanks, 42 characters, CR, t blanks, 42 characters, CR LF
//   where t centres the text on column 21: n = 21 - L/2 rounded halves to
//   even (L the length without trailing blanks), t = n - 1 (0 when n is 0);
//   then in Epson mode one form feed (12), otherwise empty lines (CR LF) up
//   to 7 lines per label.
//
// A merge file named "*.csv" is written as CSV instead (app/MergeCsv.h), a
// label device named "*.pdf" as a PDF of label sheets (app/LabelPdf.h); the
// sheet is asked for in place of the Epson question. Both are Output files:
// put in place whole when the run ends, or not at all.
//
// Failures go to the error handler through the file table: a missing index
// file (53) is passed over. A merge file or device name that cannot be used
// (the handler's message stays on the screen above) is asked again, and so
// is one that is a data file of the program or the run's other output (75);
// an empty answer after such a failure ends the run, writing nothing. The
// merge file replaces the old one only when the run ends whole. Labels that
// a print queue failed to print are kept in the data directory as
// "labels-unprinted-<YYYY-MM-DD>.prn", and the screen says so.
#include "app/ExtractionRun.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/Applications.h"
#include "app/ErrorHandler.h"
#include "app/LabelPdf.h"
#include "app/MergeCsv.h"
#include "app/OutputNames.h"
#include "console/Console.h"
#include "platform/Files.h"
#include "platform/PaperSize.h"
#include "records/EmployerFile.h"
#include "records/IndexFiles.h"
#include "records/RecordCard.h"
#include "text/NumberText.h"

namespace app {

const std::string EpsonSetup("\x1b" "C" "\x06" "\x1b" "A" "\x0a" "\x1b" "M" "\x1b" "x" "\x01", 11);

namespace {

constexpr std::string_view MergeQuestion =
    "Enter is the Merge file d:\\path\\file.ext you want written ";
constexpr std::string_view DeviceQuestion =
    "Enter the device name you wish to type extracted labels to";
constexpr std::string_view EpsonQuestion = "Is this device Epson Compatible (Y,N)";

constexpr double LabelCentre = 21.0;
constexpr int LabelHeight = 7;
constexpr std::string_view LineEnd = "\r\n";

// What one run writes to and how.
struct Run {
  int mergeFile = 0;
  int labelDevice = 0;
  bool epsonMode = false;
  bool csvMerge = false;
  platform::CalendarDate date;
  // The labels as a PDF of label sheets, instead of the label stream.
  std::unique_ptr<LabelPdf> labelPdf;
  // The records extracted so far, by number: each goes out once a run.
  std::vector<bool> extracted = std::vector<bool>(32768, false);
  // The employers whose merge line and label were written without failure.
  std::vector<Application> sent;
};

std::string UpperCase(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

bool AllBlanks(std::string_view field) { return field.find_first_not_of(' ') == std::string_view::npos; }

// The number of blanks that centre a field's text on the label.
std::size_t LeadingBlanks(std::string_view field) {
  const double length = static_cast<double>(records::WithoutTrailingBlanks(field).size());
  const double n = text::RoundHalfEven(LabelCentre - length / 2.0);
  return n >= 1.0 ? static_cast<std::size_t>(n) - 1 : 0;
}

// A file number that is free and is none of `taken` (the index files are
// opened under their own number while the run's files are open).
int FreeNumberBesides(const platform::FileTable& files, std::initializer_list<int> taken) {
  for (int number = 1; number <= platform::FileTable::HighestFileNumber; ++number) {
    if (files.IsOpen(number)) continue;
    bool isTaken = false;
    for (int t : taken) isTaken = isTaken || t == number;
    if (!isTaken) return number;
  }
  return platform::FileTable::HighestFileNumber;
}

// Where labels that could not be printed today are kept.
std::string UnprintedLabelsName(Program& program) {
  const platform::CalendarDate today = program.console.clock.Today();
  char date[16];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", today.year, today.month, today.day);
  return program.dataPrefix + "labels-unprinted-" + date + ".prn";
}

// Says where the labels that could not be printed were kept, if any were.
void ReportUnprintedLabels(Program& program) {
  const std::string& kept = program.files.UnprintedKept();
  if (kept.empty()) return;
  program.console.screen.WriteLine("The labels were not printed. They are kept in");
  program.console.screen.WriteLine(kept);
}

// A label device named "*.pdf" is a file of label sheets, written whole.
platform::OpenMode LabelDeviceMode(const std::string& name) {
  return IsPdfName(name) ? platform::OpenMode::Output : platform::OpenMode::Device;
}

// Every entry of one opened index file, in file order: each record that
// belongs in this file now and was not extracted before in this run is
// shown, merged and labelled. Other entries (a deleted record, a slot
// reused by another employer, a code or week changed since) are passed over.
void ExtractIndexFile(Program& program, Run& run, const records::IndexWeek& file) {
  std::vector<int16_t> entries;
  if (!records::ReadIndexEntries(program.files, records::IndexFileNumber, entries)) return;
  for (int16_t entry : entries) {
    if (entry >= 1 && run.extracted[static_cast<std::size_t>(entry)]) continue;
    program.currentNumber = entry;
    // A record that could not be read is passed over rather than sent out
    // with the previous employer's data.
    if (!records::ReadEmployer(program.store, program.currentNumber, program.current)) continue;
    if (!records::BelongsIn(file.kind, file.week, program.current)) continue;
    run.extracted[static_cast<std::size_t>(entry)] = true;
    records::RecordCard(program.console, program.currentNumber, program.current);
    console::ShowDuringWork(program.console);
    bool written = program.files.Write(
        run.mergeFile, run.csvMerge ? CsvRow(program.current, program.currentNumber, run.date)
                                    : MergeLine(program.current));
    if (run.labelPdf) {
      // A PDF's writes go out page by page; its failures are the document's.
      run.labelPdf->Add(program.current);
    } else {
      for (const std::string& line : LabelLines(program.current, run.epsonMode)) {
        written = program.files.Write(run.labelDevice, line) && written;
      }
    }
    if (written) run.sent.push_back({entry, program.current});
  }
}

// Opens the index file of one week and extracts it; a file that does not
// exist (53) is passed over.
void ExtractWeek(Program& program, Run& run, const records::IndexWeek& file) {
  const records::IndexKind kind = file.kind;
  const int week = file.week;
  program.errors.lastErrorCode = 0;
  program.files.Open(records::IndexFileNumber,
                     records::IndexFileName(program.dataPrefix, kind, week),
                     platform::OpenMode::Input);
  if (program.errors.lastErrorCode == platform::Error::FileNotFound) return;
  // After any other failure of the opening, the reading of the file that is
  // not open fails in its turn (52), which ends the program.
  ExtractIndexFile(program, run, file);
  program.files.Close(records::IndexFileNumber);
}

}  // namespace

void ExtractionRun(Program& program) {
  console::Console& console = program.console;
  platform::FileTable& files = program.files;
  console.screen.SetColour(7, 0);
  console.screen.Clear();

  Run run;
  std::vector<std::string> refused = DataFileNames(program.dataPrefix);
  std::string mergeName;
  run.mergeFile = FreeNumberBesides(files, {records::IndexFileNumber});
  if (!AskOutputFile(program, MergeQuestion, run.mergeFile, platform::OpenMode::Output, refused,
                     mergeName)) {
    return;
  }
  // Should the run end part way, the old merge file stays.
  files.KeepOnlyWhenClosed(run.mergeFile);
  console.screen.LineEnd();
  run.csvMerge = IsCsvName(mergeName);
  run.date = console.clock.Today();
  if (run.csvMerge) files.Write(run.mergeFile, CsvHeader());

  refused.push_back(mergeName);
  std::string deviceName;
  run.labelDevice = FreeNumberBesides(files, {records::IndexFileNumber, run.mergeFile});
  files.SetUnprintedName(UnprintedLabelsName(program));
  if (!AskOutputFile(program, DeviceQuestion, run.labelDevice, platform::OpenMode::Device, refused,
                     deviceName, LabelDeviceMode)) {
    files.Discard(run.mergeFile);
    return;
  }
  console.screen.LineEnd();

  try {
    if (IsPdfName(deviceName)) {
      // Complete or nothing: should the run end part way, the old file stays.
      files.KeepOnlyWhenClosed(run.labelDevice);
      run.labelPdf = std::make_unique<LabelPdf>(files, run.labelDevice,
                                                AskLabelSheet(console, platform::SystemPaper()));
    } else {
      run.epsonMode = UpperCase(console::AskLine(console, EpsonQuestion)) == "Y";
      if (run.epsonMode) files.Write(run.labelDevice, EpsonSetup);
    }

    for (const records::IndexWeek& file : records::IndexFilesOfTheWeek(program.schedule)) {
      ExtractWeek(program, run, file);
    }

    const bool pdfDone = !run.labelPdf || run.labelPdf->Finish();
    // A file that could not be opened received nothing and is not closed.
    const bool mergeDone = !files.IsOpen(run.mergeFile) || files.Close(run.mergeFile);
    const bool labelsDone = !files.IsOpen(run.labelDevice) || files.Close(run.labelDevice);
    // Only what reached its merge file and was printed is recorded as sent.
    if (pdfDone && mergeDone && labelsDone && files.UnprintedKept().empty()) {
      RecordApplications(program, run.sent);
    }
  } catch (const ProgramEnd&) {
    ReportUnprintedLabels(program);
    throw;
  }
  if (!files.UnprintedKept().empty()) {
    ReportUnprintedLabels(program);
    console::AskAnyLine(console, "press RETURN/ENTER to continue");
  }
}

std::string MergeLine(const records::EmployerRecord& record) {
  std::string line;
  for (const std::string* field : {&record.personnel, &record.company, &record.location,
                                   &record.address, &record.cityStateZip}) {
    line += records::WithoutTrailingBlanks(*field);
    line += '\\';
  }
  line += records::WithoutTrailingBlanks(record.note);
  line += LineEnd;
  return line;
}

std::vector<std::string> LabelLines(const records::EmployerRecord& record, bool epsonMode) {
  std::vector<std::string> lines;
  for (const std::string* field : {&record.personnel, &record.company, &record.location,
                                   &record.address, &record.cityStateZip}) {
    if (AllBlanks(*field)) continue;
    const std::string printed = std::string(LeadingBlanks(*field), ' ') + *field;
    if (field == &record.company) {
      lines.push_back(printed + "\r" + printed + std::string(LineEnd));
    } else {
      lines.push_back(printed + std::string(LineEnd));
    }
  }
  if (epsonMode) {
    lines.emplace_back("\f");
  } else {
    const int used = static_cast<int>(lines.size());
    for (int i = used; i < LabelHeight; ++i) lines.emplace_back(LineEnd);
  }
  return lines;
}

}  // namespace app
