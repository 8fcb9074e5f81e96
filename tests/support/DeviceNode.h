// SPDX-License-Identifier: MIT
// A character device node of the test's own, removed when it goes: a copy
// of one of the system's memory devices by its minor number (3 null, 5
// zero, 7 full), or a node of any major and minor number (a printer's),
// under /dev with a name unique to the test process, or at a path the test
// names (in a directory of its own). `made` is false where nodes cannot be
// made (not root).
#pragma once

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>

namespace testing_support {

struct OwnDeviceNode {
  // The memory devices' major number.
  static constexpr unsigned MemoryDevices = 1;

  OwnDeviceNode(const std::string& kind, unsigned minorNumber)
      : OwnDeviceNode(kind, MemoryDevices, minorNumber) {}
  OwnDeviceNode(const std::string& kind, unsigned majorNumber, unsigned minorNumber)
      : OwnDeviceNode(majorNumber, minorNumber,
                      "/dev/ferlint-test-" + kind + "-" + std::to_string(::getpid())) {}
  OwnDeviceNode(unsigned minorNumber, std::string where)
      : OwnDeviceNode(MemoryDevices, minorNumber, std::move(where)) {}
  OwnDeviceNode(unsigned majorNumber, unsigned minorNumber, std::string where)
      : path(std::move(where)) {
    made = ::mknod(path.c_str(), S_IFCHR | 0666, makedev(majorNumber, minorNumber)) == 0;
  }
  ~OwnDeviceNode() {
    if (made) ::unlink(path.c_str());
  }
  OwnDeviceNode(const OwnDeviceNode&) = delete;
  OwnDeviceNode& operator=(const OwnDeviceNode&) = delete;
  std::string path;
  bool made = false;
};

}  // namespace testing_support
