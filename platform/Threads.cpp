// SPDX-License-Identifier: MIT
// Threads without signals (see Threads.h): every signal is blocked in the
// starting thread while the threads start, then its own are put back.
#include "platform/Threads.h"

#include <pthread.h>
#include <signal.h>

#include <system_error>

namespace platform {

std::vector<std::thread> StartThreadsWithoutSignals(unsigned count,
                                                    const std::function<void(unsigned)>& work) {
  std::vector<std::thread> threads;
  sigset_t all;
  sigset_t before;
  ::sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &before);
  for (unsigned n = 0; n < count; ++n) {
    try {
      threads.emplace_back([work, n] { work(n); });
    } catch (const std::system_error&) {
      // No more threads now: the caller does without them.
      break;
    }
  }
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return threads;
}

}  // namespace platform
