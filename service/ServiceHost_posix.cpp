// POSIX: the stop signals are taken by one thread with sigwait; every thread made after
// PrepareProcess inherits the mask that blocks them elsewhere.
#include "ServiceHost.h"

#include "platform/SerialPort.h"

#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <thread>

namespace svc {
namespace {

sigset_t StopSignals() {
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  return stopSignals;
}

}  // namespace

int HostMain(int argc, char** argv, int (*run)(int, char**)) { return run(argc, argv); }

const char* HostUsage() { return ""; }

void PrepareProcess() {
  ::umask(077);
  const sigset_t stopSignals = StopSignals();
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

std::string DefaultDataFolder() { return std::string(); }

bool PortOpenerFor(const std::string& port, TPortOpener& opener, std::string&) {
  opener = [port](std::int32_t number, std::string& text) { return OpenSerialPort(number, text, port); };
  return true;
}

void DieNow() {
  raise(SIGKILL);
  std::_Exit(137);  // not reached: SIGKILL cannot be blocked
}

struct TStopWatch::TState {
  std::thread Waiter;
};

TStopWatch::TStopWatch(std::function<void()> stop) : state_(new TState) {
  state_->Waiter = std::thread([stop] {
    const sigset_t stopSignals = StopSignals();
    int signal = 0;
    sigwait(&stopSignals, &signal);
    stop();
  });
}

TStopWatch::~TStopWatch() {
  // The waiter takes this signal as it takes a stop request; `stop` twice does no harm.
  if (state_->Waiter.joinable()) {
    pthread_kill(state_->Waiter.native_handle(), SIGTERM);
    state_->Waiter.join();
  }
  delete state_;
}

}  // namespace svc
