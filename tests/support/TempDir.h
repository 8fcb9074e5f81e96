// SPDX-License-Identifier: MIT
// A fresh temporary directory for one test, removed afterwards.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // The directory as a data prefix: its path followed by "/".
  std::string Prefix() const { return path_.string() + "/"; }

 private:
  std::filesystem::path path_;
};

// The bytes of a file (empty when it does not exist).
std::vector<uint8_t> ReadBytes(const std::filesystem::path& file);
std::string ReadText(const std::filesystem::path& file);
void WriteBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes);
void WriteText(const std::filesystem::path& file, const std::string& bytes);

}  // namespace testing_support
