#pragma once
// The main window TMainForm: the tool bar, the network-number spin box, the status line and the
// port band; every button goes to the portable TMainForm, which this window only shows.
#include "PortDialog.h"
#include "lineaddr/LineAddrForm.h"

#include <windows.h>
#include <commctrl.h>

#include <memory>

namespace lineaddr {

class TMainWindow : public IMainView {
 public:
  explicit TMainWindow(TLineAddrLink& link);
  ~TMainWindow() override;
  TMainWindow(const TMainWindow&) = delete;
  TMainWindow& operator=(const TMainWindow&) = delete;

  // Creates the window with its controls and shows it; false when the system refuses.
  bool Create(int show);
  HWND Handle() const { return window_; }

  void Warning(const std::string& text) override;
  void Refresh() override;
  void ShowPortDialog() override;
  void CloseMain() override;

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM w, LPARAM l);
  LRESULT OnMessage(UINT message, WPARAM w, LPARAM l);
  void CreateControls();
  void Paint();
  void ShowPortBand();

  TMainForm form_;
  HWND window_ = nullptr;
  HWND toolbar_ = nullptr;
  HWND netSpin_ = nullptr;
  HWND status_ = nullptr;
  HWND portBand_ = nullptr;
  HIMAGELIST images_ = nullptr;
  HICON icon_ = nullptr;
  std::unique_ptr<TPortDialog> portDialog_;
};

}  // namespace lineaddr
