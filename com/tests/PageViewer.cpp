// Shows the receipt-online object's settings page as the host does, and checks it under Wine.
//   pageviewer show               the object's pages in the system's property frame (OleCreatePropertyFrame)
//   pageviewer page SHOTS COM1LOG the page in a window of its own, driven control by control: the
//                                 settings it reads and writes, the enabling rule, bad settings files,
//                                 the folder dialog, the connection test on COM1 (a model-2 register
//                                 whose line log is COM1LOG), COM2 (model code 7), COM3 (no
//                                 register) and COM12 (a register at network number 3, where USB
//                                 adapters usually are); screenshots are asked for through files in
//                                 the folder SHOTS
//   pageviewer frame [SHOTS]      the page inside the system's property frame, closed again
//   pageviewer registry DLL       DllRegisterServer and DllUnregisterServer of DLL called in-process:
//                                 the keys written, what unregistration leaves, the fall-back to the
//                                 user's classes when the machine's cannot be written
//   pageviewer registered machine|user|none DLL
//                                 which class keys exist, where, and with what values
//   pageviewer create DLL         both add-in objects by their ProgIDs, initialised: the trace names the
//                                 version of the registered file; DllCanUnloadNow counts objects and locks
// Message boxes and the folder dialog are answered through a hook, so nothing waits for a person.
#include "HostConnection.h"
#include "WineChecks.h"
#include "com/ComIdentity.h"
#include "platform/CodePage.h"
#include "proppage/win32/PropPageLayout.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <objbase.h>
#include <ocidl.h>
#include <olectl.h>
#include <oleauto.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// ---- Texts -------------------------------------------------------------------------------------

std::wstring Wide(const std::string& utf8) {
  const std::u16string u = cp::Utf8ToUtf16(utf8);
  return std::wstring(u.begin(), u.end());
}
std::wstring TextOf(HWND hwnd) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, &text[0], static_cast<int>(text.size()))));
  return text;
}
std::string A1251(const char* utf8) { return cp::Utf8ToWin1251(utf8); }

// ---- Message boxes and dialogs, answered by a hook -----------------------------------------------

struct TBoxSeen {
  std::wstring caption, text, connectLabel;
  bool browse = false;
};
std::vector<TBoxSeen> g_boxes;
HWND g_page = nullptr;           // the page whose connection label the hook notes
int g_browseAnswer = IDOK;       // how the folder dialog is left
bool g_frameHadPage = false;     // the property frame showed the page
HWND g_frame = nullptr;          // the property frame, once it is up
std::string g_shots;             // where screenshots are asked for; empty: none

BOOL CALLBACK FindPageTitle(HWND hwnd, LPARAM found) {
  if (GetDlgCtrlID(hwnd) == idStaticText1 && TextOf(hwnd) == Wide("Страница свойств компоненты")) {
    *reinterpret_cast<bool*>(found) = true;
    return FALSE;
  }
  return TRUE;
}

void Screenshot(HWND window, const std::string& folder, const std::string& name);

// The system's property frame, once its pages are made: is ours among them? Then it is closed.
void CALLBACK InspectFrame(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  bool hasPage = false;
  EnumChildWindows(g_frame, &FindPageTitle, reinterpret_cast<LPARAM>(&hasPage));
  g_frameHadPage = hasPage;
  if (hasPage && !g_shots.empty()) Screenshot(g_frame, g_shots, "frame");
  PostMessageW(g_frame, WM_COMMAND, IDCANCEL, 0);
}

LRESULT CALLBACK AnswerDialogs(int code, WPARAM wp, LPARAM lp) {
  if (code == HCBT_ACTIVATE) {
    HWND dialog = reinterpret_cast<HWND>(wp);
    wchar_t cls[32] = {};
    GetClassNameW(dialog, cls, 32);
    if (std::wcscmp(cls, L"#32770") == 0) {
      bool hasPage = false;
      EnumChildWindows(dialog, &FindPageTitle, reinterpret_cast<LPARAM>(&hasPage));
      TBoxSeen seen;
      seen.caption = TextOf(dialog);
      seen.text = TextOf(GetDlgItem(dialog, 0xFFFF));  // a message box's text
      if (g_page) seen.connectLabel = TextOf(GetDlgItem(g_page, idConnectLabel));
      seen.browse = FindWindowExW(dialog, nullptr, L"SysTreeView32", nullptr) != nullptr;
      const bool frame = FindWindowExW(dialog, nullptr, L"SysTabControl32", nullptr) != nullptr || hasPage;
      if (frame) {
        // The frame makes its pages after it is shown: they are looked for a moment later.
        if (!g_frame) {
          g_frame = dialog;
          SetTimer(nullptr, 0, 500, &InspectFrame);
        }
      } else {
        g_boxes.push_back(seen);
        PostMessageW(dialog, WM_COMMAND, seen.browse ? g_browseAnswer : IDOK, 0);
      }
    }
  }
  return CallNextHookEx(nullptr, code, wp, lp);
}

// ---- The host's side of the page ---------------------------------------------------------------

class TPageSite final : public IPropertyPageSite {
 public:
  int dirtyCalls = 0;
  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IPropertyPageSite)) return E_NOINTERFACE;
    *out = static_cast<IPropertyPageSite*>(this);
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override { return --refs_; }  // lives on the test's stack
  STDMETHODIMP OnStatusChange(DWORD flags) override {
    if (flags & PROPPAGESTATUS_DIRTY) ++dirtyCalls;
    return S_OK;
  }
  STDMETHODIMP GetLocaleID(LCID* locale) override {
    if (!locale) return E_POINTER;
    *locale = LOCALE_USER_DEFAULT;
    return S_OK;
  }
  STDMETHODIMP GetPageContainer(IUnknown** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP TranslateAccelerator(MSG*) override { return S_FALSE; }
  ULONG References() const { return refs_; }

 private:
  ULONG refs_ = 1;
};

void Pump(DWORD ms) {
  const DWORD start = GetTickCount();
  do {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(10);
  } while (GetTickCount() - start < ms);
}

IInitDone* CreatePelarcom() {
  CLSID clsid;
  if (FAILED(CLSIDFromProgID(WideAscii(identity::Pelarcom.ProgId).c_str(), &clsid))) return nullptr;
  IInitDone* obj = nullptr;
  CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IInitDone, reinterpret_cast<void**>(&obj));
  return obj;
}

std::string IniPath() { return DataFolder() + "\\Pelarcom.ini"; }
void WriteIni(const std::string& body1251) {
  CreateDirectoryA(DataFolder().c_str(), nullptr);
  const std::string text = "[" + A1251("Общие") + "]\r\n" + body1251;
  if (FILE* f = std::fopen(IniPath().c_str(), "wb")) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
}
bool IniHas(const std::string& line) { return ReadFileBytes(IniPath()).find("\r\n" + line + "\r\n") != std::string::npos; }

// The page's window and its controls, as the test drives them.
struct TPageUnderTest {
  IPropertyPage* page = nullptr;
  HWND host = nullptr;
  HWND hwnd = nullptr;

  HWND Item(int id) const { return GetDlgItem(hwnd, id); }
  bool Activate() {
    const RECT place{0, 0, kPageWidth, kPageHeight};
    if (FAILED(page->Activate(host, &place, FALSE))) return false;
    page->Show(SW_SHOW);
    hwnd = FindWindowExW(host, nullptr, L"#32770", nullptr);
    g_page = hwnd;
    return hwnd != nullptr;
  }
  void Deactivate() {
    page->Deactivate();
    hwnd = g_page = nullptr;
  }
  void Click(int id) { SendMessageW(Item(id), BM_CLICK, 0, 0); }
  void SelectPort(int index) {
    SendMessageW(Item(idPortCombo), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(idPortCombo, CBN_SELCHANGE), reinterpret_cast<LPARAM>(Item(idPortCombo)));
  }
  int SelectedPort() const { return static_cast<int>(SendMessageW(Item(idPortCombo), CB_GETCURSEL, 0, 0)); }
  void Type(const std::wstring& text) { SetWindowTextW(Item(idDirEdit), text.c_str()); }
  bool Checked() const { return SendMessageW(Item(idEnabledCheckBox), BM_GETCHECK, 0, 0) == BST_CHECKED; }
  // Whether the four controls the enabling rule governs are enabled (-1: they disagree).
  int SettingsEnabled() const {
    int enabled = 0, disabled = 0;
    for (int id : {idPortCombo, idDirEdit, idFolderButton, idConnectButton}) (IsWindowEnabled(Item(id)) ? enabled : disabled)++;
    return disabled == 0 ? 1 : enabled == 0 ? 0 : -1;
  }
  // The colour the page paints the connection label's text in.
  COLORREF LabelColour() const {
    HDC dc = CreateCompatibleDC(nullptr);
    SendMessageW(hwnd, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(Item(idConnectLabel)));
    const COLORREF colour = GetTextColor(dc);
    DeleteDC(dc);
    return colour;
  }
  std::wstring Label() const { return TextOf(Item(idConnectLabel)); }
  RECT PlaceOfItem(int id) const {
    RECT r{};
    GetWindowRect(Item(id), &r);
    MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
};

// Asks the test script for a screenshot of the window and waits until it is taken.
void Screenshot(HWND window, const std::string& folder, const std::string& name) {
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  GdiFlush();
  Pump(700);
  RECT r{};
  GetWindowRect(window, &r);
  const std::string request = folder + "\\" + name + ".request";
  const std::string done = folder + "\\" + name + ".done";
  if (FILE* f = std::fopen((request + ".part").c_str(), "wb")) {
    std::fprintf(f, "%ldx%ld+%ld+%ld\n", r.right - r.left, r.bottom - r.top, r.left, r.top);
    std::fclose(f);
    MoveFileA((request + ".part").c_str(), request.c_str());
  }
  bool taken = false;
  for (int i = 0; i < 300 && !taken; ++i) {
    Pump(100);
    taken = GetFileAttributesA(done.c_str()) != INVALID_FILE_ATTRIBUTES;
  }
  Check(taken, "screenshot " + name + " taken");
}

constexpr COLORREF kGreen = RGB(0, 128, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

void CheckLayout(TPageUnderTest& t) {
  for (const TControlPlace& p : kPropPageLayout) {
    HWND c = t.Item(p.id);
    const RECT r = t.PlaceOfItem(p.id);
    const int w = r.right - r.left, h = r.bottom - r.top;
    char what[160];
    std::snprintf(what, sizeof what, "control %d at %ld,%ld %dx%d (layout %d,%d %dx%d)", p.id, r.left, r.top, w, h,
                  p.left, p.top, p.width, p.height);
    // Controls that grow to their text: at least as wide as their place, within the page.
    const bool widthOk = p.grows ? (w >= p.width && w > 0 && r.right <= kPageWidth) : w == p.width;
    Check(c && IsWindowVisible(c) && r.left == p.left && r.top == p.top && widthOk && h == p.height, what);
  }
  // The check box is the page's 145 x 25 at 6, 200 exactly, whatever its text needs in the
  // system's font.
  const RECT box = t.PlaceOfItem(idEnabledCheckBox);
  char what[120];
  std::snprintf(what, sizeof what, "EnabledCheckBox at %ld,%ld %ldx%ld (6,200 145x25)", box.left, box.top,
                box.right - box.left, box.bottom - box.top);
  Check(box.left == 6 && box.top == 200 && box.right - box.left == 145 && box.bottom - box.top == 25, what);
}

void CheckTexts(TPageUnderTest& t, const std::string& version) {
  struct {
    int id;
    const char* utf8;
  } texts[] = {
      {idStaticText1, "Страница свойств компоненты"}, {idPanel2, "ЗТВ-100"},
      {idLabel1, "COM-порт:"},                       {idConnectButton, "Проверить связь"},
      {idLabel2, "Путь к базам данных для чека:"},   {idEnabledCheckBox, "Компонента включена"},
  };
  for (const auto& x : texts)
    Check(TextOf(t.Item(x.id)) == Wide(x.utf8), std::string("text \"") + x.utf8 + "\" (" + Utf8(TextOf(t.Item(x.id))) + ")");
  const std::wstring appPath = TextOf(t.Item(idAppPath));
  Check(!version.empty() && appPath == Wide("Версия компоненты " + version), "AppPath: " + Utf8(appPath));
  HWND combo = t.Item(idPortCombo);
  wchar_t first[16] = {}, last[16] = {};
  SendMessageW(combo, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(first));
  SendMessageW(combo, CB_GETLBTEXT, 98, reinterpret_cast<LPARAM>(last));
  Check(SendMessageW(combo, CB_GETCOUNT, 0, 0) == 99 && std::wcscmp(first, L"COM1") == 0 && std::wcscmp(last, L"COM99") == 0,
        "PortCombo lists COM1 to COM99");
}

// One connection test on the selected port: the label's text and colour afterwards, and the
// message boxes it showed on the way.
void ConnectionTest(TPageUnderTest& t, int port, const char* labelUtf8, COLORREF colour, const char* boxUtf8) {
  t.SelectPort(port);
  g_boxes.clear();
  t.Click(idConnectButton);
  const std::string what = "COM" + std::to_string(port + 1) + ": ";
  Check(t.Label() == Wide(labelUtf8), what + "label \"" + Utf8(t.Label()) + "\"");
  Check(t.LabelColour() == colour, what + (colour == kGreen ? "in green" : "in red"));
  if (!boxUtf8) {
    Check(g_boxes.empty(), what + "no message box");
    return;
  }
  Check(g_boxes.size() == 1 && g_boxes[0].caption == Wide("Информация") && g_boxes[0].text == Wide(boxUtf8),
        what + "a box captioned \"Информация\" says \"" + (g_boxes.empty() ? "" : Utf8(g_boxes[0].text)) + "\"");
  Check(g_boxes.size() == 1 && g_boxes[0].connectLabel.empty(), what + "the label shows nothing while the box is up");
}

long long FileSize(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return -1;
  std::fseek(f, 0, SEEK_END);
  const long long size = std::ftell(f);
  std::fclose(f);
  return size;
}

long CallIntMethod(ILanguageExtender* ext, const wchar_t* name, ULONG params = 0) {
  BSTR b = SysAllocString(name);
  long number = -1;
  ext->FindMethod(b, &number);
  SysFreeString(b);
  SAFEARRAYBOUND bound{params, 0};
  SAFEARRAY* none = SafeArrayCreate(VT_VARIANT, 1, &bound);
  VARIANT r;
  VariantInit(&r);
  const HRESULT hr = ext->CallAsFunc(number, &r, &none);
  SafeArrayDestroy(none);
  const long value = hr == S_OK && V_VT(&r) == VT_I4 ? V_I4(&r) : -1;
  VariantClear(&r);
  return value;
}

HWND MakeHostWindow() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  wc.lpszClassName = L"PelarcomPageViewer";
  RegisterClassW(&wc);
  return CreateWindowExW(0, wc.lpszClassName, L"pelarcom", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 40, 40, kPageWidth,
                         kPageHeight, nullptr, nullptr, wc.hInstance, nullptr);
}

int PageTest(const std::string& shots, const std::string& com1Log) {
  HHOOK hook = SetWindowsHookExW(WH_CBT, &AnswerDialogs, nullptr, GetCurrentThreadId());
  THostConnection connection;
  IInitDone* obj = CreatePelarcom();
  Check(obj != nullptr, "AddIn.Pelarcom created");
  if (!obj) return Summary();
  Check(obj->Init(static_cast<IDispatch*>(&connection)) == S_OK, "Init");

  // The page the object names, created as the host creates it.
  ISpecifyPropertyPages* specify = nullptr;
  CAUUID pages{};
  obj->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&specify));
  Check(specify && specify->GetPages(&pages) == S_OK && pages.cElems == 1, "GetPages gives one page");
  TPageUnderTest t;
  if (pages.cElems == 1)
    CoCreateInstance(pages.pElems[0], nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage, reinterpret_cast<void**>(&t.page));
  CoTaskMemFree(pages.pElems);
  if (specify) specify->Release();
  Check(t.page != nullptr, "the page is created by its class identifier");
  if (!t.page) return Summary();

  PROPPAGEINFO info{};
  Check(t.page->GetPageInfo(&info) == S_OK && info.pszTitle &&
            std::wcscmp(info.pszTitle, Wide("Чековый online для ККМ ЗТВ-100(М)К").c_str()) == 0 &&
            info.size.cx == kPageWidth && info.size.cy == kPageHeight,
        "GetPageInfo: caption and 399 x 283");
  CoTaskMemFree(info.pszTitle);

  TPageSite site;
  t.page->SetPageSite(&site);
  IUnknown* objects[] = {obj};
  t.page->SetObjects(1, objects);
  t.host = MakeHostWindow();

  // Filled from the settings: switched on, COM2, a folder; the enabling rule disables the rest.
  WriteIni("IsEnabled=1\r\nPortNumber=COM2\r\nPathToDBF=C:\\Data\r\nNetNum=0\r\n");
  Check(t.Activate(), "the page is activated in the viewer's window");
  if (!t.hwnd) return Summary();
  CheckLayout(t);
  CheckTexts(t, FileVersion(RegisteredPath()));
  Check(t.Checked() && t.SelectedPort() == 1 && TextOf(t.Item(idDirEdit)) == L"C:\\Data", "filled: on, COM2, C:\\Data");
  Check(t.SettingsEnabled() == 0 && IsWindowEnabled(t.Item(idEnabledCheckBox)),
        "IsEnabled = 1: port list, folder box, folder button and test button disabled");
  Check(t.page->IsPageDirty() == S_FALSE, "not dirty after filling");
  Screenshot(t.host, shots, "page-switched-on");

  // Unticking alone changes no control; applying writes the three keys and applies the rule.
  t.Click(idEnabledCheckBox);
  Check(t.page->IsPageDirty() == S_OK && site.dirtyCalls > 0, "unticking makes the page dirty and tells the site");
  Check(t.SettingsEnabled() == 0, "unticking alone leaves the controls disabled");
  Check(t.page->Apply() == S_OK && IniHas("IsEnabled=0") && IniHas("PortNumber=COM2") && IniHas("PathToDBF=C:\\Data"),
        "Apply writes IsEnabled=0, PortNumber=COM2, PathToDBF=C:\\Data");
  Check(t.SettingsEnabled() == 1, "IsEnabled = 0: the four controls enabled after Apply");
  Check(t.page->IsPageDirty() == S_FALSE, "clean after Apply");

  // A folder typed by hand and another port, read back by a new activation.
  t.Type(L"C:\\Typed");
  t.SelectPort(11);
  Check(t.page->Apply() == S_OK && IniHas("PortNumber=COM12") && IniHas("PathToDBF=C:\\Typed"),
        "typed folder stored as typed, COM12 stored");
  t.Deactivate();
  Check(t.Activate() && !t.Checked() && t.SelectedPort() == 11 && TextOf(t.Item(idDirEdit)) == L"C:\\Typed",
        "read back: off, COM12, C:\\Typed");

  // Ports outside the list show no selection; writing stores an empty PortNumber.
  for (const char* port : {"COM0", "COM100"}) {
    WriteIni(std::string("IsEnabled=0\r\nPortNumber=") + port + "\r\nPathToDBF=C:\\Data\r\n");
    t.page->SetObjects(1, objects);
    Check(t.SelectedPort() == CB_ERR, std::string("PortNumber=") + port + " shows no selection");
    Check(t.page->Apply() == S_OK && IniHas("PortNumber="), std::string("PortNumber=") + port + " written back empty");
  }

  // A line break typed into the folder is refused, and the page says so.
  WriteIni("IsEnabled=0\r\nPortNumber=COM1\r\nPathToDBF=C:\\Data\r\nNetNum=0\r\n");
  t.page->SetObjects(1, objects);
  const std::string before = ReadFileBytes(IniPath());
  t.Type(L"C:\\Data\r\nIsEnabled=1");
  g_boxes.clear();
  Check(t.page->Apply() != S_OK, "Apply with a line break in the folder fails");
  Check(ReadFileBytes(IniPath()) == before, "the settings file is left as it was");
  Check(g_boxes.size() == 1 && g_boxes[0].text.find(Wide("перевод строки")) != std::wstring::npos,
        "a box says why: " + (g_boxes.empty() ? std::string() : Utf8(g_boxes[0].text)));

  // Bad settings files: the page shows what it can.
  {
    const std::string longPath = "C:\\" + std::string(2000, 'x');
    WriteIni("IsEnabled=0\r\nPathToDBF=" + longPath + "\r\n");
    t.page->SetObjects(1, objects);
    Check(TextOf(t.Item(idDirEdit)) == std::wstring(longPath.begin(), longPath.end()), "a PathToDBF of 2003 characters is shown whole");
    std::string binary = "[" + A1251("Общие") + "]\r\nPortNumber=COM3\r\n";
    for (int b = 0; b < 256; ++b) binary += static_cast<char>(b);
    const char tail[] = "\r\nPathToDBF=\x01\xC0\xFF\r\n\xFF\xFE\0\0IsEnabled=1\r\n";
    binary.append(tail, sizeof tail - 1);
    if (FILE* f = std::fopen(IniPath().c_str(), "wb")) {
      std::fwrite(binary.data(), 1, binary.size(), f);
      std::fclose(f);
    }
    t.page->SetObjects(1, objects);
    Check(t.SelectedPort() == 2 && TextOf(t.Item(idDirEdit)) == std::wstring(L"\x0001\x0410\x044F"),
          "binary bytes in the file: COM3 and the folder's letters shown");
  }

  // The folder dialog starts at the folder shown; choosing adds the separator, cancelling nothing.
  WriteIni("IsEnabled=0\r\nPortNumber=COM1\r\nPathToDBF=C:\\windows\\\r\nNetNum=0\r\n");
  t.page->SetObjects(1, objects);
  g_boxes.clear();
  g_browseAnswer = IDCANCEL;
  t.Click(idFolderButton);
  Check(g_boxes.size() == 1 && g_boxes[0].browse && TextOf(t.Item(idDirEdit)) == L"C:\\windows\\" &&
            t.page->IsPageDirty() == S_FALSE,
        "folder dialog cancelled: nothing changes");
  t.Type(L"C:\\windows\\system32");
  t.page->Apply();
  g_boxes.clear();
  g_browseAnswer = IDOK;
  t.Click(idFolderButton);
  Check(g_boxes.size() == 1 && g_boxes[0].browse, "the folder dialog is shown");
  Check(TextOf(t.Item(idDirEdit)) == L"C:\\windows\\system32\\" && t.page->IsPageDirty() == S_OK,
        "the chosen folder gets its \"\\\" and dirties the page: " + Utf8(TextOf(t.Item(idDirEdit))));
  Check(!t.Checked(), "the check box keeps its state");
  t.page->Apply();
  Check(IniHas("PathToDBF=C:\\windows\\system32\\"), "the chosen folder is stored with its \"\\\"");

  // The connection test: a model-2 register on COM1, model code 7 on COM2, nothing on COM3, a
  // model-2 register on COM12.
  ConnectionTest(t, 0, "Связь установлена", kGreen, nullptr);
  Screenshot(t.host, shots, "page-connected");
  ConnectionTest(t, 1, "Данная версия ПО ККМ не поддерживается.", kRed, nullptr);
  ConnectionTest(t, 2, "Связь не установлена", kRed, "Ошибка интерфейса с ККМ.");
  Screenshot(t.host, shots, "page-not-connected");
  // COM10 and above open only by their "\\.\COMn" name; a USB adapter is usually one of them.
  ConnectionTest(t, 11, "Связь установлена", kGreen, nullptr);
  Screenshot(t.host, shots, "page-com12");
  Check(IniHas("PortNumber=COM1"), "the test changes no setting");

  // A port the add-in object holds is closed by the test: afterwards the object's call sends
  // nothing to COM1 (the register's line log stays as it was).
  ILanguageExtender* ext = nullptr;
  obj->QueryInterface(IID_ILanguageExtender, reinterpret_cast<void**>(&ext));
  Check(ext && CallIntMethod(ext, L"ВыделитьПорт") == 1, "the object takes COM1");
  Check(ext && CallIntMethod(ext, L"ПолучитьВремяККМ", 6) == 1, "the object reads the register's clock on COM1");
  ConnectionTest(t, 0, "Связь установлена", kGreen, nullptr);
  const long long logged = FileSize(com1Log);
  const long clock = ext ? CallIntMethod(ext, L"ПолучитьВремяККМ", 6) : -1;
  const long long after = FileSize(com1Log);
  Check(clock == 0 && logged > 0 && after == logged,
        "after the test the object's port is closed: nothing more reaches COM1 (clock read " + std::to_string(clock) +
            ", line log " + std::to_string(logged) + " -> " + std::to_string(after) + " bytes)");
  if (ext) ext->Release();

  t.Deactivate();
  t.page->SetObjects(0, nullptr);
  t.page->SetPageSite(nullptr);
  Check(site.References() == 1, "the page released its site");
  t.page->Release();
  obj->Done();
  obj->Release();
  DestroyWindow(t.host);
  UnhookWindowsHookEx(hook);
  return Summary();
}

// The page in the system's property frame, as 1C:Enterprise shows it.
int Frame(bool interactive, const std::string& shots) {
  g_shots = shots;
  HHOOK hook = interactive ? nullptr : SetWindowsHookExW(WH_CBT, &AnswerDialogs, nullptr, GetCurrentThreadId());
  THostConnection connection;
  IInitDone* obj = CreatePelarcom();
  if (!obj) {
    std::printf("%s cannot be created: is pelarcom.dll registered?\n", identity::Pelarcom.ProgId);
    return 2;
  }
  obj->Init(static_cast<IDispatch*>(&connection));
  ISpecifyPropertyPages* specify = nullptr;
  CAUUID pages{};
  obj->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&specify));
  if (specify) specify->GetPages(&pages);
  IUnknown* objects[] = {obj};
  const HRESULT hr = OleCreatePropertyFrame(nullptr, 0, 0, L"Pelarcom", 1, objects, pages.cElems, pages.pElems,
                                            LOCALE_USER_DEFAULT, 0, nullptr);
  CoTaskMemFree(pages.pElems);
  if (specify) specify->Release();
  obj->Done();
  obj->Release();
  if (interactive) return SUCCEEDED(hr) ? 0 : 1;
  UnhookWindowsHookEx(hook);
  Check(SUCCEEDED(hr), "OleCreatePropertyFrame");
  Check(g_frameHadPage, "the property frame shows the page");
  return Summary();
}

// ---- Registration ------------------------------------------------------------------------------

// Classes the library serves: the page and the receipt-online object always, the fiscal-register
// object once the library has it.
std::vector<const TClassIdentity*> ServedClasses(HMODULE dll) {
  using TGetClassObject = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
  auto get = reinterpret_cast<TGetClassObject>(reinterpret_cast<void*>(GetProcAddress(dll, "DllGetClassObject")));
  std::vector<const TClassIdentity*> served;
  for (const TClassIdentity* id : {&identity::PropPage, &identity::Pelarcom, &identity::Fiscal}) {
    IClassFactory* factory = nullptr;
    if (get && SUCCEEDED(get(ToClsid(id->ClassId), IID_IClassFactory, reinterpret_cast<void**>(&factory))) && factory) {
      served.push_back(id);
      factory->Release();
    }
  }
  return served;
}

// A value of HKLM or HKCU Software\Classes\<key>; "<none>" when the key or the value is absent.
std::string Value(HKEY root, const std::string& key, const char* name = nullptr) {
  wchar_t buf[1024] = {};
  DWORD size = sizeof buf - sizeof(wchar_t);
  const std::string full = "Software\\Classes\\" + key;
  const std::wstring wideKey(full.begin(), full.end());
  const std::wstring wideName = name ? std::wstring(name, name + std::strlen(name)) : std::wstring();
  if (RegGetValueW(root, wideKey.c_str(), name ? wideName.c_str() : nullptr, RRF_RT_REG_SZ, nullptr, buf, &size) !=
      ERROR_SUCCESS)
    return "<none>";
  return Utf8(buf, std::wcslen(buf));
}
bool KeyExists(HKEY root, const std::string& key) {
  HKEY h = nullptr;
  if (RegOpenKeyExA(root, ("Software\\Classes\\" + key).c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
  RegCloseKey(h);
  return true;
}

std::string ModulePath(HMODULE dll) {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(dll, path, MAX_PATH);
  return Utf8(path, std::wcslen(path));
}

// Every key registration makes, with its values, under `where`; none under `other`.
void CheckRegistered(HKEY where, HKEY other, const std::string& dllPath, const std::vector<const TClassIdentity*>& classes,
                     const std::string& label) {
  for (const TClassIdentity* id : classes) {
    const std::string clsid = ClassIdText(id->ClassId);
    const std::string key = "CLSID\\" + clsid;
    const bool addIn = id->ProgId[0] != '\0';
    const std::string name = addIn ? id->ProgId : "the property page";
    Check(Value(where, key) == id->Description, label + ": " + key + " = \"" + Value(where, key) + "\"");
    Check(Value(where, key + "\\InprocServer32") == dllPath, label + ": " + name + " InprocServer32 = " +
                                                                 Value(where, key + "\\InprocServer32"));
    Check(Value(where, key + "\\InprocServer32", "ThreadingModel") == (addIn ? "<none>" : "Apartment"),
          label + ": " + name + " ThreadingModel " + Value(where, key + "\\InprocServer32", "ThreadingModel"));
    if (addIn) {
      Check(Value(where, key + "\\ProgID") == id->ProgId, label + ": " + name + " class names its ProgID");
      Check(Value(where, id->ProgId) == id->Description && Value(where, std::string(id->ProgId) + "\\Clsid") == clsid,
            label + ": " + name + " names " + clsid);
    } else {
      Check(!KeyExists(where, key + "\\ProgID"), label + ": the page has no ProgID");
    }
    Check(!KeyExists(other, key) && (!addIn || !KeyExists(other, id->ProgId)), label + ": " + name + " nowhere else");
  }
}

void CheckNothingRegistered(const std::vector<const TClassIdentity*>& classes, const std::string& label) {
  for (const TClassIdentity* id : classes)
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
      const std::string where = root == HKEY_LOCAL_MACHINE ? "machine" : "user";
      Check(!KeyExists(root, "CLSID\\" + ClassIdText(id->ClassId)), label + ": no class key of " +
                                                                         ClassIdText(id->ClassId) + " (" + where + ")");
      if (id->ProgId[0]) Check(!KeyExists(root, id->ProgId), label + ": no " + id->ProgId + " (" + where + ")");
    }
}

int Registered(const std::string& where, const std::string& dllPath) {
  HMODULE dll = LoadLibraryW(Wide(dllPath).c_str());
  Check(dll != nullptr, "the library loads");
  if (!dll) return Summary();
  const auto classes = ServedClasses(dll);
  const std::string path = ModulePath(dll);
  std::printf("     the library serves %zu classes\n", classes.size());
  if (where == "machine")
    CheckRegistered(HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, path, classes, "machine");
  else if (where == "user")
    CheckRegistered(HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, path, classes, "user");
  else
    CheckNothingRegistered(classes, "unregistered");
  FreeLibrary(dll);
  return Summary();
}

using TServerCall = HRESULT(WINAPI*)();

int RegistryInProcess(const std::string& dllPath) {
  HMODULE dll = LoadLibraryW(Wide(dllPath).c_str());
  Check(dll != nullptr, "the library loads");
  if (!dll) return Summary();
  auto reg = reinterpret_cast<TServerCall>(reinterpret_cast<void*>(GetProcAddress(dll, "DllRegisterServer")));
  auto unreg = reinterpret_cast<TServerCall>(reinterpret_cast<void*>(GetProcAddress(dll, "DllUnregisterServer")));
  const auto classes = ServedClasses(dll);
  const std::string path = ModulePath(dll);

  Check(reg() == S_OK, "DllRegisterServer");
  CheckRegistered(HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, path, classes, "machine");

  // What another program put there stays; what registration made goes.
  const std::string pelarcomKey = "Software\\Classes\\CLSID\\" + ClassIdText(identity::Pelarcom.ClassId);
  RegSetKeyValueA(HKEY_LOCAL_MACHINE, pelarcomKey.c_str(), "Vendor", REG_SZ, "other", 6);
  RegSetKeyValueA(HKEY_LOCAL_MACHINE, "Software\\Classes\\AddIn.Other", nullptr, REG_SZ, "other", 6);
  Check(unreg() == S_OK, "DllUnregisterServer");
  Check(Value(HKEY_LOCAL_MACHINE, "CLSID\\" + ClassIdText(identity::Pelarcom.ClassId), "Vendor") == "other" &&
            Value(HKEY_LOCAL_MACHINE, "AddIn.Other") == "other",
        "unregistration leaves what it did not write");
  Check(Value(HKEY_LOCAL_MACHINE, "CLSID\\" + ClassIdText(identity::Pelarcom.ClassId)) == "<none>" &&
            !KeyExists(HKEY_LOCAL_MACHINE, "CLSID\\" + ClassIdText(identity::Pelarcom.ClassId) + "\\InprocServer32") &&
            !KeyExists(HKEY_LOCAL_MACHINE, identity::Pelarcom.ProgId),
        "and removes what it wrote");
  RegDeleteKeyValueA(HKEY_LOCAL_MACHINE, pelarcomKey.c_str(), "Vendor");
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, pelarcomKey.c_str());
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Classes\\AddIn.Other");
  CheckNothingRegistered(classes, "after unregistration");

  // A machine whose class keys this account cannot write: HKEY_LOCAL_MACHINE stands for a key
  // of it opened for reading only.
  HKEY readOnly = nullptr;
  const LONG opened = RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, &readOnly);
  const LONG overridden = opened == ERROR_SUCCESS ? RegOverridePredefKey(HKEY_LOCAL_MACHINE, readOnly) : opened;
  if (overridden != ERROR_SUCCESS) {
    std::printf("skip a read-only machine cannot be played here: the override answers %ld\n", overridden);
  } else {
    HKEY probe = nullptr;
    const LONG denied = RegCreateKeyExA(HKEY_LOCAL_MACHINE, "PelarcomProbe", 0, nullptr, 0, KEY_WRITE, nullptr, &probe,
                                        nullptr);
    if (denied == ERROR_SUCCESS) {
      RegCloseKey(probe);
      RegDeleteKeyA(HKEY_LOCAL_MACHINE, "PelarcomProbe");
      RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
      std::printf("skip a read-only machine cannot be played here: Wine writes through a read-only key\n");
    } else {
      Check(reg() == S_OK, "DllRegisterServer on a machine it cannot write: S_OK (error " + std::to_string(denied) + ")");
      RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
      CheckRegistered(HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, path, classes, "fell back to the user");
      Check(unreg() == S_OK, "DllUnregisterServer");
      CheckNothingRegistered(classes, "after unregistration");
    }
  }
  if (readOnly) RegCloseKey(readOnly);
  FreeLibrary(dll);
  return Summary();
}

// Creation by ProgID as COM on Windows does it: the user's classes first, then the machine's.
// (Wine's COM reads the machine's only, so a per-user registration is looked up here by hand.)
IUnknown* CreateByProgId(const char* progId, REFIID riid, std::string& how) {
  CLSID clsid;
  IUnknown* obj = nullptr;
  if (SUCCEEDED(CLSIDFromProgID(WideAscii(progId).c_str(), &clsid)) &&
      SUCCEEDED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, riid, reinterpret_cast<void**>(&obj)))) {
    how = "through COM";
    return obj;
  }
  const std::string clsidText = Value(HKEY_CURRENT_USER, std::string(progId) + "\\Clsid");
  const std::string path = Value(HKEY_CURRENT_USER, "CLSID\\" + clsidText + "\\InprocServer32");
  if (clsidText == "<none>" || path == "<none>" || FAILED(CLSIDFromString(Wide(clsidText).c_str(), &clsid))) return nullptr;
  HMODULE dll = LoadLibraryW(Wide(path).c_str());
  using TGetClassObject = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
  auto get = dll ? reinterpret_cast<TGetClassObject>(reinterpret_cast<void*>(GetProcAddress(dll, "DllGetClassObject"))) : nullptr;
  IClassFactory* factory = nullptr;
  if (get && SUCCEEDED(get(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)))) {
    factory->CreateInstance(nullptr, riid, reinterpret_cast<void**>(&obj));
    factory->Release();
  }
  how = "through the user's classes";
  return obj;
}

int Create(const std::string& dllPath) {
  HMODULE dll = LoadLibraryW(Wide(dllPath).c_str());
  const auto classes = dll ? ServedClasses(dll) : std::vector<const TClassIdentity*>();
  const std::string version = FileVersion(ModulePath(dll));
  auto canUnload = reinterpret_cast<TServerCall>(reinterpret_cast<void*>(GetProcAddress(dll, "DllCanUnloadNow")));
  for (const TClassIdentity* id : classes) {
    if (!id->ProgId[0]) continue;
    std::string how;
    IUnknown* unknown = CreateByProgId(id->ProgId, IID_IUnknown, how);
    Check(unknown != nullptr, std::string(id->ProgId) + " created by its ProgID " + how);
    if (!unknown) continue;
    IInitDone* obj = nullptr;
    ILanguageExtender* ext = nullptr;
    unknown->QueryInterface(IID_IInitDone, reinterpret_cast<void**>(&obj));
    unknown->QueryInterface(IID_ILanguageExtender, reinterpret_cast<void**>(&ext));
    unknown->Release();
    THostConnection connection;
    Check(obj && obj->Init(static_cast<IDispatch*>(&connection)) == S_OK, std::string(id->ProgId) + " Init");
    BSTR name = nullptr;
    const bool named = ext && ext->RegisterExtensionAs(&name) == S_OK;
    Check(named && name && std::wcscmp(name, WideAscii(id->Extension).c_str()) == 0,
          std::string(id->ProgId) + " extension " + Utf8(name));
    SysFreeString(name);
    Check(canUnload && canUnload() == S_FALSE, "DllCanUnloadNow is S_FALSE while the object lives");
    if (obj) obj->Done();
    if (ext) ext->Release();
    if (obj) obj->Release();
  }
  const std::string line = A1251("Создание объекта компоненты. Версия ") + version + "\r\n";
  Check(!version.empty() && AllTraces().find(line) != std::string::npos, "Init traced the version " + version + " of the registered file");

  // A factory held by the host does not keep the library; a lock does.
  using TGetClassObject = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
  auto get = reinterpret_cast<TGetClassObject>(reinterpret_cast<void*>(GetProcAddress(dll, "DllGetClassObject")));
  CoFreeUnusedLibraries();
  Check(canUnload && canUnload() == S_OK, "DllCanUnloadNow is S_OK once every object is gone");
  IClassFactory* factory = nullptr;
  get(ToClsid(identity::PropPage.ClassId), IID_IClassFactory, reinterpret_cast<void**>(&factory));
  Check(factory && canUnload() == S_OK, "a factory merely held: S_OK");
  if (factory) {
    factory->LockServer(TRUE);
    Check(canUnload() == S_FALSE, "a locked factory: S_FALSE");
    factory->LockServer(FALSE);
    Check(canUnload() == S_OK, "unlocked: S_OK");
    IPropertyPage* page = nullptr;
    factory->CreateInstance(nullptr, IID_IPropertyPage, reinterpret_cast<void**>(&page));
    Check(page && canUnload() == S_FALSE, "a live page: S_FALSE");
    if (page) page->Release();
    Check(canUnload() == S_OK, "the page released: S_OK");
    factory->Release();
  }
  GUID unknownClass = ToClsid(identity::Pelarcom.ClassId);
  unknownClass.Data1 ^= 1;
  factory = reinterpret_cast<IClassFactory*>(1);
  Check(get(unknownClass, IID_IClassFactory, reinterpret_cast<void**>(&factory)) == CLASS_E_CLASSNOTAVAILABLE && !factory,
        "another class: CLASS_E_CLASSNOTAVAILABLE");
  return Summary();
}

}  // namespace

int main(int argc, char** argv) {
  _setmode(_fileno(stdout), _O_BINARY);
  const std::string mode = argc > 1 ? argv[1] : "show";
  const std::string arg = argc > 2 ? argv[2] : "";
  const std::string arg2 = argc > 3 ? argv[3] : "";
  if (FAILED(OleInitialize(nullptr))) return 2;
  int rc = 2;
  if (mode == "show")
    rc = Frame(true, "");
  else if (mode == "frame")
    rc = Frame(false, arg);
  else if (mode == "page" && !arg2.empty())
    rc = PageTest(arg, arg2);
  else if (mode == "registry" && !arg.empty())
    rc = RegistryInProcess(arg);
  else if (mode == "registered" && !arg2.empty())
    rc = Registered(arg, arg2);
  else if (mode == "create" && !arg.empty())
    rc = Create(arg);
  else
    std::printf("usage: pageviewer show | frame [SHOTS] | page SHOTS COM1LOG | registry DLL |\n"
                "                  registered machine|user|none DLL | create DLL\n");
  OleUninitialize();
  return rc;
}
