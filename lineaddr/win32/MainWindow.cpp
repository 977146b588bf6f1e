/*
 * Builds and runs the lineaddr main window. Create registers the class, makes the window, its
 * controls and the hidden port dialog, and shows it. Proc binds the object to its window on
 * WM_NCCREATE and passes every later message to OnMessage. A tool bar command first copies what
 * both spin boxes show into form_ and then calls form_.Click. The form answers through Warning,
 * Refresh, ShowPortDialog and CloseMain, so Create must have succeeded before any click arrives.
 */
#include "MainWindow.h"

#include "LineAddrIds.h"
#include "ToolImages.h"
#include "Widgets.h"

#include <commctrl.h>

#include <vector>

namespace lineaddr {

namespace {

// Client area and the bands from top to bottom: tool panel, the middle panel, the status line
// and the lowest band.
constexpr int kClientW = 294, kClientH = 129;
// With a 129 px client height, the status line starts at 129 - 24 - 22 = 83 and the lowest band at
// 105, so the middle panel spans 43..83.
constexpr int kToolH = 43, kStatusH = 22, kBottomH = 24;
constexpr int kMiddleTop = kToolH, kStatusTop = kClientH - kBottomH - kStatusH, kBottomTop = kClientH - kBottomH;
constexpr COLORREF kStatusColour = RGB(0, 0, 255);

// Maps each tool button to the command identifier that its click sends and that OnMessage matches
// against.
int CommandOf(TToolButton button) {
  switch (button) {
    case TToolButton::Connect: return IDC_TBCONNECT;
    case TToolButton::Read: return IDC_TBREAD;
    case TToolButton::Write: return IDC_TBWRITE;
    case TToolButton::Exit: return IDC_TBEXIT;
  }
  // Reached only for a value outside the four cases; 0 matches no command, so such a button does
  // nothing.
  return 0;
}

// A 32 x 32 bitmap of the screen's format from our pixels, for the image list and the icon.
HBITMAP Bitmap(const TImage& pixels) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = kImageSize;
  // A negative height makes the pixel array top-down, so pixels[0] is the top-left corner.
  info.bmiHeader.biHeight = -kImageSize;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateDIBitmap(screen, &info.bmiHeader, CBM_INIT, pixels.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  return bitmap;
}

// Builds an icon from pixels where kTransparent marks see-through points.
HICON MakeIcon(const TImage& pixels) {
  TImage mask{};
  // The mask is white where the image is transparent and black elsewhere.
  for (std::size_t i = 0; i < pixels.size(); ++i) mask[i] = pixels[i] == kTransparent ? 0xFFFFFF : 0;
  // The colour bitmap must be black wherever the mask is white, or those pixels would tint the
  // background instead of showing it.
  TImage colour = pixels;
  for (std::uint32_t& p : colour)
    if (p == kTransparent) p = 0;
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = Bitmap(colour);
  info.hbmMask = Bitmap(mask);
  HICON icon = CreateIconIndirect(&info);
  // CreateIconIndirect makes its own bitmaps, so both of these are freed here.
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return icon;
}

}  // namespace

// form_ receives the serial link and this window as its view.
TMainWindow::TMainWindow(TLineAddrLink& link) : form_(link, *this) {}

// The dialog is released first. The image list and icon are freed only after the window whose tool
// bar and class use them has been destroyed.
TMainWindow::~TMainWindow() {
  portDialog_.reset();
  if (IsWindow(window_)) DestroyWindow(window_);
  if (images_) ImageList_Destroy(images_);
  if (icon_) DestroyIcon(icon_);
}

// If registration fails after MakeIcon, icon_ is still freed by the destructor.
bool TMainWindow::Create(int show) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &TMainWindow::Proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = LINEADDR_MAIN_CLASS;
  icon_ = MakeIcon(IconImage());
  wc.hIcon = icon_;
  wc.hIconSm = icon_;
  if (!RegisterClassExW(&wc)) return false;
  // Single border, the system menu only.
  window_ = CreateWindowExW(0, LINEADDR_MAIN_CLASS, Wide(MainCaption()).c_str(), WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU,
                            CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, nullptr, nullptr, wc.hInstance, this);
  if (!window_) return false;
  // The window is created at size 0 x 0, and PlaceCentred then fits it to the 294 x 129 client
  // area.
  PlaceCentred(window_, kClientW, kClientH);
  CreateControls();
  // The dialog must exist before ShowPortBand, which reads its COM number.
  portDialog_ = std::make_unique<TPortDialog>(window_);
  ShowPortBand();
  ShowWindow(window_, show);
  UpdateWindow(window_);
  return true;
}

void TMainWindow::CreateControls() {
  // CCS_NOPARENTALIGN and CCS_NORESIZE keep the tool bar at the rectangle given here instead of
  // letting it stretch to the top edge.
  toolbar_ = CreateWindowExW(0, TOOLBARCLASSNAMEW, L"",
                             WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NOPARENTALIGN | CCS_NORESIZE |
                                 CCS_NODIVIDER,
                             2, 2, kClientW - 4, kToolH - 4, window_, reinterpret_cast<HMENU>(IDC_TOOLBAR),
                             GetModuleHandleW(nullptr), nullptr);
  // This must come before any TB_ADDBUTTONSW so the tool bar knows the TBBUTTON layout.
  SendMessageW(toolbar_, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  images_ = ImageList_Create(kImageSize, kImageSize, ILC_COLOR24 | ILC_MASK, 4, 0);
  for (int i = 0; i < 4; ++i) {
    HBITMAP bitmap = Bitmap(ToolImage(i));
    // Pixels equal to magenta become transparent in the image list.
    ImageList_AddMasked(images_, bitmap, RGB(0xFF, 0x00, 0xFF));
    DeleteObject(bitmap);
  }
  SendMessageW(toolbar_, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images_));
  SendMessageW(toolbar_, TB_SETBITMAPSIZE, 0, MAKELPARAM(kImageSize, kImageSize));
  std::vector<TBBUTTON> buttons;
  for (const TToolButtonInfo& info : ToolButtons()) {
    TBBUTTON b{};
    b.iBitmap = info.Image;
    b.idCommand = CommandOf(info.Button);
    b.fsState = TBSTATE_ENABLED;
    b.fsStyle = BTNS_BUTTON;
    b.iString = -1;
    buttons.push_back(b);
    // The dividers ToolButton8 after tbConnect and ToolButton9 before tbExit.
    if (info.Button == TToolButton::Connect || info.Button == TToolButton::Write) {
      TBBUTTON divider{};
      // For a separator, iBitmap gives its width in pixels.
      divider.iBitmap = 6;
      divider.fsStyle = BTNS_SEP;
      buttons.push_back(divider);
    }
  }
  SendMessageW(toolbar_, TB_ADDBUTTONSW, buttons.size(), reinterpret_cast<LPARAM>(buttons.data()));
  SendMessageW(toolbar_, TB_SETBUTTONSIZE, 0, MAKELPARAM(39, 38));

  HWND label = Child(window_, L"STATIC", Wide(NetNumberLabel()), SS_LEFTNOWORDWRAP, 10, kMiddleTop + 16, 86, 16,
                     IDC_NETNUM_LABEL);
  // The spin box starts at the form's current NetNumber, limited to kNetNumberMin..kNetNumberMax.
  netSpin_ = SpinEdit(window_, AfterLabel(label, 10, 96), kMiddleTop + 8, 49, 22, IDC_NETNUM_EDIT, IDC_NETNUM_SPIN, kNetNumberMin, kNetNumberMax,
                      form_.NetNumber);
  status_ = Child(window_, L"STATIC", L"", SS_CENTER | SS_CENTERIMAGE, 2, kStatusTop + 2, kClientW - 4, kStatusH - 4,
                  IDC_STATUS);
  SendMessageW(status_, WM_SETFONT, reinterpret_cast<WPARAM>(UiBoldFont()), FALSE);
  portBand_ = Child(window_, L"STATIC", L"", SS_LEFT | SS_CENTERIMAGE, 8, kBottomTop + 2, kClientW - 16, kBottomH - 4,
                    IDC_PORTBAND);
}

// Call again whenever the dialog's COM number may have changed.
void TMainWindow::ShowPortBand() {
  // The lowest band names the port the commands will open.
  const std::wstring text = Wide(PortLabel()) + L": COM" + std::to_wstring(portDialog_->ComNumber());
  SetWindowTextW(portBand_, text.c_str());
}

void TMainWindow::Paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window_, &ps);
  // The four panels with a raised edge each.
  const RECT bands[] = {{0, 0, kClientW, kToolH},
                        {0, kMiddleTop, kClientW, kStatusTop},
                        {0, kStatusTop, kClientW, kBottomTop},
                        {0, kBottomTop, kClientW, kClientH}};
  // Each band gets a raised inner edge on all four sides.
  for (RECT r : bands) DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
  EndPaint(window_, &ps);
}

// The box is modal, so this returns only after it has been answered.
void TMainWindow::Warning(const std::string& text) {
  MessageBoxW(window_, Wide(text).c_str(), Wide(WarningCaption()).c_str(), MB_OK | MB_ICONWARNING);
}

// Copies form_'s NetNumber and Status into the controls. UpdateWindow repaints them at once
// instead of waiting for the message loop.
void TMainWindow::Refresh() {
  SendMessageW(netSpin_, UDM_SETPOS32, 0, form_.NetNumber);
  SetWindowTextW(status_, Wide(form_.Status).c_str());
  UpdateWindow(window_);
}

// The tool bar is repainted before the modal loop starts. After the loop the band shows the COM
// number just chosen.
void TMainWindow::ShowPortDialog() {
  RedrawWindow(toolbar_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  portDialog_->ShowModal();
  ShowPortBand();
}

void TMainWindow::CloseMain() { DestroyWindow(window_); }

// Messages that arrive before WM_NCCREATE find no object and go to DefWindowProcW.
LRESULT CALLBACK TMainWindow::Proc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<TMainWindow*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<TMainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  return self ? self->OnMessage(message, w, l) : DefWindowProcW(window, message, w, l);
}

LRESULT TMainWindow::OnMessage(UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_COMMAND:
      // A command that matches no tool button falls through to DefWindowProcW.
      for (const TToolButtonInfo& info : ToolButtons()) {
        if (LOWORD(w) != CommandOf(info.Button)) continue;
        // What the spin boxes show now is what the command uses.
        form_.ComNumber = portDialog_->ComNumber();
        form_.NetNumber = SpinValue(netSpin_);
        form_.Click(info.Button);
        return 0;
      }
      break;
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(l);
      if (header->code == TTN_GETDISPINFOW) {
        auto* tip = reinterpret_cast<NMTTDISPINFOW*>(l);
        for (const TToolButtonInfo& info : ToolButtons()) {
          if (static_cast<int>(header->idFrom) != CommandOf(info.Button)) continue;
          // The tooltip reads lpszText after this handler returns, so the string must not be a
          // local.
          static std::wstring hint;  // must outlive this message
          hint = Wide(info.Hint);
          tip->lpszText = const_cast<wchar_t*>(hint.c_str());
        }
        return 0;
      }
      break;
    }
    case WM_CTLCOLORSTATIC:
      // Only the status line gets blue text on the button-face background; other statics keep the
      // defaults.
      if (reinterpret_cast<HWND>(l) == status_) {
        HDC dc = reinterpret_cast<HDC>(w);
        SetTextColor(dc, kStatusColour);
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
      }
      break;
    case WM_PAINT:
      Paint();
      return 0;
    // FormDestroy runs before the quit message ends WinMain's loop.
    case WM_DESTROY:
      form_.FormDestroy();
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, w, l);
}

}  // namespace lineaddr
