#include "WorkingFolder.h"

#include <unistd.h>

#include <vector>

namespace fs {

std::string WorkingFolder() {
  // Bounded: the buffer doubles up to 64 KiB, far beyond any path the system allows.
  for (std::size_t size = 512; size <= 65536; size *= 2) {
    std::vector<char> buffer(size);
    if (getcwd(buffer.data(), buffer.size())) return buffer.data();
  }
  return {};
}

bool SetWorkingFolder(const std::string& path) { return !path.empty() && chdir(path.c_str()) == 0; }

}  // namespace fs
