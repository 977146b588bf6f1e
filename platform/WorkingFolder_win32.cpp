/*
 * Reads and sets the current folder through the ANSI calls, whose bytes serve directly as library
 * paths.
 */
#include "WorkingFolder.h"

#include <windows.h>

#include <vector>

namespace fs {

std::string WorkingFolder() {
  // A zero-size call returns the length needed, terminator included; if the folder changes and
  // grows between the two calls, n reaches the buffer size and the result is empty.
  const DWORD needed = GetCurrentDirectoryA(0, nullptr);
  if (needed == 0) return {};
  std::vector<char> buffer(needed + 1);
  const DWORD n = GetCurrentDirectoryA(static_cast<DWORD>(buffer.size()), buffer.data());
  if (n == 0 || n >= buffer.size()) return {};
  return std::string(buffer.data(), n);
}

bool SetWorkingFolder(const std::string& path) { return !path.empty() && SetCurrentDirectoryA(path.c_str()) != 0; }

// The ANSI functions' bytes are the library's own here.
std::string SystemWorkingFolder() { return WorkingFolder(); }
bool SetSystemWorkingFolder(const std::string& systemPath) { return SetWorkingFolder(systemPath); }

}  // namespace fs
