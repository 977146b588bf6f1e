#include "Registry.h"

#include <windows.h>

std::string ReadClassesRootDefault(const std::string& subKey) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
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
