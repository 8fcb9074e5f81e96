// SPDX-License-Identifier: MIT
// The weekly run's outputs: the merge lines, the CSV merge file, the label
// stream and the PDF label sheets, each a RunOutput on one file number.
#include "app/RunOutputs.h"

#include <string_view>

#include "app/LabelPdf.h"
#include "app/LabelStream.h"
#include "app/MergeCsv.h"
#include "app/MergeFile.h"
#include "platform/PaperSize.h"
#include "session/OutputNames.h"
#include "text/Transcode.h"
#include "text/AsciiCase.h"

namespace app {

namespace {

constexpr std::string_view EpsonQuestion = "Is this device Epson Compatible (Y,N)";

// An output of whole writes on one file of the table.
class FileOutput : public RunOutput {
 public:
  FileOutput(platform::FileTable& files, int number) : files_(files), number_(number) {
    files_.Buffer(number_);
  }

  bool Close() override { return !files_.IsOpen(number_) || files_.Close(number_); }

 protected:
  bool WriteBytes(std::string_view bytes) { return files_.Write(number_, bytes); }

  platform::FileTable& files_;
  const int number_;
};

// The merge lines.
class MergeLinesOutput : public FileOutput {
 public:
  using FileOutput::FileOutput;

  bool Write(int16_t, const records::EmployerRecord& record) override {
    line_.clear();
    AppendMergeLine(line_, record);
    return WriteBytes(line_);
  }

 private:
  std::string line_;
};

// The merge file as CSV: its header first, then a row each.
class CsvMergeOutput : public FileOutput {
 public:
  CsvMergeOutput(platform::FileTable& files, int number, const platform::CalendarDate& date)
      : FileOutput(files, number), date_(date) {
    WriteBytes(CsvHeader());
  }

  bool Write(int16_t number, const records::EmployerRecord& record) override {
    return WriteBytes(CsvRow(record, number, date_));
  }
  bool Write(int16_t number, const records::EmployerRecord& record,
             const records::ContactDetails& contact) override {
    return WriteBytes(CsvRow(record, number, date_, contact));
  }

 private:
  platform::CalendarDate date_;
};

// The label stream: a label each in one write, after the Epson setup.
class LabelStreamOutput : public FileOutput {
 public:
  LabelStreamOutput(platform::FileTable& files, int number, bool epsonMode)
      : FileOutput(files, number), epsonMode_(epsonMode) {
    if (epsonMode_) WriteBytes(EpsonSetup);
  }

  bool Write(int16_t, const records::EmployerRecord& record) override {
    label_.clear();
    AppendLabel(label_, record, epsonMode_);
    return WriteBytes(label_);
  }

 private:
  bool epsonMode_;
  std::string label_;
};

// The labels on PDF sheets.
class LabelSheetsOutput : public FileOutput {
 public:
  LabelSheetsOutput(platform::FileTable& files, int number, const LabelSheetChoice& choice)
      : FileOutput(files, number), pdf_(files, number, choice) {}

  // A PDF's writes go out page by page; its failures are the document's.
  bool Write(int16_t, const records::EmployerRecord& record) override {
    pdf_.Add(record);
    return true;
  }

  bool Finish() override { return pdf_.Finish(); }

 private:
  LabelPdf pdf_;
};

// Writes the test sheet of `sheet` to its own file beside the labels'
// `labelsName`, whole or not at all, and gives the lines of the screen that
// say what became of it.
std::vector<std::string> WriteTestSheetBeside(platform::FileTable& files, const std::string& labelsName,
                                              std::vector<std::string> refused, const LabelSheet& sheet) {
  const std::string name = TestSheetName(labelsName);
  const std::string shown = text::SystemTextToCp437(name);
  refused.push_back(labelsName);
  if (session::IsSameFileAsAny(name, platform::OpenMode::Output, refused)) {
    return {"No test sheet: " + shown + " is one of your own files."};
  }
  const int number = files.FreeNumber();
  if (!files.Open(number, name, platform::OpenMode::Output)) {
    return {"No test sheet: " + shown + " could not be written."};
  }
  files.KeepOnlyWhenClosed(number);
  if (!WriteTestSheet(files, number, sheet) || !files.Close(number)) {
    return {"No test sheet: " + shown + " could not be written."};
  }
  return {"The test sheet is in " + shown + ".",
          "Print it on plain paper and hold it against a sheet of labels."};
}

}  // namespace

platform::OpenMode LabelOpenMode(const std::string& name) {
  return IsPdfName(name) ? platform::OpenMode::Output : platform::OpenMode::Device;
}

std::unique_ptr<RunOutput> MakeMergeOutput(platform::FileTable& files, int number,
                                           const std::string& name,
                                           const platform::CalendarDate& date) {
  // Should the run end part way, the old merge file stays.
  files.KeepOnlyWhenClosed(number);
  if (IsCsvName(name)) return std::make_unique<CsvMergeOutput>(files, number, date);
  return std::make_unique<MergeLinesOutput>(files, number);
}

std::unique_ptr<RunOutput> MakeLabelOutput(console::Console& console, platform::FileTable& files,
                                           int number, const std::string& name,
                                           LabelSheetMemory& memory) {
  if (IsPdfName(name)) {
    // Complete or nothing: should the run end part way, the old file stays.
    files.KeepOnlyWhenClosed(number);
    const auto testSheet = [&](const LabelSheet& sheet) {
      return WriteTestSheetBeside(files, name, memory.refused, sheet);
    };
    const std::optional<LabelSheetChoice> choice =
        AskLabelSheet(console, StartingSheet(memory.remembered, platform::SystemPaper()), testSheet);
    if (!choice) return nullptr;
    memory.chosen = std::string(choice->sheet->name);
    return std::make_unique<LabelSheetsOutput>(files, number, *choice);
  }
  const bool epsonMode = text::AsciiUpper(console::AskLine(console, EpsonQuestion)) == "Y";
  return std::make_unique<LabelStreamOutput>(files, number, epsonMode);
}

}  // namespace app
