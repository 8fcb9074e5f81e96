// SPDX-License-Identifier: MIT
#include "platform/ScopedFailureHandler.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace platform {
namespace {

// A handler of the test's own that records the codes it is given.
struct Recorder {
  std::vector<ErrorCode> codes;
  FailureHandler Handler() {
    return [this](ErrorCode code) {
      codes.push_back(code);
      return ErrorAction::ContinueNext;
    };
  }
};

TEST(ScopedFailureHandler, PutsTheHandlerBeforeItBackHoweverTheScopeIsLeft) {
  FileTable files;
  Recorder outer, inner;
  files.SetFailureHandler(outer.Handler());
  try {
    ScopedFailureHandler scoped(files, inner.Handler());
    files.Fail(53);
    throw std::runtime_error("left by an exception");
  } catch (const std::runtime_error&) {
  }
  files.Fail(61);
  EXPECT_EQ(inner.codes, std::vector<ErrorCode>{53});
  EXPECT_EQ(outer.codes, std::vector<ErrorCode>{61});
}

TEST(FailureWatch, SeesTheFailuresOfItsScopeAndPassesEachOn) {
  FileTable files;
  Recorder handler;
  files.SetFailureHandler(handler.Handler());
  {
    FailureWatch quiet(files);
    EXPECT_FALSE(quiet.Failed());
  }
  {
    FailureWatch watch(files);
    files.Fail(53);
    files.Fail(62);
    EXPECT_TRUE(watch.Failed());
  }
  EXPECT_EQ(handler.codes, (std::vector<ErrorCode>{53, 62}));
  // Afterwards the handler before the watch is in place again, alone.
  files.Fail(61);
  EXPECT_EQ(handler.codes, (std::vector<ErrorCode>{53, 62, 61}));
}

}  // namespace
}  // namespace platform
