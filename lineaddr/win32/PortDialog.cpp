/*
 * Provides the COM-port dialog, which is created once and stays hidden. ShowModal disables the
 * owner and runs its own message loop until Proc clears shown_ on Button3, Enter, Esc or WM_CLOSE,
 * then hides the dialog again. ComNumber reads the spin box at any time, shown or not.
 */
#include "PortDialog.h"

#include "LineAddrIds.h"
#include "Widgets.h"
#include "lineaddr/LineAddrForm.h"

namespace lineaddr {

namespace {

void RegisterClassOnce() {
  // The static initialiser registers the class once per process, however many dialogs are made.
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;  // replaced per window by the dialog's own procedure
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = LINEADDR_PORT_CLASS;
    return RegisterClassExW(&wc) != 0;
  }();
  (void)registered;
}

}  // namespace

TPortDialog::TPortDialog(HWND owner) : owner_(owner) {
  RegisterClassOnce();
  // Dialog border, caption, no border icons.
  window_ = CreateWindowExW(WS_EX_DLGMODALFRAME, LINEADDR_PORT_CLASS, Wide(PortDialogCaption()).c_str(),
                            WS_POPUP | WS_CAPTION | WS_DLGFRAME, 0, 0, 0, 0, owner, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  // The user data must be set before the procedure is swapped, because Proc reads it on every
  // message. Messages sent during CreateWindowExW went to DefWindowProcW.
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TPortDialog::Proc));
  PlaceCentred(window_, 230, 103);
  HWND label = Child(window_, L"STATIC", Wide(PortLabel()), SS_LEFTNOWORDWRAP, 48, 32, 56, 16, IDC_COM_LABEL);
  spin_ = SpinEdit(window_, AfterLabel(label, 48, 104), 24, 73, 22, IDC_COM_EDIT, IDC_COM_SPIN, kComMin, kComMax, kComStart);
  button_ = Child(window_, L"BUTTON", Wide(CloseButtonText()), WS_TABSTOP | BS_DEFPUSHBUTTON, 72, 64, 81, 25, IDC_BUTTON3);
}

TPortDialog::~TPortDialog() {
  if (IsWindow(window_)) DestroyWindow(window_);
}

int TPortDialog::ComNumber() const { return SpinValue(spin_); }

// While the loop runs, the owner is disabled and the caller does not return until the dialog
// closes.
void TPortDialog::ShowModal() {
  EnableWindow(owner_, FALSE);
  shown_ = true;
  ShowWindow(window_, SW_SHOW);
  SetForegroundWindow(window_);
  EnableWindow(button_, TRUE);  // FormActivate
  SetFocus(button_);
  MSG msg;
  // Until Button3 (or Esc, or Enter) closes the dialog; a quit request ends the loop and is
  // passed on to the program's own loop.
  while (shown_) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    // GetMessageW returns 0 on WM_QUIT and -1 on error. The quit is posted again so the outer loop
    // in WinMain ends too.
    if (got <= 0) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (!IsDialogMessageW(window_, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  // The owner is enabled before the dialog hides, so activation can return to it.
  EnableWindow(owner_, TRUE);
  ShowWindow(window_, SW_HIDE);
  SetActiveWindow(owner_);
}

LRESULT CALLBACK TPortDialog::Proc(HWND window, UINT message, WPARAM w, LPARAM l) {
  auto* self = reinterpret_cast<TPortDialog*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(w) == IDC_BUTTON3 || LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL) {
        self->shown_ = false;  // Button3Click
        return 0;
      }
      break;
    case WM_CLOSE:
      self->shown_ = false;
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, w, l);
}

}  // namespace lineaddr
