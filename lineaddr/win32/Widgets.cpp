/*
 * Helpers shared by the Win32 windows. They convert Windows-1251 text to wide text, make two fonts
 * once on first use, and create child controls that carry the UI font. They also widen a label
 * when its text needs it, build an edit box with an up-down control and read it back within range,
 * and size and centre a top-level window in the work area.
 */
#include "Widgets.h"

#include "platform/CodePage.h"

#include <commctrl.h>

namespace lineaddr {

std::wstring Wide(const std::string& text) {
  // Goes through UTF-16 and copies unit by unit; wchar_t is 16-bit on Windows, so the units map
  // one to one.
  const std::u16string u = cp::Win1251ToUtf16(text);
  return std::wstring(u.begin(), u.end());
}

namespace {

HFONT MakeFont(bool bold) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  LOGFONTW font{};
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    font = metrics.lfMessageFont;
  } else {
    // Fallback when the system metrics can't be read: a negative height asks for a character
    // height of 11 logical units.
    font.lfHeight = -11;
    lstrcpyW(font.lfFaceName, L"Tahoma");
  }
  font.lfCharSet = DEFAULT_CHARSET;
  if (bold) font.lfWeight = FW_BOLD;
  return CreateFontIndirectW(&font);
}

}  // namespace

HFONT UiFont() {
  // A function-local static is created on the first call and never deleted, so every control
  // shares one handle.
  static const HFONT font = MakeFont(false);
  return font;
}

HFONT UiBoldFont() {
  static const HFONT font = MakeFont(true);
  return font;
}

HWND Child(HWND parent, const wchar_t* cls, const std::wstring& text, DWORD style, int x, int y, int w, int h, int id) {
  HWND child = CreateWindowExW(0, cls, text.c_str(), WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  // FALSE: the control is not redrawn now; it is painted later with the font.
  SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(UiFont()), FALSE);
  return child;
}

int AfterLabel(HWND label, int x, int controlX) {
  wchar_t text[128] = {};
  const int length = GetWindowTextW(label, text, 128);
  HDC dc = GetDC(label);
  HGDIOBJ old = SelectObject(dc, UiFont());
  SIZE size{};
  GetTextExtentPoint32W(dc, text, length, &size);
  SelectObject(dc, old);
  ReleaseDC(label, dc);
  // Worked example: label at x 10 with text 90 pixels wide and controlX 110 gives needed 104, so
  // 110 is kept. With text 100 pixels wide, needed is 114, the label is widened to 102 and the
  // control moves to 114. Only the first 127 characters are measured.
  const int needed = x + size.cx + 4;
  if (needed <= controlX) return controlX;
  SetWindowPos(label, nullptr, 0, 0, size.cx + 2, 16, SWP_NOMOVE | SWP_NOZORDER);
  return needed;
}

HWND SpinEdit(HWND parent, int x, int y, int w, int h, int editId, int spinId, int low, int high, int value) {
  HWND edit = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_NUMBER | ES_LEFT,
                              x, y, w, h, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(editId)),
                              GetModuleHandleW(nullptr), nullptr);
  SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(UiFont()), FALSE);
  // Two characters, enough for ranges up to 99.
  SendMessageW(edit, EM_LIMITTEXT, 2, 0);
  // Created with zero size: UDS_ALIGNRIGHT sizes and places it against its buddy's right edge.
  // UDS_SETBUDDYINT makes it write its position into the edit's text.
  HWND spin = CreateWindowExW(0, UPDOWN_CLASSW, L"",
                              WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS,
                              0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(spinId)),
                              GetModuleHandleW(nullptr), nullptr);
  // The buddy is set before the position, so UDM_SETPOS32 writes the starting value into the edit.
  SendMessageW(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
  SendMessageW(spin, UDM_SETRANGE32, static_cast<WPARAM>(low), static_cast<LPARAM>(high));
  SendMessageW(spin, UDM_SETPOS32, 0, value);
  return spin;
}

int SpinValue(HWND spin) {
  int low = 0, high = 0;
  SendMessageW(spin, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
  // The up-down control reads its buddy's text; what the user typed may lie outside the range.
  HWND edit = reinterpret_cast<HWND>(SendMessageW(spin, UDM_GETBUDDY, 0, 0));
  wchar_t text[8] = {};
  GetWindowTextW(edit, text, 8);
  int value = 0;
  bool any = false;
  // Reads only leading digits: "07" gives 7, and "" or "x" falls back to the control's own
  // position. The clamp then applies, so "0" with low 1 reads 1. The 8-unit buffer holds at most 7
  // digits, so the value cannot overflow an int.
  for (const wchar_t* p = text; *p >= L'0' && *p <= L'9'; ++p) {
    value = value * 10 + (*p - L'0');
    any = true;
  }
  if (!any) value = static_cast<int>(SendMessageW(spin, UDM_GETPOS32, 0, 0));
  if (value < low) value = low;
  if (value > high) value = high;
  return value;
}

void PlaceCentred(HWND window, int w, int h) {
  RECT r{0, 0, w, h};
  // Grows the client rectangle to the full window size for the window's current styles; FALSE
  // means no menu bar.
  AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)));
  const int width = r.right - r.left, height = r.bottom - r.top;
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // Centres in the work area, which excludes the task bar: a 1920-wide work area and a 400-wide
  // window give left 760.
  SetWindowPos(window, nullptr, work.left + (work.right - work.left - width) / 2,
               work.top + (work.bottom - work.top - height) / 2, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace lineaddr
