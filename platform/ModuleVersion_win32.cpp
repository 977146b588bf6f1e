/*
 * Reads a file's version resource through the version API and prints its fixed file version; the
 * registered file's version serves as the class library's.
 */
#include "ModuleVersion.h"

#include <windows.h>

#include <cstdio>
#include <vector>

std::string FileVersionText(const std::string& path) {
  if (path.empty()) return {};
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
  if (size == 0) return {};
  std::vector<char> block(size);
  if (!GetFileVersionInfoA(path.c_str(), 0, size, block.data())) return {};
  VS_FIXEDFILEINFO* info = nullptr;
  UINT len = 0;
  if (!VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&info), &len) || !info ||
      len < sizeof(VS_FIXEDFILEINFO))
    return {};
  char text[64];
  std::snprintf(text, sizeof text, "%d.%d.%d.%d", static_cast<int>(HIWORD(info->dwFileVersionMS)),
                static_cast<int>(LOWORD(info->dwFileVersionMS)), static_cast<int>(HIWORD(info->dwFileVersionLS)),
                static_cast<int>(LOWORD(info->dwFileVersionLS)));
  return text;
}

std::string ClassLibraryVersionText(const std::string& registeredFile) { return FileVersionText(registeredFile); }
