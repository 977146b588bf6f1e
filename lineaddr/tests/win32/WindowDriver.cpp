// Drives lineaddr.exe as a person would, through its controls, for the test under Wine:
//   lineaddr-driver.exe LINEADDR_EXE HOOK_DLL SHOT_PREFIX STEP...
// It starts the program, hooks its thread so that every message box is reported here and
// answered with OK, and runs the steps in order, one "ok" or "FAIL" line each:
//   caption=TEXT  the main window's caption      title=TEXT   FileDescription of the program
//   connect       tbConnect: the port dialog shows   com=N   ComSpin := N   close   Button3
//   set=N         NetNumSpinEdit := N          read, write   tbRead, tbWrite (returns when done)
//   net=N         NetNumSpinEdit shows N       status=TEXT   the status line shows TEXT
//   box=TEXT      the last command showed exactly one box, "Предупреждение" / TEXT
//   nobox         the last command showed no box
//   shot=NAME     asks the script for a screenshot: SHOT_PREFIX/NAME.request, then waits for .done
//   exit          tbExit: the program ends
// Exit status: the number of failed steps (and 100 when the program does not start).
#include "lineaddr/win32/LineAddrIds.h"
#include "platform/CodePage.h"

#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<std::wstring> gBoxes;  // "caption\ntext" of the boxes of the current command
HWND gMain = nullptr;
int gFailed = 0;

void Print(const std::wstring& line) {
  const std::string utf8 = cp::Utf16ToUtf8(std::u16string(line.begin(), line.end())) + "\n";
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  std::fflush(stdout);
}

void Result(bool ok, const std::wstring& step, const std::wstring& detail = L"") {
  Print((ok ? L"ok   " : L"FAIL ") + step + (ok || detail.empty() ? L"" : L": " + detail));
  if (!ok) ++gFailed;
}

LRESULT CALLBACK SinkProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_COPYDATA) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(l);
    gBoxes.emplace_back(static_cast<const wchar_t*>(data->lpData));
    return TRUE;
  }
  return DefWindowProcW(window, message, w, l);
}

// The control's text as it shows it (GetWindowText would not ask a control of another process).
std::wstring Text(HWND window) {
  wchar_t text[512] = {};
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 10000, &copied);
  return text;
}

// Waits up to `ms` for `done`, letting this thread's messages through.
template <class F>
bool WaitFor(F done, DWORD ms) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > ms) return false;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    Sleep(20);
  }
  return true;
}

HWND PortDialog() { return FindWindowW(LINEADDR_PORT_CLASS, nullptr); }

// A tool bar button's command, as its click sends it; returns when the handler has returned.
bool Command(int id, const std::wstring& step) {
  gBoxes.clear();
  DWORD_PTR result = 0;
  HWND toolbar = GetDlgItem(gMain, IDC_TOOLBAR);
  if (!SendMessageTimeoutW(gMain, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(toolbar),
                           SMTO_NORMAL, 60000, &result)) {
    Result(false, step, L"no answer within 60 s");
    return false;
  }
  return true;
}

std::wstring FileDescription(const std::wstring& exe) {
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &handle);
  if (!size) return L"";
  std::vector<char> data(size);
  if (!GetFileVersionInfoW(exe.c_str(), 0, size, data.data())) return L"";
  struct TTranslation {
    WORD Language, CodePage;
  }* t = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&t), &length) || length < 4)
    return L"";
  wchar_t key[64];
  swprintf(key, 64, L"\\StringFileInfo\\%04x%04x\\FileDescription", t->Language, t->CodePage);
  wchar_t* value = nullptr;
  if (!VerQueryValueW(data.data(), key, reinterpret_cast<void**>(&value), &length)) return L"";
  return value;
}

void Step(const std::wstring& step, const std::wstring& exe, const std::wstring& shots, HANDLE process) {
  const std::size_t eq = step.find(L'=');
  const std::wstring name = step.substr(0, eq), arg = eq == std::wstring::npos ? L"" : step.substr(eq + 1);
  HWND netSpin = GetDlgItem(gMain, IDC_NETNUM_SPIN);
  if (name == L"caption") {
    Result(Text(gMain) == arg, step, L"caption " + Text(gMain));
  } else if (name == L"title") {
    const std::wstring title = FileDescription(exe);
    Result(title == arg, step, L"description " + title);
  } else if (name == L"connect") {
    PostMessageW(gMain, WM_COMMAND, MAKEWPARAM(IDC_TBCONNECT, BN_CLICKED), 0);
    Result(WaitFor([] { return IsWindowVisible(PortDialog()) != FALSE; }, 10000) && !IsWindowEnabled(gMain), step,
           L"no modal port dialog");
  } else if (name == L"com") {
    SendMessageW(GetDlgItem(PortDialog(), IDC_COM_SPIN), UDM_SETPOS32, 0, std::stoi(arg));
    Result(Text(GetDlgItem(PortDialog(), IDC_COM_EDIT)) == arg, step, L"ComSpin shows " + Text(GetDlgItem(PortDialog(), IDC_COM_EDIT)));
  } else if (name == L"close") {
    PostMessageW(PortDialog(), WM_COMMAND, MAKEWPARAM(IDC_BUTTON3, BN_CLICKED), 0);
    Result(WaitFor([] { return !IsWindowVisible(PortDialog()) && IsWindowEnabled(gMain); }, 10000), step,
           L"the port dialog stays");
  } else if (name == L"set") {
    SendMessageW(netSpin, UDM_SETPOS32, 0, std::stoi(arg));
    Result(Text(GetDlgItem(gMain, IDC_NETNUM_EDIT)) == arg, step);
  } else if (name == L"read" || name == L"write") {
    if (Command(name == L"read" ? IDC_TBREAD : IDC_TBWRITE, step)) Result(true, step);
  } else if (name == L"net") {
    const int shown = static_cast<int>(SendMessageW(netSpin, UDM_GETPOS32, 0, 0));
    Result(shown == std::stoi(arg) && Text(GetDlgItem(gMain, IDC_NETNUM_EDIT)) == arg, step,
           L"the spin box shows " + Text(GetDlgItem(gMain, IDC_NETNUM_EDIT)));
  } else if (name == L"status") {
    const std::wstring shown = Text(GetDlgItem(gMain, IDC_STATUS));
    Result(shown == arg, step, L"the status line shows \"" + shown + L"\"");
  } else if (name == L"box") {
    const std::wstring want = L"Предупреждение\n" + arg;
    std::wstring seen;
    for (const std::wstring& b : gBoxes) seen += L"[" + b + L"] ";
    Result(gBoxes.size() == 1 && gBoxes[0] == want, step, L"boxes: " + seen);
  } else if (name == L"nobox") {
    Result(gBoxes.empty(), step, gBoxes.empty() ? L"" : L"a box: " + gBoxes[0]);
  } else if (name == L"shot") {
    const std::wstring request = shots + L"/" + arg + L".request", done = shots + L"/" + arg + L".done";
    HANDLE f = CreateFileW(request.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
    Result(WaitFor([&] { return GetFileAttributesW(done.c_str()) != INVALID_FILE_ATTRIBUTES; }, 60000), step,
           L"no screenshot taken");
  } else if (name == L"exit") {
    PostMessageW(gMain, WM_COMMAND, MAKEWPARAM(IDC_TBEXIT, BN_CLICKED), 0);
    Result(WaitForSingleObject(process, 10000) == WAIT_OBJECT_0, step, L"the program still runs");
  } else {
    Result(false, step, L"unknown step");
  }
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv || argc < 4) {
    Print(L"usage: lineaddr-driver LINEADDR_EXE HOOK_DLL SHOT_PREFIX STEP...");
    return 100;
  }
  const std::wstring exe = argv[1], hookDll = argv[2], shots = argv[3];

  WNDCLASSW wc{};
  wc.lpfnWndProc = SinkProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"LineAddrDriverSink";
  RegisterClassW(&wc);
  // Hidden and top-level, so that the hook finds it with FindWindow (a message-only one it would not).
  CreateWindowW(L"LineAddrDriverSink", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance, nullptr);

  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  std::wstring commandLine = L"\"" + exe + L"\"";
  if (!CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    Print(L"FAIL the program does not start");
    return 100;
  }
  WaitForInputIdle(pi.hProcess, 20000);
  if (!WaitFor([] { return (gMain = FindWindowW(LINEADDR_MAIN_CLASS, nullptr)) != nullptr && IsWindowVisible(gMain); },
               30000)) {
    Print(L"FAIL no main window");
    TerminateProcess(pi.hProcess, 1);
    return 100;
  }
  HMODULE hook = LoadLibraryW(hookDll.c_str());
  auto proc = hook ? reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(hook, "BoxHookProc"))) : nullptr;
  const DWORD thread = GetWindowThreadProcessId(gMain, nullptr);
  if (!proc || !SetWindowsHookExW(WH_CBT, proc, hook, thread)) {
    Print(L"FAIL cannot hook the program's message boxes");
    TerminateProcess(pi.hProcess, 1);
    return 100;
  }

  for (int i = 4; i < argc; ++i) Step(argv[i], exe, shots, pi.hProcess);

  if (WaitForSingleObject(pi.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 0);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  LocalFree(argv);
  return gFailed;
}
