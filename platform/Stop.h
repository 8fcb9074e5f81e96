// SPDX-License-Identifier: MIT
// The request to end the program that comes as a signal (hang-up,
// termination, interrupt). The signal handlers only raise this flag; the
// key reading and the waits on a device look at it and give up, so that the
// program can end as safely as the moment allows.
#pragma once

#include <csignal>

namespace platform {

extern volatile std::sig_atomic_t stopRequested;

// The step, in milliseconds, of every wait on a device or a command: how
// soon such a wait sees the request to end.
constexpr int WaitSlice = 50;

}  // namespace platform
