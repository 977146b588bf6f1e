#include "MessageBox.h"

#include "CodePage.h"

#include <windows.h>

bool ShowMessageBox(void* ownerWindow, const std::string& text, const std::string& caption, TMessageIcon icon) {
  // Through the wide API, so the Russian texts show whatever the system's ANSI code page is.
  const std::u16string t = cp::Win1251ToUtf16(text);
  const std::u16string c = cp::Win1251ToUtf16(caption);
  const UINT style = MB_OK | (icon == TMessageIcon::Error ? MB_ICONERROR : MB_ICONINFORMATION);
  MessageBoxW(static_cast<HWND>(ownerWindow), reinterpret_cast<const wchar_t*>(t.c_str()),
              reinterpret_cast<const wchar_t*>(c.c_str()), style);
  return true;
}
