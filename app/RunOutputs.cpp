// SPDX-License-Identifier: MIT
// The weekly run's outputs: the merge lines, the CSV merge file, the label
// stream and the PDF label sheets, each a RunOutput on one file number.
#include "app/RunOutputs.h"

#include <string_view>
#include <utility>

#include "app/LabelPdf.h"
#include "app/LabelStream.h"
#include "app/LetterPdf.h"
#include "app/MergeCsv.h"
#include "app/MergeFile.h"
#include "platform/PaperSize.h"
#include "session/OutputNames.h"
#include "text/AsciiCase.h"
#include "text/Transcode.h"

namespace app {

namespace {

constexpr std::string_view EpsonQuestion = "Is this device Epson Compatible (Y,N)";

// "1 label", "2 labels".
std::string Count(int n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// A file's name without its folders, as the closing screen shows it.
std::string ShortName(const std::string& name) {
  if (name.starts_with("lp:")) return name;
  const std::size_t slash = name.find_last_of('/');
  return slash == std::string::npos || slash + 1 == name.size() ? name : name.substr(slash + 1);
}

// An output of whole writes on one file of the table.
class FileOutput : public RunOutput {
 public:
  FileOutput(platform::FileTable& files, int number, std::string name)
      : files_(files), number_(number), name_(ShortName(name)) {
    files_.Buffer(number_);
  }

  bool Close() override { return !files_.IsOpen(number_) || files_.Close(number_); }

 protected:
  bool WriteBytes(std::string_view bytes) { return files_.Write(number_, bytes); }

  platform::FileTable& files_;
  const int number_;
  const std::string name_;
  int written_ = 0;
};

// The merge lines.
class MergeLinesOutput : public FileOutput {
 public:
  MergeLinesOutput(platform::FileTable& files, int number, std::string name)
      : FileOutput(files, number, std::move(name)) {}

  bool Write(int16_t, const records::EmployerRecord& record) override {
    line_.clear();
    AppendMergeLine(line_, record);
    ++written_;
    return WriteBytes(line_);
  }

  std::string Made() const override {
    return Count(written_, "merge line", "merge lines") + " in " + name_;
  }

 private:
  std::string line_;
};

// The merge file as CSV: its header first, then a row each.
class CsvMergeOutput : public FileOutput {
 public:
  CsvMergeOutput(platform::FileTable& files, int number, std::string name,
                 const platform::CalendarDate& date)
      : FileOutput(files, number, std::move(name)), date_(date) {
    WriteBytes(CsvHeader());
  }

  bool Write(int16_t number, const records::EmployerRecord& record) override {
    ++written_;
    return WriteBytes(CsvRow(record, number, date_));
  }
  bool Write(int16_t number, const records::EmployerRecord& record,
             const records::ContactDetails& contact) override {
    ++written_;
    return WriteBytes(CsvRow(record, number, date_, contact));
  }

  std::string Made() const override { return Count(written_, "row", "rows") + " in " + name_; }

 private:
  platform::CalendarDate date_;
};

// The label stream: a label each in one write, after the Epson setup.
class LabelStreamOutput : public FileOutput {
 public:
  LabelStreamOutput(platform::FileTable& files, int number, std::string name, bool epsonMode)
      : FileOutput(files, number, std::move(name)), epsonMode_(epsonMode) {
    if (epsonMode_) WriteBytes(EpsonSetup);
  }

  bool Write(int16_t, const records::EmployerRecord& record) override {
    label_.clear();
    AppendLabel(label_, record, epsonMode_);
    ++written_;
    return WriteBytes(label_);
  }

  std::string Made() const override { return Count(written_, "label", "labels") + " to " + name_; }
  bool NeedsAddress() const override { return true; }

 private:
  bool epsonMode_;
  std::string label_;
};

// The labels on PDF sheets.
class LabelSheetsOutput : public FileOutput {
 public:
  LabelSheetsOutput(platform::FileTable& files, int number, std::string name,
                    const LabelSheetChoice& choice)
      : FileOutput(files, number, std::move(name)), pdf_(files, number, choice) {}

  // A PDF's writes go out page by page; its failures are the document's.
  bool Write(int16_t, const records::EmployerRecord& record) override {
    pdf_.Add(record);
    return true;
  }

  bool Finish() override { return pdf_.Finish(); }

  std::string Made() const override {
    return Count(pdf_.Labels(), "label", "labels") + " on " +
           Count(pdf_.Sheets(), "sheet", "sheets") + " of " + std::string(pdf_.Sheet().name) +
           " in " + name_;
  }
  bool NeedsAddress() const override { return true; }

 private:
  LabelPdf pdf_;
};

// The letters, a PDF of one letter per employer.
class LettersOutput : public FileOutput {
 public:
  LettersOutput(platform::FileTable& files, int number, std::string name,
                const LetterSources& sources)
      : FileOutput(files, number, std::move(name)),
        sources_(sources),
        pdf_(files, number, platform::SystemPaper(), sources_.letter, sources_.settings,
             sources_.date) {}

  // A PDF's writes go out page by page; its failures are the document's.
  bool Write(int16_t, const records::EmployerRecord& record) override {
    pdf_.Add(record);
    return true;
  }
  bool Write(int16_t, const records::EmployerRecord& record,
             const records::ContactDetails& contact) override {
    pdf_.Add(record, LetterContact(contact));
    return true;
  }

  bool Finish() override { return pdf_.Finish(); }

  std::string Made() const override {
    return Count(pdf_.Letters(), "letter", "letters") + " in " + name_ + " (" +
           Count(pdf_.Pages(), "page", "pages") + ")";
  }

 private:
  // A copy of its own, which the document refers to.
  const LetterSources sources_;
  LetterPdf pdf_;
};

// Writes the test sheet of `sheet` to its own file beside the labels'
// `labelsName`, whole or not at all, and gives the lines of the screen that
// say what became of it.
std::vector<std::string> WriteTestSheetBeside(platform::FileTable& files,
                                              const std::string& labelsName,
                                              std::vector<std::string> refused,
                                              const LabelSheet& sheet) {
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

bool IsLettersName(const std::string& name) { return IsPdfName(name); }

std::unique_ptr<RunOutput> MakeMergeOutput(platform::FileTable& files, int number,
                                           const std::string& name,
                                           const platform::CalendarDate& date,
                                           const LetterSources* letters) {
  // Should the run end part way, the old merge file stays.
  files.KeepOnlyWhenClosed(number);
  if (letters != nullptr && IsLettersName(name)) {
    return std::make_unique<LettersOutput>(files, number, name, *letters);
  }
  if (IsCsvName(name)) return std::make_unique<CsvMergeOutput>(files, number, name, date);
  return std::make_unique<MergeLinesOutput>(files, number, name);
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
    const std::optional<LabelSheetChoice> choice = AskLabelSheet(
        console, StartingSheet(memory.remembered, platform::SystemPaper()), testSheet);
    if (!choice) return nullptr;
    memory.chosen = std::string(choice->sheet->name);
    return std::make_unique<LabelSheetsOutput>(files, number, name, *choice);
  }
  const bool epsonMode = text::IsYesLine(console::AskLine(console, EpsonQuestion));
  return std::make_unique<LabelStreamOutput>(files, number, name, epsonMode);
}

}  // namespace app
