#pragma once
// ztv-emulator started as a child process for a tool, a test or a benchmark: it prints the path
// of its pseudo-terminal, serves it, and is stopped by its process id when this object goes away.
// It is also told to stop (SIGTERM) when the process that started it ends in any other way, a
// kill included, so it never outlives its tool.
#include <cstdint>
#include <string>
#include <vector>
#include <sys/types.h>

class TEmulatorProcess {
 public:
  TEmulatorProcess() = default;
  ~TEmulatorProcess() { Stop(); }
  TEmulatorProcess(const TEmulatorProcess&) = delete;
  TEmulatorProcess& operator=(const TEmulatorProcess&) = delete;

  // Starts the program and waits up to `timeoutMs` for the pty path on its first output line.
  // False with a message when it cannot be started or prints nothing in time (it is stopped).
  bool Start(const std::string& program, const std::vector<std::string>& args, std::uint32_t timeoutMs,
             std::string& error);
  const std::string& Path() const { return path_; }
  // Stops the child (SIGTERM, then SIGKILL after a second) and reaps it.
  void Stop();

 private:
  pid_t pid_ = -1;
  std::string path_;
};
