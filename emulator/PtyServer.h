#pragma once
// The emulated register on a Linux pseudo-terminal, in real time. The computer opens the slave
// side as its serial port. A pty carries no ninth bit, but the slave's termios does: for every
// byte the server reads CMSPAR and PARODD (both set: mark, an address byte; CMSPAR alone: space,
// a data byte). The kernel drops PARENB on a pty, so it is not looked at.
#include "RegisterModel.h"

#include <csignal>
#include <cstdint>
#include <string>

class TPtyServer {
 public:
  explicit TPtyServer(TRegisterModel& model) : model_(model) {}
  ~TPtyServer();
  TPtyServer(const TPtyServer&) = delete;
  TPtyServer& operator=(const TPtyServer&) = delete;

  // Creates the pseudo-terminal and sets its slave side raw; false with the system's message.
  bool Open(std::string& errorText);
  // The path the computer opens, e.g. /dev/pts/7.
  const std::string& SlavePath() const { return slavePath_; }
  // Serves the line until `stop` becomes non-zero (looked at least every 100 ms). Each answer
  // leaves when its last byte would have arrived on a 9600 bit/s line after the reaction time.
  void Run(const volatile std::sig_atomic_t& stop);

  std::uint32_t ByteUs = 11 * 1000000 / 9600;

 private:
  TRegisterModel& model_;
  int master_ = -1;
  int slave_ = -1;  // held open so the line survives the computer closing its end
  std::string slavePath_;
};
