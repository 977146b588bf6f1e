#pragma once
// The library's class identities (hostapi/AddInIdentity.h) in COM's own types.
#include "hostapi/AddInIdentity.h"

#include <windows.h>

#include <string>

inline CLSID ToClsid(const TClassId& id) {
  CLSID c;
  c.Data1 = id.Data1;
  c.Data2 = id.Data2;
  c.Data3 = id.Data3;
  for (int i = 0; i < 8; ++i) c.Data4[i] = id.Data4[i];
  return c;
}

// A Latin text (ProgIDs, extension names) as a wide string for the COM calls.
inline std::wstring WideAscii(const char* text) { return std::wstring(text, text + std::char_traits<char>::length(text)); }
inline std::wstring WideAscii(const char16_t* text) {
  return std::wstring(text, text + std::char_traits<char16_t>::length(text));
}
