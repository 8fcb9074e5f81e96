// SPDX-License-Identifier: MIT
// The screens of the loader program `loaddata`, which the creation menu's
// "L. Load data from outside source" starts in place of ferlint. In the
// program's screen style (7 on 0 screens, questions and messages in the
// prompt area, line questions with AskLine) it checks that the data
// directory is set up, opens the data files, asks for the CSV file (or,
// after ">", the name of a file to save every employer to), shows what the
// import would do ("N employers to add, M rows refused", the encoding and
// separator, the first employers as they will be stored and the first
// reasons; E reads the file in another encoding, F shows the file's columns
// and gives any of them a field, or ignores it, for this load), and writes
// only after the user agreed, the refused rows first (the work itself is
// loader/ImportPlan and loader/Commit). The flow is a state machine: one
// state per screen, each step returning the next state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "session/Session.h"

namespace loader {

// Asked on row 25 when Ctrl+C is pressed at any wait of the loader; Y
// ends it at once with status 0, without starting ferlint again.
extern const std::string_view LeaveQuestion;

// Runs the loader: today's schedule numbers and the two prefixes as ferlint's
// start-up makes them, then the screens. Returns when ferlint is to be
// started again (after the import, or when the user went back without one);
// ProgramEnd when the error handler ended it; TerminalGone when no key can
// come any more.
void LoadData(session::Session& session);

// After the error handler ended the loader: asks for a key at the cursor
// before ferlint is started again, so the message can be read.
void WaitBeforeReturning(session::Session& session);

// Record numbers as the loader lists them: runs of three or more
// consecutive numbers as "12 to 14", the rest one by one: "9, 5, 12 to 14".
std::string RecordNumbersText(const std::vector<int16_t>& numbers);

}  // namespace loader
