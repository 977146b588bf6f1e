/*
 * Puts the settings page model in a Win32 dialog, created from the library's dialog resource. The
 * dialog procedure finds the object through DWLP_USER and forwards messages to Handle. On
 * WM_INITDIALOG it builds each child control from kKinds and the layout table. Show copies the
 * model's fields into the controls and Collect copies them back; each user action runs Collect,
 * then a model method, then Show or ShowConnectLabel. The showing_ flag stops the change
 * notifications raised while Show writes to controls from marking the page modified. The page
 * answers the model as its view through the message box, folder dialog and label repaint methods.
 */
#include "PropPageWindow.h"

#include "PropPageArt.h"
#include "PropPageLayout.h"
#include "platform/CodePage.h"

#include <commctrl.h>
#include <shlobj.h>

#include <exception>
#include <string>

namespace {

// The colours the page paints with.
constexpr COLORREF kWhite = RGB(255, 255, 255);
// Gray and navy back the title and badge statics through gray_ and navy_; green and red are the
// connection label's outcome colours.
constexpr COLORREF kGray = RGB(128, 128, 128);
constexpr COLORREF kNavy = RGB(0, 0, 128);
constexpr COLORREF kGreen = RGB(0, 128, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

// Goes through UTF-16 and copies each unit into wchar_t, which is 16 bits on Windows.
std::wstring Wide(const std::string& text1251) {
  const std::u16string u = cp::Win1251ToUtf16(text1251);
  return std::wstring(u.begin(), u.end());
}

std::string Narrow(const std::wstring& text) {
  return cp::Utf16ToWin1251(std::u16string(text.begin(), text.end()));
}

// Allocates one extra unit for the terminator, then trims to the count GetWindowTextW reports.
std::wstring WindowText(HWND hwnd) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, &text[0], static_cast<int>(text.size()))));
  return text;
}

// Window class, styles and text of each control; the place comes from kPropPageLayout.
struct TControlKind {
  int id;
  const wchar_t* windowClass;
  DWORD style;
  DWORD exStyle;
  // A pointer to a TPropPageTexts field, so each kind names its text without copying it.
  const std::string TPropPageTexts::*text;  // null: no fixed text
  bool bold;
};

// PortCombo is created disabled; Show then sets it, like the other three settings controls, from
// SettingsEditable.
const TControlKind kKinds[] = {
    {idStaticText1, L"STATIC", SS_CENTER | SS_CENTERIMAGE | SS_NOPREFIX | WS_BORDER, 0, &TPropPageTexts::Title, true},
    {idPanel1, L"STATIC", SS_OWNERDRAW, 0, nullptr, false},
    {idImage3, L"STATIC", SS_OWNERDRAW, 0, nullptr, false},
    {idPanel2, L"STATIC", SS_CENTER | SS_CENTERIMAGE | SS_NOPREFIX, 0, &TPropPageTexts::Badge, true},
    {idBevel1, L"STATIC", SS_OWNERDRAW, 0, nullptr, false},
    {idLabel1, L"STATIC", SS_LEFT | SS_NOPREFIX, 0, &TPropPageTexts::PortLabel, false},
    {idPortCombo, WC_COMBOBOXW, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_DISABLED, 0, nullptr, false},
    {idConnectLabel, L"STATIC", SS_LEFT | SS_NOPREFIX, 0, nullptr, false},
    {idConnectButton, L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0, &TPropPageTexts::ConnectButton, false},
    {idLabel2, L"STATIC", SS_LEFT | SS_NOPREFIX, 0, &TPropPageTexts::FolderLabel, false},
    {idDirEdit, L"EDIT", ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE, nullptr, false},
    {idFolderButton, L"BUTTON", BS_OWNERDRAW | WS_TABSTOP, 0, nullptr, false},
    {idEnabledCheckBox, L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, 0, &TPropPageTexts::EnabledBox, false},
    {idAppPath, L"STATIC", SS_CENTER | SS_NOPREFIX, 0, nullptr, true},
};

// A label that sizes itself is as wide as its text.
int TextWidth(HWND hwnd, const std::wstring& text) {
  // Measures in the control's own font, selected into its DC, so the width matches what the
  // control draws.
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(hwnd, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  return size.cx;
}

// A control that grows is as wide as its text needs, and never narrower than its place.
void FitToText(HWND control, const TControlPlace& place, const std::wstring& text) {
  const int width = TextWidth(control, text);
  SetWindowPos(control, nullptr, 0, 0, width > place.width ? width : place.width, place.height,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// `start` is the wide start path handed in through BROWSEINFOW::lParam; 0 leaves the dialog at its
// default selection.
int CALLBACK BrowseCallback(HWND hwnd, UINT msg, LPARAM, LPARAM start) {
  if (msg == BFFM_INITIALIZED && start) SendMessageW(hwnd, BFFM_SETSELECTIONW, TRUE, start);
  return 0;
}

}  // namespace

TPropPageWindow::~TPropPageWindow() {
  // WM_DESTROY clears hwnd_, so a window already destroyed by its parent is not destroyed again.
  if (hwnd_) DestroyWindow(hwnd_);
  if (bold_) DeleteObject(bold_);
  if (gray_) DeleteObject(gray_);
  if (navy_) DeleteObject(navy_);
}

bool TPropPageWindow::Create(HWND parent, const RECT& place) {
  // Brushes are made before the dialog, since WM_CTLCOLORSTATIC can arrive while it is being
  // created.
  gray_ = CreateSolidBrush(kGray);
  navy_ = CreateSolidBrush(kNavy);
  CreateDialogParamW(module_, MAKEINTRESOURCEW(kPropPageDialog), parent, &TPropPageWindow::DialogProc,
                     reinterpret_cast<LPARAM>(this));
  // hwnd_ is set only by WM_INITDIALOG in DialogProc, so it is still null if creation failed.
  if (!hwnd_) return false;
  MoveWindow(hwnd_, place.left, place.top, place.right - place.left, place.bottom - place.top, FALSE);
  Refill();
  return true;
}

INT_PTR CALLBACK TPropPageWindow::DialogProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // Messages sent before WM_INITDIALOG find no pointer yet and get FALSE, the default handling.
  auto* self = reinterpret_cast<TPropPageWindow*>(GetWindowLongPtrW(hwnd, DWLP_USER));
  if (msg == WM_INITDIALOG) {
    self = reinterpret_cast<TPropPageWindow*>(lp);
    SetWindowLongPtrW(hwnd, DWLP_USER, lp);
    self->hwnd_ = hwnd;
  }
  if (!self) return FALSE;
  // Nothing may escape into the host's message loop.
  try {
    return self->Handle(msg, wp, lp);
  } catch (const std::exception& e) {
    // Shows the exception text in an error box instead of letting it reach the host.
    self->ShowMessage(e.what(), PageTexts().ErrorCaption, TMessageIcon::Error);
  } catch (...) {
  }
  return FALSE;
}

INT_PTR TPropPageWindow::Handle(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      CreateControls();
      return FALSE;  // the host's frame decides where the focus goes
    case WM_COMMAND:
      OnCommand(LOWORD(wp), HIWORD(wp));
      return TRUE;
    case WM_CTLCOLORSTATIC:
      return ColourStatic(reinterpret_cast<HDC>(wp), GetDlgCtrlID(reinterpret_cast<HWND>(lp)));
    case WM_DRAWITEM:
      Draw(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
      return TRUE;
    case WM_DESTROY:
      hwnd_ = nullptr;
      return FALSE;
  }
  return FALSE;
}

void TPropPageWindow::CreateControls() {
  // The dialog template's font; the bold copy differs only in weight and is freed by the
  // destructor.
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(hwnd_, WM_GETFONT, 0, 0));
  LOGFONTW lf{};
  GetObjectW(font, sizeof lf, &lf);
  lf.lfWeight = FW_BOLD;
  bold_ = CreateFontIndirectW(&lf);
  const TPropPageTexts& texts = PageTexts();
  for (const TControlKind& kind : kKinds) {
    const TControlPlace* place = &PlaceOf(kind.id);
    const std::wstring text = kind.text ? Wide(texts.*kind.text) : std::wstring();
    // A drop-down list's window height includes its open list.
    const int height = kind.id == idPortCombo ? place->height + 300 : place->height;
    HWND control = CreateWindowExW(kind.exStyle, kind.windowClass, text.c_str(),
                                   WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | kind.style, place->left, place->top,
                                   place->width, height, hwnd_,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(kind.id)), module_, nullptr);
    // A control that fails to be created is skipped; Item then returns no window for its
    // identifier.
    if (!control) continue;
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(kind.bold && bold_ ? bold_ : font), FALSE);
    if (place->grows) FitToText(control, *place, text);
  }
  // The panel and the frame lie under the controls they hold.
  for (int id : {idBevel1, idPanel1})
    SetWindowPos(Item(id), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

  HWND combo = Item(idPortCombo);
  for (int i = 0; i < TPropPageModel::kPortCount; ++i)
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(TPropPageModel::PortName(i)).c_str()));
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  // The closed list is as high as the layout says: its field plus the 3-pixel borders.
  SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), PlaceOf(idPortCombo).height - 6);
  // A limit of 0 raises the edit's text limit to the maximum, so long folders are not cut.
  SendMessageW(Item(idDirEdit), EM_SETLIMITTEXT, 0, 0);
}

void TPropPageWindow::Refill() {
  model_.Fill();
  Show();
}

// Setting the edit's text raises EN_CHANGE; showing_ makes OnCommand ignore it, so showing values
// does not mark them changed.
void TPropPageWindow::Show() {
  showing_ = true;
  CheckDlgButton(hwnd_, idEnabledCheckBox, model_.Enabled ? BST_CHECKED : BST_UNCHECKED);
  // PortIndex -1 becomes WPARAM(-1), which clears the selection.
  SendMessageW(Item(idPortCombo), CB_SETCURSEL, static_cast<WPARAM>(model_.PortIndex), 0);
  SetWindowTextW(Item(idDirEdit), Wide(model_.Folder).c_str());
  for (int id : {idPortCombo, idDirEdit, idFolderButton, idConnectButton})
    EnableWindow(Item(id), model_.SettingsEditable);
  SetWindowTextW(Item(idAppPath), Wide(model_.AppPathText()).c_str());
  ShowConnectLabel();
  RedrawWindow(Item(idDirEdit), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
  showing_ = false;
}

void TPropPageWindow::ShowConnectLabel() {
  HWND label = Item(idConnectLabel);
  const std::wstring text = Wide(model_.ConnectText);
  SetWindowTextW(label, text.c_str());
  FitToText(label, PlaceOf(idConnectLabel), text);
  InvalidateRect(label, nullptr, TRUE);
}

void TPropPageWindow::Collect() {
  // CB_ERR (no selection) becomes -1, the model's value for no port.
  model_.Enabled = IsDlgButtonChecked(hwnd_, idEnabledCheckBox) == BST_CHECKED;
  const LRESULT selected = SendMessageW(Item(idPortCombo), CB_GETCURSEL, 0, 0);
  model_.PortIndex = selected == CB_ERR ? -1 : static_cast<int>(selected);
  model_.Folder = Narrow(WindowText(Item(idDirEdit)));
}

void TPropPageWindow::Changed() {
  model_.Modified = true;
  if (OnChanged) OnChanged();
}

void TPropPageWindow::OnCommand(int id, int code) {
  if (showing_) return;
  // A tick, a new port or an edit to the folder text: the values are copied to the model and the
  // host is told.
  if ((id == idEnabledCheckBox && code == BN_CLICKED) || (id == idPortCombo && code == CBN_SELCHANGE) ||
      (id == idDirEdit && code == EN_CHANGE)) {
    Collect();
    Changed();
  } else if (id == idFolderButton && code == BN_CLICKED) {
    Collect();
    // After a choice, Show puts the folder into the edit with EN_CHANGE suppressed, and Changed
    // marks the page explicitly.
    if (model_.FolderButtonClick()) {
      Show();
      Changed();
    }
  } else if (id == idConnectButton && code == BN_CLICKED) {
    // Copies the current port into the model before the test uses it.
    Collect();
    // The wait cursor is shown only for the length of the blocking test.
    HCURSOR previous = SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32514)));  // IDC_WAIT
    model_.ConnectButtonClick();
    SetCursor(previous);
    ShowConnectLabel();
  }
}

// A label painted in the Background colour draws its text in the face colour, so it cannot be
// seen.
INT_PTR TPropPageWindow::ColourStatic(HDC dc, int id) {
  switch (id) {
    case idStaticText1:
      SetTextColor(dc, kWhite);
      SetBkColor(dc, kGray);
      return reinterpret_cast<INT_PTR>(gray_);
    case idPanel2:
      SetTextColor(dc, kWhite);
      SetBkColor(dc, kNavy);
      return reinterpret_cast<INT_PTR>(navy_);
    case idConnectLabel: {
      const COLORREF face = GetSysColor(COLOR_BTNFACE);
      const TLabelColour c = model_.ConnectColour;
      SetTextColor(dc, c == TLabelColour::Green ? kGreen : c == TLabelColour::Red ? kRed : face);
      SetBkColor(dc, face);
      return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
    }
  }
  // FALSE leaves the control to the dialog's default colouring.
  return FALSE;
}

void TPropPageWindow::Draw(const DRAWITEMSTRUCT& item) {
  RECT r = item.rcItem;
  HDC dc = item.hDC;
  switch (item.CtlID) {
    case idPanel1:
      FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
      DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
      break;
    case idBevel1:
      FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
      DrawEdge(dc, &r, EDGE_BUMP, BF_RECT);
      break;
    case idImage3:
      DrawRegisterPicture(dc, r);
      break;
    case idFolderButton: {
      // A pushed button shifts its glyph by one pixel; a disabled one draws it in grey.
      const bool pushed = (item.itemState & ODS_SELECTED) != 0;
      DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
      RECT glyph = r;
      if (pushed) OffsetRect(&glyph, 1, 1);
      DrawFolderGlyph(dc, glyph, (item.itemState & ODS_DISABLED) == 0);
      if (item.itemState & ODS_FOCUS) {
        InflateRect(&r, -3, -3);
        DrawFocusRect(dc, &r);
      }
      break;
    }
  }
}

// Show runs even after a failed Write, so the enabled state of the controls follows what Write
// applied.
bool TPropPageWindow::Apply() {
  Collect();
  const bool written = model_.Write();
  Show();
  return written;
}

bool TPropPageWindow::TranslateKey(MSG& msg) {
  // Only messages for the page or its children go through dialog navigation, which handles Tab and
  // the arrow keys.
  if (!hwnd_ || (msg.hwnd != hwnd_ && !IsChild(hwnd_, msg.hwnd))) return false;
  return IsDialogMessageW(hwnd_, &msg) != FALSE;
}

void TPropPageWindow::RepaintConnectLabel() {
  ShowConnectLabel();
  UpdateWindow(Item(idConnectLabel));
}

void TPropPageWindow::ShowMessage(const std::string& text, const std::string& caption, TMessageIcon icon) {
  // The box is owned by the top-level window, so it blocks the whole host frame.
  const HWND owner = hwnd_ ? GetAncestor(hwnd_, GA_ROOT) : nullptr;
  MessageBoxW(owner, Wide(text).c_str(), Wide(caption).c_str(),
              MB_OK | (icon == TMessageIcon::Error ? MB_ICONERROR : MB_ICONINFORMATION));
}

bool TPropPageWindow::BrowseForFolder(const std::string& start, std::string& chosen) {
  // Must outlive SHBrowseForFolderW, because BrowseCallback reads it through lParam.
  const std::wstring startWide = Wide(start);
  const std::wstring title = Wide(PageTexts().FolderLabel);
  wchar_t display[MAX_PATH] = {};
  BROWSEINFOW info{};
  info.hwndOwner = hwnd_ ? GetAncestor(hwnd_, GA_ROOT) : nullptr;
  info.pszDisplayName = display;
  info.lpszTitle = title.c_str();
  info.ulFlags = BIF_RETURNONLYFSDIRS;
  info.lpfn = &BrowseCallback;
  info.lParam = startWide.empty() ? 0 : reinterpret_cast<LPARAM>(startWide.c_str());
  LPITEMIDLIST item = SHBrowseForFolderW(&info);
  if (!item) return false;
  wchar_t path[MAX_PATH] = {};
  const bool ok = SHGetPathFromIDListW(item, path) != FALSE;
  // The item list from the dialog belongs to the caller and is freed whether or not a path was
  // obtained.
  CoTaskMemFree(item);
  if (!ok) return false;
  chosen = Narrow(path);
  return true;
}
