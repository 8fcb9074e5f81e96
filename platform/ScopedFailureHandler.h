// SPDX-License-Identifier: MIT
// A failure handler of the file table for one scope: put in place when the
// value is made, the handler before it put back when the value goes, however
// the scope is left (an exception ending the program included). And a watch
// of one scope's failures built the same way, and one that takes a single
// code quietly.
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

  // The handler this one stands in for, put back at the end of the scope.
  const FailureHandler& Previous() const { return previous_; }

 private:
  FileTable& files_;
  FailureHandler previous_;
};

// Notes whether any failure came to the file table during one scope; each
// failure still goes to the handler that was in place before. For steps
// that go on after failures but must tell afterwards whether they were
// whole.
class FailureWatch {
 public:
  explicit FailureWatch(FileTable& files)
      : inPlace_(files, [this](ErrorCode code) {
          failed_ = true;
          const FailureHandler& previous = inPlace_.Previous();
          return previous ? previous(code) : ErrorAction::ContinueNext;
        }) {}

  bool Failed() const { return failed_; }

 private:
  bool failed_ = false;
  ScopedFailureHandler inPlace_;
};

// Takes one code quietly during one scope (the operation goes on as after
// ContinueNext) and notes that it came; every other failure goes to the
// handler that was in place before. For a failure that is an answer, such
// as a file that is not there yet.
class QuietFailure {
 public:
  QuietFailure(FileTable& files, ErrorCode code)
      : inPlace_(files, [this, code](ErrorCode failure) {
          if (failure == code) {
            came_ = true;
            return ErrorAction::ContinueNext;
          }
          const FailureHandler& previous = inPlace_.Previous();
          return previous ? previous(failure) : ErrorAction::ContinueNext;
        }) {}

  bool Came() const { return came_; }

 private:
  bool came_ = false;
  ScopedFailureHandler inPlace_;
};

}  // namespace platform
