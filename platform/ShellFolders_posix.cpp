#include "ShellFolders.h"

#include "FileSystem.h"

#include <cstdlib>

namespace {

// The folder in the library's code page; a name it cannot hold is refused rather than turned into
// the name of another folder.
std::int32_t Found(const std::string& systemFolder, std::string& folder) {
  return fs::LibraryPath(systemFolder, folder) ? kShellOk : kShellNoMapping;
}

}  // namespace

std::int32_t AppDataFolder(void*, std::string& folder) {
  folder.clear();
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return Found(xdg, folder);
  if (const char* home = std::getenv("HOME"); home && *home) return Found(std::string(home) + "/.config", folder);
  return kShellFail;
}
