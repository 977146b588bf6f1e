#include "Registry.h"

#include <windows.h>

namespace {

std::string ReadDefault(HKEY root, const std::string& subKey) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  char buf[1024] = {};
  DWORD size = sizeof buf - 1;
  DWORD type = 0;
  std::string value;
  if (RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ))
    value.assign(buf, strnlen(buf, size));
  RegCloseKey(key);
  return value;
}

}  // namespace

std::string ReadClassesRootDefault(const std::string& subKey) {
  // HKEY_CLASSES_ROOT shows the user's own classes over the machine's; the user's are read first
  // so that a per-user registration is found also where the merged view is missing (Wine).
  std::string value = ReadDefault(HKEY_CURRENT_USER, "Software\\Classes\\" + subKey);
  if (value.empty()) value = ReadDefault(HKEY_CLASSES_ROOT, subKey);
  return value;
}
