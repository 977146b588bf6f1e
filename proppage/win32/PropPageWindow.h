#pragma once
// The settings page's window: a dialog from the library's resources whose controls are laid out
// in pixels from PropPageLayout.h, showing a TPropPageModel and handing it the user's actions.
// Texts on screen are the model's Windows-1251 texts converted to Unicode, so Cyrillic shows
// whatever the system's code page is.
#include "proppage/PropPageModel.h"

#include <windows.h>

#include <functional>

struct TDriverContext;

class TPropPageWindow final : private IPropPageView {
 public:
  // `module`: the library that holds the page's dialog template and owns its controls.
  TPropPageWindow(TDriverContext& ctx, HMODULE module) : model_(ctx, *this), module_(module) {}
  ~TPropPageWindow();
  TPropPageWindow(const TPropPageWindow&) = delete;
  TPropPageWindow& operator=(const TPropPageWindow&) = delete;

  // Makes the page a child of `parent` at `place`, hidden, filled from the settings file.
  bool Create(HWND parent, const RECT& place);
  HWND Handle() const { return hwnd_; }

  // Called when the user changes the page after it was filled or written.
  std::function<void()> OnChanged;

  bool IsDirty() const { return model_.Modified; }
  // Writes the page to the settings file; false after telling the user why it could not.
  bool Apply();
  // Reads the settings file again.
  void Refill();
  // Keyboard navigation between the controls: true when the message was the page's.
  bool TranslateKey(MSG& msg);

 private:
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  INT_PTR Handle(UINT msg, WPARAM wp, LPARAM lp);
  void CreateControls();
  void Show();
  void ShowConnectLabel();
  void Collect();
  void Changed();
  void OnCommand(int id, int code);
  INT_PTR ColourStatic(HDC dc, int id);
  void Draw(const DRAWITEMSTRUCT& item);
  HWND Item(int id) const { return GetDlgItem(hwnd_, id); }

  // IPropPageView
  void RepaintConnectLabel() override;
  void ShowMessage(const std::string& text, const std::string& caption, TMessageIcon icon) override;
  bool BrowseForFolder(const std::string& start, std::string& chosen) override;

  TPropPageModel model_;
  HMODULE module_;
  HWND hwnd_ = nullptr;
  HFONT bold_ = nullptr;
  HBRUSH gray_ = nullptr, navy_ = nullptr;
  bool showing_ = false;  // the page is putting the model into its controls: no change is the user's
};
