// SPDX-License-Identifier: MIT
// The system's paper size. The locale is asked through newlocale for the
// LC_PAPER category only (the program's own locale is left as it is) and
// nl_langinfo_l(_NL_PAPER_HEIGHT), which glibc gives in millimetres.
#include "platform/PaperSize.h"

#include <langinfo.h>
#include <locale.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace platform {

namespace {

constexpr int LetterHeight = 279;

std::string Lower(std::string word) {
  for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return word;
}

Paper LocalePaper() {
#ifdef _NL_PAPER_HEIGHT
  locale_t paperLocale = ::newlocale(LC_PAPER_MASK, "", static_cast<locale_t>(0));
  if (paperLocale == static_cast<locale_t>(0)) return Paper::A4;
  // glibc answers a number through the pointer's value.
  const auto height =
      static_cast<int>(reinterpret_cast<intptr_t>(::nl_langinfo_l(_NL_PAPER_HEIGHT, paperLocale)));
  ::freelocale(paperLocale);
  return height == LetterHeight ? Paper::Letter : Paper::A4;
#else
  return Paper::A4;
#endif
}

}  // namespace

bool PaperFromFileText(std::string_view text, Paper& paper) {
  std::istringstream lines{std::string(text)};
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string word;
    if (!(words >> word) || word[0] == '#') continue;
    word = Lower(word);
    if (word == "a4") {
      paper = Paper::A4;
      return true;
    }
    if (word == "letter") {
      paper = Paper::Letter;
      return true;
    }
    return false;
  }
  return false;
}

Paper SystemPaper(const std::string& paperSizeFile) {
  if (const char* named = std::getenv("PAPERSIZE")) {
    Paper paper = Paper::A4;
    if (PaperFromFileText(named, paper)) return paper;
  }
  std::ifstream file(paperSizeFile);
  if (file) {
    std::ostringstream text;
    text << file.rdbuf();
    Paper paper = Paper::A4;
    if (PaperFromFileText(text.str(), paper)) return paper;
  }
  return LocalePaper();
}

}  // namespace platform
