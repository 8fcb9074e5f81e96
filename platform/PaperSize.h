// SPDX-License-Identifier: MIT
// The system's paper size, A4 or US Letter, looked for as the system's
// printing tools do: the environment variable PAPERSIZE ("a4" or "letter"),
// else the first word of the paper size file (/etc/papersize; lines starting
// with "#" are comments), else the paper of the locale's LC_PAPER category
// (its height: 279 mm is Letter, anything else A4, as the C locale has it).
#pragma once

#include <string>
#include <string_view>

namespace platform {

enum class Paper { A4, Letter };

// A sheet of paper upright, in points (1/72 inch).
struct PageSize {
  double width;
  double height;
};
constexpr PageSize A4Page{210.0 * 72.0 / 25.4, 297.0 * 72.0 / 25.4};
constexpr PageSize LetterPage{8.5 * 72.0, 11.0 * 72.0};
constexpr PageSize PagePoints(Paper paper) { return paper == Paper::A4 ? A4Page : LetterPage; }

constexpr const char* PaperSizeFile = "/etc/papersize";

// The paper a paper size file names, or false when it names neither A4 nor
// Letter (or holds no name).
bool PaperFromFileText(std::string_view text, Paper& paper);

// The system's paper: PAPERSIZE when it names one, else `paperSizeFile`
// when it exists and names one, else the locale set in the environment for
// LC_PAPER.
Paper SystemPaper(const std::string& paperSizeFile = PaperSizeFile);

}  // namespace platform
