// The parts of the file helpers that stdio does the same way on every OS.
#include "FileSystem.h"

#include <cstdio>

namespace fs {

bool AppendToFile(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(SystemPath(path).c_str(), "ab");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace fs
