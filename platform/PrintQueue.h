// SPDX-License-Identifier: MIT
// Print queues under the file table: "lp:" / "lp:NAME" opened as Device
// files. NAME is first asked of the print system (`lpstat -p NAME`, when
// there is one); the bytes collect in an unlinked temporary file and on
// Close are handed unchanged to the system's print command, `lp -o raw
// [-d NAME]` or else `lpr -o raw [-P NAME]`, started without a shell, run
// once and waited for at most the print limit; bytes it failed to print are
// copied to the file named by SetUnprintedName.
#pragma once

#include "platform/ErrorCodes.h"
#include "platform/FileState.h"

namespace platform {

// Opens the print queue that file.path names ("lp:" or "lp:NAME").
ErrorCode OpenPrintQueue(FileState& file);

// Whether a print command (lp, or lpr) is on the PATH: without one no
// print queue can be used.
bool PrintSystemInstalled();

// Hands the collected bytes of a print queue to the print command, once:
// a command that does not answer within the print limit is ended and 24 lets
// the user try again; one that fails (57), or is given up because the
// program is asked to end, is not run again and its bytes are kept. A
// command ended for not answering after it had read the whole stream may
// have printed it: its bytes are kept, and the retry runs it again only when
// file.printAgain (asked with the kept file; only when `mayAsk`) says so;
// otherwise the print counts as done, its bytes left in the kept file.
ErrorCode PrintQueued(FileState& file, bool mayAsk);

}  // namespace platform
