// SPDX-License-Identifier: MIT
#include "platform/Stop.h"

namespace platform {

volatile std::sig_atomic_t stopRequested = 0;

}  // namespace platform
