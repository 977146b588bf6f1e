/*
 * Asks the shell for the roaming application-data folder; the zeroed buffer leaves `folder` empty
 * if the call writes nothing.
 */
#include "ShellFolders.h"

#include <windows.h>
#include <shlobj.h>

std::int32_t AppDataFolder(void* ownerWindow, std::string& folder) {
  char buf[MAX_PATH + 1] = {};
  const HRESULT hr = SHGetFolderPathA(static_cast<HWND>(ownerWindow), CSIDL_APPDATA, nullptr,
                                      SHGFP_TYPE_CURRENT, buf);
  folder = buf;
  return static_cast<std::int32_t>(hr);
}
