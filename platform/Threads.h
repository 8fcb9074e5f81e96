// SPDX-License-Identifier: MIT
// Threads of the program's own that take none of its signals: a thread
// starts with the signals of the one that starts it, and the program's
// (the request to end, a window change) are to reach the threads it had,
// whose waits they cut short.
#pragma once

#include <functional>
#include <thread>
#include <vector>

namespace platform {

// Starts up to `count` threads, the n-th (from 0) running work(n), none of
// them taking a signal; fewer (none) where the system can start no more.
std::vector<std::thread> StartThreadsWithoutSignals(unsigned count,
                                                    const std::function<void(unsigned)>& work);

}  // namespace platform
