// Loaded into lineaddr.exe by the window driver's CBT hook: every message box that comes up is
// reported to the driver (caption, a line break, the text) and answered with OK.
#include <windows.h>

#include <string>

extern "C" __declspec(dllexport) LRESULT CALLBACK BoxHookProc(int code, WPARAM w, LPARAM l) {
  if (code == HCBT_ACTIVATE) {
    HWND box = reinterpret_cast<HWND>(w);
    wchar_t cls[32] = {};
    GetClassNameW(box, cls, 32);
    if (lstrcmpW(cls, L"#32770") == 0) {
      wchar_t caption[256] = {}, text[1024] = {};
      GetWindowTextW(box, caption, 256);
      GetDlgItemTextW(box, 0xFFFF, text, 1024);  // the message box's text control
      const std::wstring report = std::wstring(caption) + L"\n" + text;
      if (HWND sink = FindWindowW(L"LineAddrDriverSink", nullptr)) {
        COPYDATASTRUCT data{1, static_cast<DWORD>((report.size() + 1) * sizeof(wchar_t)),
                            const_cast<wchar_t*>(report.c_str())};
        DWORD_PTR result = 0;
        SendMessageTimeoutW(sink, WM_COPYDATA, reinterpret_cast<WPARAM>(box), reinterpret_cast<LPARAM>(&data),
                            SMTO_NORMAL, 10000, &result);
      }
      PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
  }
  return CallNextHookEx(nullptr, code, w, l);
}
