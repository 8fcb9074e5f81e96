// SPDX-License-Identifier: MIT
// The request to end the program that comes as a signal (hang-up,
// termination, interrupt). The signal handlers only raise this flag; the
// key reading and the waits on a device look at it and give up, so that the
// program can end as safely as the moment allows.
#pragma once

#include <csignal>

namespace platform {

extern volatile std::sig_atomic_t stopRequested;

}  // namespace platform
