#pragma once
// Where the technician's command finds its register: a serial port, or (on Linux) the register
// emulator in this process or on a pseudo-terminal. Each system has its own file.
#include <cstdint>
#include <memory>
#include <string>

struct TDriverContext;

struct TLineOptions {
  std::string Port;           // "3", "COM3", or a device path such as /dev/ttyUSB0 (Linux)
  bool Emulator = false;      // the register emulated in this process, on a virtual clock
  bool Pty = false;           // ztv-emulator started on a pseudo-terminal
  std::string Model = "100K-1001";  // the emulated register's profile
  std::string EmulatorProgram;      // ztv-emulator; default: beside this program's build
};

// The line with the library context made for it, ready for the driver.
class TTechLine {
 public:
  virtual ~TTechLine() = default;
  virtual TDriverContext& Context() = 0;
  virtual std::int32_t ComNumber() const = 0;
};

// The machine's serial port number n (the driver names it), with a context on the system clock.
std::unique_ptr<TTechLine> MakePortLine(std::int32_t number);

// Sets up the line; null with the reason when it cannot (a port name that is no port, an
// emulator that does not start, an emulator asked for where there is none).
std::unique_ptr<TTechLine> OpenTechLine(const TLineOptions& options, const std::string& programPath, std::string& error);

// Writes UTF-8 text to standard output (or standard error) so that the terminal shows it: on a
// Windows console as UTF-16, everywhere else as the bytes given.
void WriteText(bool toError, const std::string& utf8);
// True when standard error is a terminal, where a progress line can be redrawn.
bool ErrorIsTerminal();
// Ends the current progress line, or redraws it with `utf8`.
void ShowProgress(const std::string& utf8);
