// SPDX-License-Identifier: MIT
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace testing_support {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "ferlint-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

namespace {

// The whole file (nothing when it cannot be opened), read in blocks: the
// character-by-character stream iterators cost a kill test's snapshots after
// every key most of its time in the unoptimised sanitizer build.
template <class Bytes>
Bytes ReadWhole(const std::filesystem::path& file) {
  Bytes bytes;
  std::ifstream in(file, std::ios::binary);
  std::vector<char> block(64 * 1024);
  while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {
    bytes.insert(bytes.end(), block.data(), block.data() + in.gcount());
  }
  return bytes;
}

}  // namespace

std::vector<uint8_t> ReadBytes(const std::filesystem::path& file) {
  return ReadWhole<std::vector<uint8_t>>(file);
}

std::string ReadText(const std::filesystem::path& file) { return ReadWhole<std::string>(file); }

void WriteBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

void WriteText(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace testing_support
