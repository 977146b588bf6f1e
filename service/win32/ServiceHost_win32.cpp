// Windows: the program runs as a service of the service control manager when the manager starts
// it, and as a console program otherwise; "install" and "uninstall" register and remove it. A
// stop request of either kind (the manager's stop, Ctrl+C, closing the console) stops the server;
// the worker then finishes the receipt in progress, and the journal makes the rest safe.
#include "service/ServiceHost.h"

#include "ServiceSetup.h"

#include "context/DataFolder.h"
#include "platform/SerialPort.h"

#include <windows.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <cctype>
#include <cstdlib>
#include <cwchar>
#include <map>
#include <mutex>

namespace svc {
namespace {

// How long the manager is told to wait before it may take the service for hung: the start
// settles the receipts of the last run on the register, the stop finishes the one in progress.
constexpr DWORD kStartHintMs = 120000;
constexpr DWORD kStopHintMs = 60000;

// The process's one service and its one stop request: the manager calls back into plain
// functions, so they live here.
struct THost {
  int (*Run)(int, char**) = nullptr;
  int Argc = 0;
  char** Argv = nullptr;
  SERVICE_STATUS_HANDLE Status = nullptr;  // null when started from a console
  std::mutex Lock;
  std::function<void()> Stop;  // empty while nothing serves
  bool StopAsked = false;
};

THost& Host() {
  static THost host;
  return host;
}

void Report(DWORD state, DWORD waitHintMs = 0, int exitCode = 0) {
  THost& h = Host();
  if (!h.Status) return;
  static DWORD checkPoint = 0;
  SERVICE_STATUS s{};
  s.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
  s.dwCurrentState = state;
  s.dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN : 0;
  s.dwWin32ExitCode = exitCode ? ERROR_SERVICE_SPECIFIC_ERROR : NO_ERROR;
  s.dwServiceSpecificExitCode = static_cast<DWORD>(exitCode);
  s.dwCheckPoint = state == SERVICE_RUNNING || state == SERVICE_STOPPED ? 0 : ++checkPoint;
  s.dwWaitHint = waitHintMs;
  SetServiceStatus(h.Status, &s);
}

// Calls the stop once; a request that comes before anything serves is kept for the watch.
void AskStop() {
  THost& h = Host();
  std::function<void()> stop;
  {
    std::lock_guard<std::mutex> guard(h.Lock);
    if (h.StopAsked) return;
    h.StopAsked = true;
    stop = h.Stop;
  }
  if (stop) stop();
}

DWORD WINAPI OnControl(DWORD control, DWORD, void*, void*) {
  switch (control) {
    case SERVICE_CONTROL_STOP:
    case SERVICE_CONTROL_SHUTDOWN:
      Report(SERVICE_STOP_PENDING, kStopHintMs);
      AskStop();
      return NO_ERROR;
    case SERVICE_CONTROL_INTERROGATE:
      return NO_ERROR;
    default:
      return ERROR_CALL_NOT_IMPLEMENTED;
  }
}

BOOL WINAPI OnConsole(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      AskStop();
      return TRUE;
    default:
      return FALSE;
  }
}

void WINAPI ServiceMain(DWORD, wchar_t**) {
  THost& h = Host();
  h.Status = RegisterServiceCtrlHandlerExW(kServiceName, OnControl, nullptr);
  if (!h.Status) return;
  Report(SERVICE_START_PENDING, kStartHintMs);
  // The options are those of the command line the service was installed with, not the
  // arguments of the start request.
  const int code = h.Run(h.Argc, h.Argv);
  Report(SERVICE_STOPPED, 0, code);
}

// Whether the service control manager started this process: its parent is services.exe. Only
// then is the dispatcher asked for. Under Wine, a console program that asks for it while the
// manager is starting some other service takes that service's control pipe, is handed its start
// and runs as that service; the program's own command then went unserved and its status was lost.
// When the processes cannot be listed, the dispatcher decides, as it does on Windows.
bool StartedByServiceManager() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return true;
  std::map<DWORD, PROCESSENTRY32W> processes;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
    processes[entry.th32ProcessID] = entry;
  CloseHandle(snapshot);
  if (processes.empty()) return true;
  const auto self = processes.find(GetCurrentProcessId());
  if (self == processes.end()) return true;
  const auto parent = processes.find(self->second.th32ParentProcessID);
  if (parent == processes.end()) return false;
  const wchar_t* name = parent->second.szExeFile;
  if (const wchar_t* slash = std::wcsrchr(name, L'\\')) name = slash + 1;
  return _wcsicmp(name, L"services.exe") == 0;
}

}  // namespace

int HostMain(int argc, char** argv, int (*run)(int, char**)) {
  const std::string verb = argc > 1 ? argv[1] : "";
  if (verb == "install" || verb == "uninstall") {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide) {
      SayLine(L"не удалось прочитать командную строку");
      return 1;
    }
    const int code = verb == "uninstall" ? (count == 2 ? UninstallService() : 2)
                                         : InstallService(count - 2, wide + 2);
    if (verb == "uninstall" && count != 2) SayLine(L"uninstall не принимает параметров");
    LocalFree(wide);
    return code;
  }
  THost& h = Host();
  h.Run = run;
  h.Argc = argc;
  h.Argv = argv;
  SERVICE_TABLE_ENTRYW table[] = {{const_cast<wchar_t*>(kServiceName), ServiceMain}, {nullptr, nullptr}};
  if (StartedByServiceManager() && StartServiceCtrlDispatcherW(table)) return 0;
  // Not started by the service control manager: a console program.
  SetConsoleCtrlHandler(OnConsole, TRUE);
  return run(argc, argv);
}

const char* HostUsage() {
  return "       ztv-service install --port COMn [options]   (as a Windows service; --data: the add-ins' folder)\n"
         "       ztv-service uninstall\n";
}

void PrepareProcess() {}

std::string DefaultDataFolder() {
  TContext ctx;
  try {
    FindDataFolder(ctx, nullptr);
  } catch (const EDataFolderError&) {
    return std::string();
  }
  return ctx.DataFolder;
}

bool PortOpenerFor(const std::string& port, TPortOpener& opener, std::string& why) {
  long number = 0;
  if (port.size() > 3 && port.size() <= 6 && std::toupper(static_cast<unsigned char>(port[0])) == 'C' &&
      std::toupper(static_cast<unsigned char>(port[1])) == 'O' && std::toupper(static_cast<unsigned char>(port[2])) == 'M') {
    char* end = nullptr;
    number = std::strtol(port.c_str() + 3, &end, 10);
    if (*end || !std::isdigit(static_cast<unsigned char>(port[3]))) number = 0;
  }
  if (number < 1 || number > 255) {
    why = "--port takes the register's port as COMn (COM1 ... COM255): " + port;
    return false;
  }
  opener = [number](std::int32_t, std::string& text) { return OpenSerialPort(static_cast<std::int32_t>(number), text); };
  return true;
}

void DieNow() {
  TerminateProcess(GetCurrentProcess(), 137);
  std::_Exit(137);
}

struct TStopWatch::TState {};

TStopWatch::TStopWatch(std::function<void()> stop) : state_(nullptr) {
  THost& h = Host();
  bool asked = false;
  {
    std::lock_guard<std::mutex> guard(h.Lock);
    h.Stop = stop;
    asked = h.StopAsked;
  }
  Report(SERVICE_RUNNING);
  if (asked) stop();
}

TStopWatch::~TStopWatch() {
  THost& h = Host();
  std::lock_guard<std::mutex> guard(h.Lock);
  h.Stop = nullptr;
}

}  // namespace svc
