// SPDX-License-Identifier: MIT
// The letters' pages: every block of a letter is a run of paragraphs
// (platform::PdfPages::Paragraphs) placed below the one before it.
#include "app/LetterPdf.h"

#include <utility>

#include "platform/PaperSize.h"
#include "text/Cp437.h"

namespace app {

namespace {

// The margins and sizes of a letter, in points.
constexpr double SideMargin = 72.0;
constexpr double TopMargin = 56.0;
constexpr double BottomMargin = 56.0;
constexpr double TextSize = 11.0;
// The space between two blocks, and the room left for the signature.
constexpr double BlockSpace = 14.0;
constexpr double SignatureSpace = 36.0;

// `lines` that hold something, one a line.
std::string Block(std::initializer_list<const std::string*> lines) {
  std::string block;
  for (const std::string* line : lines) {
    if (line->empty()) continue;
    if (!block.empty()) block += '\n';
    block += *line;
  }
  return block;
}

}  // namespace

bool HasPostalAddress(const records::EmployerRecord& record) {
  for (const std::string* field : {&record.location, &record.address, &record.cityStateZip}) {
    if (!records::WithoutTrailingBlanks(*field).empty()) return true;
  }
  return false;
}

LetterPdf::LetterPdf(platform::FileTable& files, int number, platform::Paper paper,
                     const LetterTemplate& letter, const records::Settings& settings, std::string date)
    : pages_(files, number, platform::PagePoints(paper).width, platform::PagePoints(paper).height, true),
      letter_(letter),
      settings_(settings),
      date_(std::move(date)),
      width_(platform::PagePoints(paper).width),
      height_(platform::PagePoints(paper).height),
      sender_(Block({&settings.name, &settings.street, &settings.city, &settings.email, &settings.phone})),
      files_(files),
      number_(number) {}

void LetterPdf::Add(const records::EmployerRecord& record, const EmployerContact& contact) {
  if (letters_ > 0) pages_.EndPage();
  ++letters_;
  values_ = LetterValues(record, settings_, date_, contact);
  const FilledLetter filled = FillLetter(letter_, values_);

  const platform::PageBand band{TopMargin, height_ - BottomMargin};
  const double width = width_ - 2 * SideMargin;
  auto block = [&](double y, const std::string& text, bool bold, platform::TextAlign align) {
    if (text.empty()) return y;
    return pages_.Paragraphs(SideMargin, y, width, band, TextSize, text, bold, align) + BlockSpace;
  };
  double y = TopMargin;
  y = block(y, sender_, false, platform::TextAlign::Right);
  y = block(y, date_, false, platform::TextAlign::Right);
  // The employer's block: values 0..4 are personnel, company, location, address, city.
  y = block(y + BlockSpace, Block({&values_[0], &values_[1], &values_[2], &values_[3], &values_[4]}), false,
            platform::TextAlign::Left);
  y = block(y + BlockSpace, filled.subject, true, platform::TextAlign::Left);
  std::string body = filled.body;
  while (!body.empty() && body.back() == '\n') body.pop_back();
  y = block(y, body, false, platform::TextAlign::Justify);
  block(y + SignatureSpace - BlockSpace, settings_.name, false, platform::TextAlign::Left);
}

bool LetterPdf::Finish() {
  const bool whole = pages_.Finish();
  // A document that could not be made whole never replaces the old file.
  if (!whole) files_.Discard(number_);
  return whole;
}

int LetterPdf::Pages() const { return letters_ == 0 ? 0 : pages_.PagesEnded() + 1; }

}  // namespace app
