// SPDX-License-Identifier: MIT
// The letters' pages: every block of a letter is a run of paragraphs
// (platform::ParagraphPages::Paragraphs) placed below the one before it.
// The workers take letters from a queue by their place in the document and
// leave their recorded pages in a table by that place; the adding thread
// places them in order. At most AheadPerWorker letters a worker wait
// unplaced, so that a long run holds only a few recorded pages at once.
#include "app/LetterPdf.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/PaperSize.h"
#include "platform/Threads.h"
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
// The letters drawn directly before any worker is started (a short
// document, such as the one letter attached to an e-mail, needs none), the
// most workers, and the letters each may have waiting.
constexpr int DirectLetters = 8;
constexpr unsigned MostWorkers = 4;
constexpr std::size_t AheadPerWorker = 4;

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

struct LetterPdf::Workers {
  // The letters to lay out, by their place, and the pages laid out, by theirs.
  std::mutex lock;
  std::condition_variable changed;
  std::deque<std::pair<int, Blocks>> queue;
  std::map<int, platform::RecordedPages> ready;
  // The place of the next letter given to the workers, and to place.
  int given = 0;
  int placed = 0;
  bool stop = false;
  std::vector<std::thread> threads;
};

LetterPdf::LetterPdf(platform::FileTable& files, int number, platform::Paper paper,
                     const LetterTemplate& letter, const records::Settings& settings,
                     std::string date)
    : pages_(files, number, platform::PagePoints(paper).width, platform::PagePoints(paper).height,
             true),
      letter_(letter),
      settings_(settings),
      date_(std::move(date)),
      width_(platform::PagePoints(paper).width),
      height_(platform::PagePoints(paper).height),
      sender_(Block(
          {&settings.name, &settings.street, &settings.city, &settings.email, &settings.phone})),
      files_(files),
      number_(number) {}

LetterPdf::~LetterPdf() {
  if (!workers_) return;
  {
    std::lock_guard<std::mutex> hold(workers_->lock);
    workers_->stop = true;
  }
  workers_->changed.notify_all();
  for (std::thread& thread : workers_->threads) thread.join();
}

void LetterPdf::Draw(platform::ParagraphPages& pages, const Blocks& blocks) const {
  const platform::PageBand band{TopMargin, height_ - BottomMargin};
  const double width = width_ - 2 * SideMargin;
  auto block = [&](double y, const std::string& text, bool bold, platform::TextAlign align) {
    if (text.empty()) return y;
    return pages.Paragraphs(SideMargin, y, width, band, TextSize, text, bold, align) + BlockSpace;
  };
  double y = TopMargin;
  y = block(y, sender_, false, platform::TextAlign::Right);
  y = block(y, date_, false, platform::TextAlign::Right);
  y = block(y + BlockSpace, blocks.employer, false, platform::TextAlign::Left);
  y = block(y + BlockSpace, blocks.subject, true, platform::TextAlign::Left);
  y = block(y, blocks.body, false, platform::TextAlign::Justify);
  block(y + SignatureSpace - BlockSpace, settings_.name, false, platform::TextAlign::Left);
}

void LetterPdf::Add(const records::EmployerRecord& record, const EmployerContact& contact) {
  ++letters_;
  values_ = LetterValues(record, settings_, date_, contact);
  const FilledLetter filled = FillLetter(letter_, values_);
  Blocks blocks;
  // The employer's block: values 0..4 are personnel, company, location, address, city.
  blocks.employer = Block({&values_[0], &values_[1], &values_[2], &values_[3], &values_[4]});
  blocks.subject = filled.subject;
  blocks.body = filled.body;
  while (!blocks.body.empty() && blocks.body.back() == '\n') blocks.body.pop_back();

  if (letters_ <= DirectLetters || !StartWorkers()) {
    if (pageUsed_) pages_.EndPage();
    Draw(pages_, blocks);
    pageUsed_ = true;
    return;
  }
  {
    std::unique_lock<std::mutex> hold(workers_->lock);
    workers_->queue.emplace_back(workers_->given++, std::move(blocks));
  }
  workers_->changed.notify_all();
  PlaceReady(false);
}

bool LetterPdf::StartWorkers() {
  if (workers_) return !workers_->threads.empty();
  workers_ = std::make_unique<Workers>();
  const unsigned count = std::min(MostWorkers, std::max(1u, std::thread::hardware_concurrency()));
  // The workers take no signal: the program's go to the thread that adds
  // the letters. Where fewer start, those do the work (or, with none, the
  // letters are drawn here).
  workers_->threads = platform::StartThreadsWithoutSignals(count, [this](unsigned) { Work(); });
  return !workers_->threads.empty();
}

void LetterPdf::Work() {
  platform::PageRecorder recorder(width_, height_);
  Workers& workers = *workers_;
  for (;;) {
    std::pair<int, Blocks> job;
    {
      std::unique_lock<std::mutex> hold(workers.lock);
      workers.changed.wait(hold, [&] { return workers.stop || !workers.queue.empty(); });
      if (workers.stop) return;
      job = std::move(workers.queue.front());
      workers.queue.pop_front();
    }
    Draw(recorder, job.second);
    platform::RecordedPages pages = recorder.TakePages();
    {
      std::lock_guard<std::mutex> hold(workers.lock);
      workers.ready.emplace(job.first, std::move(pages));
    }
    workers.changed.notify_all();
  }
}

void LetterPdf::PlaceReady(bool all) {
  if (!workers_) return;
  Workers& workers = *workers_;
  const std::size_t most = AheadPerWorker * workers.threads.size();
  for (;;) {
    platform::RecordedPages pages;
    {
      std::unique_lock<std::mutex> hold(workers.lock);
      // Waits for the next letter while all are to be placed, or while too
      // many wait for their place.
      const auto mustWait = [&] {
        return workers.placed < workers.given &&
               (all || static_cast<std::size_t>(workers.given - workers.placed) > most);
      };
      workers.changed.wait(hold,
                           [&] { return workers.ready.count(workers.placed) > 0 || !mustWait(); });
      const auto found = workers.ready.find(workers.placed);
      if (found == workers.ready.end()) return;
      pages = std::move(found->second);
      workers.ready.erase(found);
      ++workers.placed;
    }
    if (pageUsed_) pages_.EndPage();
    pages_.Place(pages);
    pageUsed_ = true;
  }
}

bool LetterPdf::Finish() {
  PlaceReady(true);
  const bool whole = pages_.Finish();
  // A document that could not be made whole never replaces the old file.
  if (!whole) files_.Discard(number_);
  return whole;
}

int LetterPdf::Pages() const { return letters_ == 0 ? 0 : pages_.PagesEnded() + 1; }

}  // namespace app
