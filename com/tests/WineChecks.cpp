/*
 * Counts and prints the pass or fail lines of the test programs, turns UTF-16 text into UTF-8 for
 * printing, and reads what the file system, the version resource and the registry say about the
 * library. Check and Summary share two file-local counters, so Summary reports every Check made
 * earlier in the process. AllTraces builds its folder from DataFolder and joins each log file
 * found there.
 */
#include "WineChecks.h"

#include "com/ComIdentity.h"
#include "platform/CodePage.h"

#include <shlobj.h>

#include <cstdio>
#include <vector>

namespace {
// Counters for the whole process; nothing resets them.
int g_passed = 0;
int g_failed = 0;
}  // namespace

void Check(bool ok, const std::string& what) {
  (ok ? g_passed : g_failed)++;
  // Flushed at once so the lines stay in order with other output, even if the program stops right
  // after.
  std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
  std::fflush(stdout);
}

int Summary() {
  std::printf("%d passed, %d failed\n", g_passed, g_failed);
  return g_failed == 0 ? 0 : 1;
}

std::string Utf8(const wchar_t* text, size_t length) {
  return cp::Utf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(text), length));
}
std::string Utf8(const std::wstring& text) { return Utf8(text.c_str(), text.size()); }
// A null BSTR gives "". The length comes from SysStringLen, so embedded zeros are kept.
std::string Utf8(BSTR text) { return text ? Utf8(text, SysStringLen(text)) : std::string(); }

std::string ReadFileBytes(const std::string& path) {
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
  }
  return text;
}

std::string FileVersion(const std::string& path) {
  DWORD h = 0;
  const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &h);
  if (!size) return {};
  std::vector<char> block(size);
  VS_FIXEDFILEINFO* info = nullptr;
  UINT len = 0;
  if (!GetFileVersionInfoA(path.c_str(), 0, size, block.data()) ||
      !VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&info), &len) || !info)
    return {};
  char text[64];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS),
                HIWORD(info->dwFileVersionLS), LOWORD(info->dwFileVersionLS));
  return text;
}

std::string RegisteredPath() {
  char buf[MAX_PATH] = {};
  LONG size = sizeof buf;
  const std::string key = "CLSID\\" + ClassIdText(identity::Pelarcom.ClassId) + "\\InprocServer32";
  // The buffer starts zeroed, so a missing key is meant to leave "".
  RegQueryValueA(HKEY_CLASSES_ROOT, key.c_str(), buf, &size);
  return buf;
}

std::string DataFolder() {
  char appData[MAX_PATH] = {};
  SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData);
  return std::string(appData) + "\\Norvel\\pelarcom";
}

std::string AllTraces() {
  const std::string folder = DataFolder() + "\\TraceLog\\";
  std::string text;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "*.log").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return text;
  // Files are joined in the order the search returns them, with nothing between them.
  do text += ReadFileBytes(folder + found.cFileName);
  while (FindNextFileA(search, &found));
  FindClose(search);
  return text;
}
