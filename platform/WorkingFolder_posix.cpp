#include "WorkingFolder.h"

#include "FileSystem.h"

#include <unistd.h>

#include <vector>

namespace fs {

std::string SystemWorkingFolder() {
  // Bounded: the buffer doubles up to 64 KiB, far beyond any path the system allows.
  for (std::size_t size = 512; size <= 65536; size *= 2) {
    std::vector<char> buffer(size);
    if (getcwd(buffer.data(), buffer.size())) return buffer.data();
  }
  return {};
}

bool SetSystemWorkingFolder(const std::string& systemPath) {
  return !systemPath.empty() && chdir(systemPath.c_str()) == 0;
}

std::string WorkingFolder() {
  std::string folder;
  return LibraryPath(SystemWorkingFolder(), folder) ? folder : std::string();
}

bool SetWorkingFolder(const std::string& path) { return !path.empty() && SetSystemWorkingFolder(SystemPath(path)); }

}  // namespace fs
