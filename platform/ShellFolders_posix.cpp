#include "ShellFolders.h"

#include <cstdlib>

std::int32_t AppDataFolder(void*, std::string& folder) {
  folder.clear();
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
    folder = xdg;
    return kShellOk;
  }
  if (const char* home = std::getenv("HOME"); home && *home) {
    folder = std::string(home) + "/.config";
    return kShellOk;
  }
  return kShellFail;
}
