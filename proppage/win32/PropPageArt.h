#pragma once
// The settings page's pictures, drawn by our own code: the register beside the settings and the
// folder glyph of the folder button.
#include <windows.h>

// A cash register with a receipt coming out of it, filling `area`.
void DrawRegisterPicture(HDC dc, const RECT& area);

// A closed folder, 16 x 14 pixels, centred in `area`; in grey when `enabled` is false.
void DrawFolderGlyph(HDC dc, const RECT& area, bool enabled);
