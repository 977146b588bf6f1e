#include "PropPageArt.h"

#include <initializer_list>

namespace {

void Fill(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
  const RECT r{left, top, right, bottom};
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

void Shape(HDC dc, std::initializer_list<POINT> points, COLORREF fill, COLORREF outline) {
  HBRUSH brush = CreateSolidBrush(fill);
  HPEN pen = CreatePen(PS_SOLID, 1, outline);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  Polygon(dc, points.begin(), static_cast<int>(points.size()));
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(brush);
  DeleteObject(pen);
}

void Line(HDC dc, int x1, int y1, int x2, int y2, COLORREF colour) {
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
  SelectObject(dc, old);
  DeleteObject(pen);
}

}  // namespace

void DrawRegisterPicture(HDC dc, const RECT& area) {
  // Drawn on a 129 x 113 grid and placed at the area's top left; a larger area gets a margin.
  const int w = area.right - area.left, h = area.bottom - area.top;
  const int x = area.left + (w > 129 ? (w - 129) / 2 : 0), y = area.top + (h > 113 ? (h - 113) / 2 : 0);
  Fill(dc, area.left, area.top, area.right, area.bottom, RGB(255, 255, 255));
  const COLORREF outline = RGB(40, 40, 48);

  // The receipt rising from the printer slot, with its printed lines.
  Shape(dc, {{x + 70, y + 4}, {x + 98, y + 4}, {x + 98, y + 40}, {x + 70, y + 40}}, RGB(250, 250, 240), outline);
  for (int i = 0; i < 5; ++i) Line(dc, x + 74, y + 10 + i * 5, x + (i % 2 ? 88 : 94), y + 10 + i * 5, RGB(90, 90, 110));
  // The customer display on its post.
  Fill(dc, x + 20, y + 22, x + 26, y + 40, RGB(90, 90, 100));
  Shape(dc, {{x + 8, y + 10}, {x + 40, y + 10}, {x + 40, y + 24}, {x + 8, y + 24}}, RGB(60, 60, 70), outline);
  Fill(dc, x + 11, y + 13, x + 38, y + 22, RGB(120, 200, 120));
  // The body: a sloping top with the keyboard, a front with the drawer.
  Shape(dc, {{x + 18, y + 40}, {x + 112, y + 40}, {x + 124, y + 78}, {x + 6, y + 78}}, RGB(200, 204, 212), outline);
  Shape(dc, {{x + 6, y + 78}, {x + 124, y + 78}, {x + 124, y + 106}, {x + 6, y + 106}}, RGB(150, 156, 170), outline);
  Shape(dc, {{x + 18, y + 86}, {x + 112, y + 86}, {x + 112, y + 100}, {x + 18, y + 100}}, RGB(120, 126, 140), outline);
  Fill(dc, x + 56, y + 91, x + 74, y + 94, RGB(60, 60, 70));
  // The operator's display and the keys, in rows that widen towards the front.
  Fill(dc, x + 26, y + 44, x + 60, y + 52, RGB(30, 60, 30));
  Fill(dc, x + 28, y + 46, x + 58, y + 50, RGB(140, 230, 140));
  for (int row = 0; row < 4; ++row) {
    const int top = y + 55 + row * 5;
    const int left = x + 22 - row * 3, step = 11 + row;
    for (int col = 0; col < 8; ++col) {
      const COLORREF key = col == 7 ? RGB(200, 60, 50) : (col >= 5 ? RGB(70, 90, 160) : RGB(245, 245, 245));
      Fill(dc, left + col * step, top, left + col * step + step - 3, top + 3, key);
    }
  }
}

void DrawFolderGlyph(HDC dc, const RECT& area, bool enabled) {
  const int x = area.left + (area.right - area.left - 16) / 2;
  const int y = area.top + (area.bottom - area.top - 14) / 2;
  const COLORREF outline = enabled ? RGB(110, 80, 0) : RGB(128, 128, 128);
  const COLORREF back = enabled ? RGB(224, 176, 40) : RGB(192, 192, 192);
  const COLORREF front = enabled ? RGB(255, 216, 96) : RGB(224, 224, 224);
  // The back with its tab, then the front flap.
  Shape(dc, {{x, y + 1}, {x + 6, y + 1}, {x + 7, y + 3}, {x + 15, y + 3}, {x + 15, y + 13}, {x, y + 13}}, back, outline);
  Shape(dc, {{x + 3, y + 6}, {x + 16, y + 6}, {x + 14, y + 13}, {x, y + 13}}, front, outline);
}
