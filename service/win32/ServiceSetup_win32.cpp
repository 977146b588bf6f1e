/*
 * Registers and removes the Windows service with the service control manager, reporting each
 * outcome as one line on the console. Install checks the port option, makes --data and
 * --token-file absolute, adds a default --data, then builds a quoted command line from the
 * program's own path and creates an auto-start service. Uninstall asks a running service to stop,
 * polls its state for up to a minute, then deletes it. Why turns a failure code into text with
 * fixed messages for the usual service errors and the system's own text otherwise; the exit codes
 * are 0 for success, 2 for a bad port and 1 for any other failure.
 */
#include "ServiceSetup.h"

#include "service/ServiceHost.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace svc {
namespace {

// How long uninstall waits for a running service to finish its receipt and stop, and how often
// it asks the service control manager meanwhile.
constexpr DWORD kStopWaitMs = 60000;
constexpr DWORD kStopPollMs = 200;

// Converts from the ANSI code page in two calls: the first measures the wide length, the second
// fills the string. An empty input returns before either call.
std::wstring Wide(const std::string& ansi) {
  if (ansi.empty()) return std::wstring();
  const int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), out.data(), n);
  return out;
}

std::wstring SystemText(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  // The buffer is allocated by FormatMessageW itself and is released with LocalFree; an unknown
  // code falls back to "ошибка" and the number.
  std::wstring out = n && text ? std::wstring(text, n) : L"ошибка " + std::to_wstring(code);
  if (text) LocalFree(text);
  while (!out.empty() && out.back() <= L' ') out.pop_back();
  return out;
}

// What went wrong, in the terms of the one who installs: rights first, since that is the usual
// cause, then the states of the service that block the step, then the system's own text.
std::wstring Why(DWORD code, const wchar_t* step) {
  switch (code) {
    case ERROR_ACCESS_DENIED:
      return std::wstring(L"нет прав, чтобы ") + step +
             L" службу: запустите командную строку от имени администратора";
    case ERROR_SERVICE_EXISTS:
      return L"служба ztv-service уже установлена; чтобы установить её с другими параметрами, "
             L"сначала выполните ztv-service uninstall";
    case ERROR_SERVICE_MARKED_FOR_DELETE:
      return L"служба ztv-service помечена на удаление: закройте оснастку «Службы» и повторите";
    case ERROR_SERVICE_DOES_NOT_EXIST:
      return L"служба ztv-service не установлена";
    default:
      return std::wstring(L"не удалось ") + step + L" службу: " + SystemText(code);
  }
}

// One argument as CommandLineToArgvW and the C runtime read it back: quoted when it has blanks
// or quotes or is empty, backslashes doubled only where a quote follows them.
std::wstring Quoted(const std::wstring& arg) {
  // An empty argument is still quoted, or it would vanish from the command line.
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  std::size_t slashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
    // Backslashes before a quote are doubled and one more escapes the quote: a\"b becomes
    // "a\\\"b", which reads back as a\"b.
    out.append(c == L'"' ? 2 * slashes + 1 : slashes, L'\\');
    slashes = 0;
    out += c;
  }
  out.append(2 * slashes, L'\\');
  return out + L"\"";
}

// The first call returns the size including the terminator, the second the characters written
// without it. Zero, or a result that no longer fits, leaves the original path.
std::wstring FullPath(const std::wstring& path) {
  const DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::wstring out(n, L'\0');
  const DWORD written = GetFullPathNameW(path.c_str(), n, out.data(), nullptr);
  out.resize(written < n ? written : 0);
  return out.empty() ? path : out;
}

// Closes its handle when the scope ends, so every early return releases what was opened; service
// is declared after manager, so it is closed first.
struct TScHandle {
  SC_HANDLE Handle;
  ~TScHandle() {
    if (Handle) CloseServiceHandle(Handle);
  }
};

}  // namespace

void SayLine(const std::wstring& text, bool toOutput) {
  const std::wstring line = L"ztv-service: " + text + L"\n";
  const HANDLE h = GetStdHandle(toOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  DWORD mode = 0, written = 0;
  // Text still buffered by stdio goes out first, so it stays ahead of this line, which is written
  // straight to the handle.
  std::fflush(toOutput ? stdout : stderr);
  // GetConsoleMode succeeds only on a console, which takes UTF-16 as it is; a file or a pipe gets
  // UTF-8 instead.
  if (GetConsoleMode(h, &mode)) {
    WriteConsoleW(h, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    return;
  }
  const int n = WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), bytes.data(), n, nullptr, nullptr);
  WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

int InstallService(int count, wchar_t** options) {
  std::vector<std::wstring> args(options, options + count);
  bool haveData = false;
  std::wstring port;
  // k + 1 < size keeps a value after each option. With "--port COM3 --data x", port is COM3 and x
  // is made absolute; --token-file is made absolute but does not count as --data.
  for (std::size_t k = 0; k + 1 < args.size(); ++k) {
    if (args[k] == L"--port") port = args[++k];
    else if (args[k] == L"--data" || args[k] == L"--token-file") {
      haveData = haveData || args[k] == L"--data";
      args[k + 1] = FullPath(args[k + 1]);
      ++k;
    }
  }
  // A service without its port could only fail at each start, where nobody reads its messages.
  TPortOpener opener;
  std::string why;
  // A value longer than COM255 is refused before it is narrowed. The opener only proves the port
  // valid here and is then discarded.
  if (port.empty() || port.size() > 6 || !PortOpenerFor(std::string(port.begin(), port.end()), opener, why)) {
    SayLine(L"укажите порт ККМ: install --port COMn (COM1 ... COM255)");
    return 2;
  }
  if (!haveData) {
    const std::string folder = DefaultDataFolder();
    if (folder.empty()) {
      SayLine(L"не найдена папка данных пользователя: укажите её параметром --data");
      return 1;
    }
    args.push_back(L"--data");
    args.push_back(Wide(folder));
  }
  // A full buffer means the path was cut, so the size doubles: 260, 520 and so on up to 33280,
  // where a still-full buffer gives up because 33280 ≥ 32768.
  std::vector<wchar_t> self(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
    if (n == 0) {
      SayLine(Why(GetLastError(), L"установить"));
      return 1;
    }
    if (n < self.size()) break;
    if (self.size() >= 32768) {
      SayLine(L"путь к программе длиннее, чем умеет Windows");
      return 1;
    }
    self.resize(self.size() * 2);
  }
  std::wstring command = Quoted(self.data());
  for (const std::wstring& a : args) command += L" " + Quoted(a);

  TScHandle manager{OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT | SC_MANAGER_CREATE_SERVICE)};
  if (!manager.Handle) {
    SayLine(Why(GetLastError(), L"установить"));
    return 1;
  }
  // Only SERVICE_CHANGE_CONFIG is asked for on the new service, enough to set its description; an
  // existing service fails with ERROR_SERVICE_EXISTS.
  TScHandle service{CreateServiceW(manager.Handle, kServiceName, L"Касса ZTV: ztv-service",
                                   SERVICE_CHANGE_CONFIG, SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START,
                                   SERVICE_ERROR_NORMAL, command.c_str(), nullptr, nullptr, nullptr, nullptr,
                                   nullptr)};
  if (!service.Handle) {
    SayLine(Why(GetLastError(), L"установить"));
    return 1;
  }
  std::wstring about = L"Печать чеков на кассе ZTV по HTTP/JSON для программ, которые не загружают внешнюю компоненту.";
  SERVICE_DESCRIPTIONW description{about.data()};
  // Its result is ignored: the service is already installed and the exit code stays 0.
  ChangeServiceConfig2W(service.Handle, SERVICE_CONFIG_DESCRIPTION, &description);  // a nicety only
  SayLine(L"служба ztv-service установлена, командная строка: " + command, true);
  SayLine(L"запуск: net start ztv-service (или при следующем включении компьютера)", true);
  return 0;
}

int UninstallService() {
  TScHandle manager{OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT)};
  if (!manager.Handle) {
    SayLine(Why(GetLastError(), L"удалить"));
    return 1;
  }
  TScHandle service{OpenServiceW(manager.Handle, kServiceName, DELETE | SERVICE_STOP | SERVICE_QUERY_STATUS)};
  if (!service.Handle) {
    SayLine(Why(GetLastError(), L"удалить"));
    return 1;
  }
  SERVICE_STATUS status{};
  // This call fails when the service is not running, and deletion follows directly.
  if (ControlService(service.Handle, SERVICE_CONTROL_STOP, &status)) {
    SayLine(L"служба ztv-service останавливается: чек, который печатается, будет допечатан", true);
    // A poll every 200 ms for at most 60000 ms, so at most 300 polls; a failed query ends the wait
    // early.
    for (DWORD waited = 0; status.dwCurrentState != SERVICE_STOPPED && waited < kStopWaitMs; waited += kStopPollMs) {
      Sleep(kStopPollMs);
      if (!QueryServiceStatus(service.Handle, &status)) break;
    }
    if (status.dwCurrentState != SERVICE_STOPPED)
      SayLine(L"служба ztv-service не остановилась за минуту: она будет удалена, когда остановится");
  }
  // A service that has not stopped is only marked for deletion, and the manager removes it once it
  // stops.
  if (!DeleteService(service.Handle)) {
    SayLine(Why(GetLastError(), L"удалить"));
    return 1;
  }
  SayLine(L"служба ztv-service удалена", true);
  return 0;
}

}  // namespace svc
