// SPDX-License-Identifier: MIT
// A small tmpfs mounted on a directory for one test: a disk that fills up
// or turns read-only for real (mounting needs the right to; a test skips
// when it is not given).
#pragma once

#include <filesystem>
#include <string>

namespace testing_support {

class SmallDisk {
 public:
  explicit SmallDisk(const std::filesystem::path& where, const std::string& size = "64k");
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool Mounted() const { return mounted_; }
  const std::string& Why() const { return why_; }
  bool MakeReadOnly();
  // Takes every free byte of the file system with a filler file.
  void Fill();

 private:
  std::filesystem::path where_;
  bool mounted_ = false;
  std::string why_;
};

}  // namespace testing_support
