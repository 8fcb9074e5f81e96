// SPDX-License-Identifier: MIT
// The write buffer of a file (see WriteBuffer.h).
#include "platform/WriteBuffer.h"

#include <algorithm>

namespace platform {

void WriteBuffer::Append(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return;
  if (bytes_.capacity() == 0) bytes_.reserve(Capacity + 1024);
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  ends_.push_back(bytes_.size());
}

std::size_t WriteBuffer::WholeWrites(std::size_t written) const {
  auto after = std::upper_bound(ends_.begin(), ends_.end(), written);
  return after == ends_.begin() ? 0 : *(after - 1);
}

void WriteBuffer::Consume(std::size_t count) {
  count = std::min(count, bytes_.size());
  bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(count));
  auto kept = std::upper_bound(ends_.begin(), ends_.end(), count);
  ends_.erase(ends_.begin(), kept);
  for (std::size_t& end : ends_) end -= count;
}

void WriteBuffer::Clear() {
  bytes_.clear();
  ends_.clear();
}

}  // namespace platform
