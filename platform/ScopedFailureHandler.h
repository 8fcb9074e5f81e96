// SPDX-License-Identifier: MIT
// A failure handler of the file table for one scope: put in place when the
// value is made, the handler before it put back when the value goes, however
// the scope is left (an exception ending the program included).
#pragma once

#include <utility>

#include "platform/Files.h"

namespace platform {

class ScopedFailureHandler {
 public:
  ScopedFailureHandler(FileTable& files, FailureHandler handler)
      : files_(files), previous_(files.SetFailureHandler(std::move(handler))) {}
  ~ScopedFailureHandler() { files_.SetFailureHandler(std::move(previous_)); }
  ScopedFailureHandler(const ScopedFailureHandler&) = delete;
  ScopedFailureHandler& operator=(const ScopedFailureHandler&) = delete;

 private:
  FileTable& files_;
  FailureHandler previous_;
};

}  // namespace platform
