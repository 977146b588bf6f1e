#pragma once
// Small helpers of lineaddr's Win32 windows: texts, fonts, spin boxes, centring.
#include <windows.h>

#include <string>

namespace lineaddr {

// Windows-1251 text to the wide text the screen shows.
std::wstring Wide(const std::string& text);

// The system's message font and its bold form (created once, kept for the program's life).
HFONT UiFont();
HFONT UiBoldFont();

// A child control of `parent` with the UI font.
HWND Child(HWND parent, const wchar_t* cls, const std::wstring& text, DWORD style, int x, int y, int w, int h, int id);

// A label at (x, y) followed by a control: the x where the control goes, `controlX` unless the
// label's text in the UI font is too wide for the space (a font wider than the system's usual).
int AfterLabel(HWND label, int x, int controlX);

// An edit box with an up-down control on its right: whole numbers from `low` to `high`, at most
// two characters typed. Returns the up-down control.
HWND SpinEdit(HWND parent, int x, int y, int w, int h, int editId, int spinId, int low, int high, int value);
// The spin box's number, held to its range (a typed value outside it reads as the nearest end).
int SpinValue(HWND spin);

// Sizes a top-level window so that its client area is `w` x `h`, centred on the screen.
void PlaceCentred(HWND window, int w, int h);

}  // namespace lineaddr
