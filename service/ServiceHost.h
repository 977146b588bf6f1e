#pragma once
// What the program asks of the system it runs on: how it is started and stopped, where its data
// and its register's port are by default, and how a fault test ends it. Each system has its own
// file: POSIX takes signals, Windows also runs the program as a service of the service control
// manager and installs it there.
#include "driver/DriverContext.h"

#include <functional>
#include <string>

namespace svc {

using TPortOpener = decltype(TDriverContext::PortOpener);

// The program's entry: `run` is the service itself (options in, exit code out). POSIX calls it.
// Windows first looks for "install" and "uninstall", then for the service control manager, which
// runs `run` as the service; a program started from a console runs `run` as it is.
int HostMain(int argc, char** argv, int (*run)(int, char**));

// More usage lines for this system ("" on POSIX), each ending with a line break.
const char* HostUsage();

// Before any thread is made. POSIX: SIGINT and SIGTERM are blocked in every thread (one thread
// takes them, see TStopWatch), SIGPIPE is ignored and new files are the owner's only (umask 077).
void PrepareProcess();

// The data folder when --data is not given: on Windows the add-ins' data folder of the user
// (Norvel\pelarcom in the application data); "" on POSIX, where the option must be given.
std::string DefaultDataFolder();

// The opener of the register's port named by --port (a library path): a device on POSIX, "COMn"
// on Windows. False with the reason when the name names no port.
bool PortOpenerFor(const std::string& port, TPortOpener& opener, std::string& why);

// Ends the process at once, as SIGKILL would: for the fault tests, which kill at a step.
[[noreturn]] void DieNow();

// While it lives, the system's requests to stop (SIGINT, SIGTERM; Ctrl+C, closing the console,
// the service control manager's stop) call `stop` once. Made when the program starts serving:
// a service tells the service control manager then that it runs.
class TStopWatch {
 public:
  explicit TStopWatch(std::function<void()> stop);
  ~TStopWatch();
  TStopWatch(const TStopWatch&) = delete;
  TStopWatch& operator=(const TStopWatch&) = delete;

 private:
  struct TState;
  TState* state_;
};

}  // namespace svc
