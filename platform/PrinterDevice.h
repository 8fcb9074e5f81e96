// SPDX-License-Identifier: MIT
// Printers reached as character devices (parallel printers, major 6; USB
// printers, major 180): found when a file is opened, and their write errors
// mapped by what the printer driver means by them: ENOSPC out of paper (27),
// EIO a fault (25), EAGAIN, ETIMEDOUT or EBUSY no answer (24); where the
// LPGETSTATUS ioctl answers, the printer's status lines decide. A parallel
// printer is put in LPABORT mode so that the driver reports these conditions
// instead of waiting for ever.
#pragma once

#include "platform/ErrorCodes.h"
#include "platform/FileState.h"

namespace platform {

// Notes what kind of file an open descriptor is (regular, printer).
void Classify(FileState& file);

// The code for a failed write, by what the file is.
ErrorCode WriteError(const FileState& file, int systemError);

}  // namespace platform
