#include "EmulatorProcess.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace {

std::uint64_t NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000 + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000;
}

}  // namespace

bool TEmulatorProcess::Start(const std::string& program, const std::vector<std::string>& args,
                             std::uint32_t timeoutMs, std::string& error) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) {
    error = std::strerror(errno);
    return false;
  }
  std::vector<std::string> argvText{program};
  argvText.insert(argvText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argvText) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The execution error travels back through a pipe that closes when the program starts.
  int failure[2];
  if (pipe2(failure, O_CLOEXEC) != 0) {
    error = std::strerror(errno);
    close(out[0]);
    close(out[1]);
    return false;
  }
  const pid_t parent = getpid();
  pid_ = fork();
  if (pid_ == 0) {
    // Only calls that are safe between fork and exec. The emulator is told to stop when this
    // process ends however it ends, killed included, so no emulator outlives its tool.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);
    dup2(out[1], 1);
    execve(program.c_str(), argv.data(), environ);
    const int code = errno;
    (void)!write(failure[1], &code, sizeof code);
    _exit(127);
  }
  close(out[1]);
  close(failure[1]);
  if (pid_ < 0) {
    error = std::strerror(errno);
    close(out[0]);
    close(failure[0]);
    pid_ = -1;
    return false;
  }
  int code = 0;
  const ssize_t got = read(failure[0], &code, sizeof code);
  close(failure[0]);
  if (got == static_cast<ssize_t>(sizeof code)) {
    close(out[0]);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    error = std::strerror(code);
    return false;
  }
  std::string line;
  const std::uint64_t start = NowMs();
  // Bounded by the time-out: poll blocks for the rest of it at most.
  while (line.find('\n') == std::string::npos) {
    const std::uint64_t elapsed = NowMs() - start;
    if (elapsed >= timeoutMs) break;
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(timeoutMs - elapsed)) <= 0) break;
    char buf[256];
    const ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    line.append(buf, static_cast<std::size_t>(n));
  }
  close(out[0]);
  const std::size_t end = line.find('\n');
  if (end == std::string::npos || end == 0) {
    error = "the emulator printed no pty path";
    Stop();
    return false;
  }
  path_ = line.substr(0, end);
  return true;
}

void TEmulatorProcess::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // Up to a second for it to finish, then it is killed.
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    const timespec nap{0, 10 * 1000000L};
    nanosleep(&nap, nullptr);
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}
