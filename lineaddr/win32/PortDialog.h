#pragma once
// The port dialog TInit_Com: the COM port number in its spin box (1 to 99) and the button that
// closes it. Created hidden with the main window and shown modally by tbConnect.
#include <windows.h>

namespace lineaddr {

class TPortDialog {
 public:
  // Creates the hidden dialog owned by `owner`.
  explicit TPortDialog(HWND owner);
  ~TPortDialog();
  TPortDialog(const TPortDialog&) = delete;
  TPortDialog& operator=(const TPortDialog&) = delete;

  // Shows the dialog and returns when it is closed (the owner is disabled meanwhile).
  void ShowModal();
  // The number ComSpin shows.
  int ComNumber() const;
  HWND Handle() const { return window_; }

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM w, LPARAM l);

  HWND owner_;
  HWND window_ = nullptr;
  HWND spin_ = nullptr;
  HWND button_ = nullptr;
  bool shown_ = false;
};

}  // namespace lineaddr
