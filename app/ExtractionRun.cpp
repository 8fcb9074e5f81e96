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
//
// The merge file and the labels are written through the file table's
// buffers, each label as one write: a printer that runs out of paper or
// stops answering is met at a label, and the retry prints that label again
// whole. The card of a record is built only when a frame is due, when a
// failure is reported (over the card of the record at hand) and for the
// last record.
#include "app/ExtractionRun.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/Applications.h"
#include "app/LabelPdf.h"
#include "app/MergeCsv.h"
#include "console/Console.h"
#include "platform/Files.h"
#include "platform/PaperSize.h"
#include "records/DataDirectory.h"
#include "records/EmployerFile.h"
#include "records/IndexFiles.h"
#include "records/RecordCard.h"
#include "session/ErrorHandler.h"
#include "session/OutputNames.h"
#include "text/AsciiCase.h"
#include "text/NumberText.h"
#include "text/Transcode.h"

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

// What one run writes to and how, and its working space.
struct Run {
  int mergeFile = 0;
  int labelDevice = 0;
  bool epsonMode = false;
  bool csvMerge = false;
  platform::CalendarDate date;
  // The labels as a PDF of label sheets, instead of the label stream.
  std::unique_ptr<LabelPdf> labelPdf;
  // The card of the last record extracted is not on the screen yet: its
  // number and contents (the current record may have moved on since to one
  // that is deleted or could not be read).
  bool cardPending = false;
  int16_t cardNumber = 0;
  records::EmployerRecord cardRecord;
  std::string mergeLine;
  std::string label;
  // The records extracted so far, by number: each goes out once a run.
  std::vector<bool> extracted = std::vector<bool>(32768, false);
  // The employers whose merge line and label were written without failure.
  std::vector<Application> sent;
};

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
  return program.store.dataPrefix + "labels-unprinted-" + date + ".prn";
}

// Says where the labels that could not be printed were kept, if any were.
void ReportUnprintedLabels(Program& program) {
  const std::string& kept = program.files.UnprintedKept();
  if (kept.empty()) return;
  program.console.screen.WriteLine("The labels were not printed. They are kept in");
  // The system's name (UTF-8) in the screen's characters.
  program.console.screen.WriteLine(text::SystemTextToCp437(kept));
}

// A label device named "*.pdf" is a file of label sheets, written whole.
platform::OpenMode LabelDeviceMode(const std::string& name) {
  return IsPdfName(name) ? platform::OpenMode::Output : platform::OpenMode::Device;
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
  run.extracted[static_cast<std::size_t>(entry)] = true;
  if (console::FrameDue(program.console)) {
    run.cardPending = false;
    records::RecordCard(program.console, program.currentNumber, program.current);
    console::Show(program.console);
  } else {
    run.cardPending = true;
    run.cardNumber = program.currentNumber;
    run.cardRecord = program.current;
  }
  bool written = false;
  if (run.csvMerge) {
    written = program.files.Write(run.mergeFile,
                                  CsvRow(program.current, program.currentNumber, run.date));
  } else {
    run.mergeLine.clear();
    AppendMergeLine(run.mergeLine, program.current);
    written = program.files.Write(run.mergeFile, run.mergeLine);
  }
  if (run.labelPdf) {
    // A PDF's writes go out page by page; its failures are the document's.
    run.labelPdf->Add(program.current);
  } else {
    run.label.clear();
    AppendLabel(run.label, program.current, run.epsonMode);
    written = program.files.Write(run.labelDevice, run.label) && written;
  }
  if (written) run.sent.push_back({entry, program.current});
}

// Every entry of one opened index file, in file order, the file read a block
// at a time and the records of a block read together where they lie close.
void ExtractIndexFile(Program& program, Run& run, const records::IndexWeek& file) {
  records::ForEachIndexBlock(program.files, records::IndexFileNumber, [&](std::span<const int16_t> entries) {
    records::EmployerReader reader(program.store, entries);
    for (int16_t entry : entries) ExtractEntry(program, run, file, reader, entry);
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

}  // namespace

void ExtractionRun(Program& program) {
  console::Console& console = program.console;
  platform::FileTable& files = program.files;
  console.screen.SetColour(console::PlainColours);
  console.screen.Clear();

  Run run;
  CardBeforeMessages cardBeforeMessages(program, run);
  std::vector<std::string> refused = records::DataFileNames(program.store.dataPrefix);
  std::string mergeName;
  run.mergeFile = FreeNumberBesides(files, {records::IndexFileNumber});
  if (!session::AskOutputFile(program, MergeQuestion, run.mergeFile, platform::OpenMode::Output, refused,
                     mergeName)) {
    return;
  }
  // Should the run end part way, the old merge file stays.
  files.KeepOnlyWhenClosed(run.mergeFile);
  files.Buffer(run.mergeFile);
  console.screen.LineEnd();
  run.csvMerge = IsCsvName(mergeName);
  run.date = console.clock.Today();
  if (run.csvMerge) files.Write(run.mergeFile, CsvHeader());

  refused.push_back(mergeName);
  std::string deviceName;
  run.labelDevice = FreeNumberBesides(files, {records::IndexFileNumber, run.mergeFile});
  files.SetUnprintedName(UnprintedLabelsName(program));
  if (!session::AskOutputFile(program, DeviceQuestion, run.labelDevice, platform::OpenMode::Device, refused,
                     deviceName, LabelDeviceMode)) {
    files.Discard(run.mergeFile);
    return;
  }
  files.Buffer(run.labelDevice);
  console.screen.LineEnd();

  try {
    if (IsPdfName(deviceName)) {
      // Complete or nothing: should the run end part way, the old file stays.
      files.KeepOnlyWhenClosed(run.labelDevice);
      run.labelPdf = std::make_unique<LabelPdf>(files, run.labelDevice,
                                                AskLabelSheet(console, platform::SystemPaper()));
    } else {
      run.epsonMode = text::AsciiUpper(console::AskLine(console, EpsonQuestion)) == "Y";
      if (run.epsonMode) files.Write(run.labelDevice, EpsonSetup);
    }

    for (const records::IndexWeek& file : records::IndexFilesOfTheWeek(program.schedule)) {
      ExtractWeek(program, run, file);
    }
    // The last record's card is shown, also after a run shorter than a frame.
    if (run.cardPending) {
      BuildPendingCard(program, run);
      console::Show(console);
    }

    const bool pdfDone = !run.labelPdf || run.labelPdf->Finish();
    // A file that could not be opened received nothing and is not closed.
    const bool mergeDone = !files.IsOpen(run.mergeFile) || files.Close(run.mergeFile);
    const bool labelsDone = !files.IsOpen(run.labelDevice) || files.Close(run.labelDevice);
    // Only what reached its merge file and was printed is recorded as sent.
    if (pdfDone && mergeDone && labelsDone && files.UnprintedKept().empty()) {
      RecordApplications(program, run.sent);
    }
  } catch (const session::ProgramEnd&) {
    // Closing runs the print command, which may keep the labels unprinted.
    session::CloseAfterEnd(files);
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
  AppendMergeLine(line, record);
  return line;
}

void AppendMergeLine(std::string& out, const records::EmployerRecord& record) {
  for (const std::string* field : {&record.personnel, &record.company, &record.location,
                                   &record.address, &record.cityStateZip}) {
    out += records::WithoutTrailingBlanks(*field);
    out += '\\';
  }
  out += records::WithoutTrailingBlanks(record.note);
  out += LineEnd;
}

namespace {

// Calls `line` with the bytes of each line of a label, in order.
template <typename LineSink>
void ForEachLabelLine(const records::EmployerRecord& record, bool epsonMode, LineSink line) {
  int used = 0;
  std::string printed;
  for (const std::string* field : {&record.personnel, &record.company, &record.location,
                                   &record.address, &record.cityStateZip}) {
    if (AllBlanks(*field)) continue;
    printed.assign(LeadingBlanks(*field), ' ');
    printed += *field;
    if (field == &record.company) {
      const std::size_t once = printed.size();
      printed += '\r';
      printed.append(printed, 0, once);
    }
    printed += LineEnd;
    line(std::string_view(printed));
    ++used;
  }
  if (epsonMode) {
    line(std::string_view("\f"));
  } else {
    for (int i = used; i < LabelHeight; ++i) line(LineEnd);
  }
}

}  // namespace

std::vector<std::string> LabelLines(const records::EmployerRecord& record, bool epsonMode) {
  std::vector<std::string> lines;
  ForEachLabelLine(record, epsonMode, [&lines](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

void AppendLabel(std::string& out, const records::EmployerRecord& record, bool epsonMode) {
  ForEachLabelLine(record, epsonMode, [&out](std::string_view line) { out += line; });
}

}  // namespace app
