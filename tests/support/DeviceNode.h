// SPDX-License-Identifier: MIT
// A character device node of the test's own (a copy of the system's null or
// full device, by its minor number), removed when it goes: under /dev with
// a name unique to the test process, or at a path the test names (in a
// directory of its own). `made` is false where nodes cannot be made (not
// root).
#pragma once

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>

namespace testing_support {

struct OwnDeviceNode {
  OwnDeviceNode(const std::string& kind, unsigned minorNumber)
      : OwnDeviceNode(minorNumber, "/dev/ferlint-test-" + kind + "-" + std::to_string(::getpid())) {}
  OwnDeviceNode(unsigned minorNumber, std::string where) : path(std::move(where)) {
    made = ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, minorNumber)) == 0;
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
