// SPDX-License-Identifier: MIT
// The write buffer: which writes lie wholly among the bytes that reached a
// file, and what stays after those are let go.
#include "platform/WriteBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace platform {
namespace {

std::span<const uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

std::string Text(std::span<const uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(WriteBuffer, WholeWritesAndWhatStays) {
  struct Case {
    std::size_t written;
    std::size_t whole;
    std::string stays;
  } cases[] = {
      {0, 0, "abcdefghij"},  // nothing reached the file
      {2, 0, "abcdefghij"},  // part of the first write
      {3, 3, "defghij"},     // exactly the first write
      {7, 3, "defghij"},     // the second write part way
      {9, 9, "j"},           // two writes whole
      {10, 10, ""},          // everything
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    WriteBuffer buffer;
    for (std::string_view write : {"abc", "defghi", "j"}) buffer.Append(Bytes(write));
    ASSERT_EQ(buffer.Size(), 10u);
    EXPECT_EQ(buffer.WholeWrites(c.written), c.whole);
    buffer.Consume(buffer.WholeWrites(c.written));
    EXPECT_EQ(Text(buffer.Pending()), c.stays);
    // The writes that stay keep their ends: all of them is whole again.
    EXPECT_EQ(buffer.WholeWrites(buffer.Size()), buffer.Size());
  }
}

}  // namespace
}  // namespace platform
