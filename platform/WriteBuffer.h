// SPDX-License-Identifier: MIT
// The bytes of a file's writes that are not in the file yet, with the place
// where each write ends, so that a failure part way through writing them
// out can keep the writes that reached the file whole and hold the rest
// back (for a retry that writes them whole, or to be let go).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace platform {

class WriteBuffer {
 public:
  // How many bytes a buffered file collects before they are written out.
  static constexpr std::size_t Capacity = 16 * 1024;
  // The same for a device or a pipe: what a pipe takes in one piece.
  static constexpr std::size_t DeviceCapacity = 4096;

  bool Empty() const { return bytes_.empty(); }
  std::size_t Size() const { return bytes_.size(); }
  std::span<const uint8_t> Pending() const { return bytes_; }

  // Adds the bytes of one write.
  void Append(std::span<const uint8_t> bytes);

  // Of the first `written` bytes of Pending(), how many belong to writes
  // that lie wholly among them.
  std::size_t WholeWrites(std::size_t written) const;

  // Lets go of the first `count` bytes (a number WholeWrites gave).
  void Consume(std::size_t count);

  // Lets go of everything (the memory stays for the next writes).
  void Clear();

 private:
  std::vector<uint8_t> bytes_;
  // Where each write ends in bytes_.
  std::vector<std::size_t> ends_;
};

}  // namespace platform
