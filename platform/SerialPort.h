#pragma once
// One serial port as the register driver uses it: line settings with a ninth bit carried as the
// parity bit, queue sizes, time-outs, purging, DTR, the count of received bytes, reads, writes,
// and a blocking wait for input. The driver never knows whether the port is a Windows COM port,
// a termios device or the in-process emulator.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// Parity, numbered as the driver's SetParity modes are: mark carries an address byte, space a
// data byte.
enum class TParity : std::uint8_t { None = 0, Odd = 1, Even = 2, Mark = 3, Space = 4 };

struct TLineSettings {
  std::uint32_t BaudRate = 9600;
  std::uint8_t DataBits = 8;
  TParity Parity = TParity::None;
  std::uint8_t StopBits = 1;
  bool CheckParity = false;       // verify the parity bit of received bytes
  bool OutCtsFlow = false;        // hold output while CTS is off
  bool OutDsrFlow = false;        // hold output while DSR is off
  bool DtrEnabled = false;        // DTR control: raised while open (false: kept off)
  bool RtsHandshake = true;       // RTS follows the input queue
  bool XonXoff = false;           // software flow control both ways
  bool TxContinueOnXoff = true;
  std::uint16_t XonLimit = 1;
  std::uint16_t XoffLimit = 1;
};

// The Windows COMMTIMEOUTS fields: a read gives up when the gap between two bytes exceeds
// ReadIntervalMs or when the whole read exceeds ReadPerByteMs * n + ReadConstantMs.
struct TPortTimeouts {
  std::uint32_t ReadIntervalMs = 0;
  std::uint32_t ReadPerByteMs = 0;
  std::uint32_t ReadConstantMs = 0;
  std::uint32_t WritePerByteMs = 0;
  std::uint32_t WriteConstantMs = 0;
};

class ISerialPort {
 public:
  virtual ~ISerialPort() = default;

  // Sizes of the driver's input and output queues; false when the system refuses them.
  virtual bool SetQueueSizes(std::uint32_t input, std::uint32_t output) = 0;
  // The current line settings; false (and `line` untouched) when they cannot be read.
  virtual bool GetLine(TLineSettings& line) = 0;
  // Applies the settings; false when the system reports failure (a pty refuses parity although
  // the parity did change, so callers that only set parity may ignore the result).
  virtual bool SetLine(const TLineSettings& line) = 0;
  // Replaces only the parity of the line settings, every other setting as it is; false when the
  // system reports failure (as SetLine does for a pty). A port that can change the parity alone
  // does so instead of reading and writing all of the settings.
  virtual bool SetParity(TParity parity) {
    TLineSettings line;
    GetLine(line);
    line.Parity = parity;
    return SetLine(line);
  }
  // The current time-outs; false when they cannot be read.
  virtual bool GetTimeouts(TPortTimeouts& timeouts) = 0;
  // Applies the time-outs; false when the system refuses them.
  virtual bool SetTimeouts(const TPortTimeouts& timeouts) = 0;
  // Discards both queues; `abort` also cancels reads and writes in progress. False on failure.
  virtual bool Purge(bool abort) = 0;
  // Lowers DTR; false on failure.
  virtual bool ClearDtr() = 0;
  // Bytes waiting in the input queue; 0 when the count cannot be read.
  virtual std::uint32_t InputCount() = 0;
  // Blocks until at least `count` bytes wait in the input queue or `timeoutMs` ms have passed,
  // whichever comes first, without burning the processor; returns the count seen last.
  virtual std::uint32_t WaitInput(std::uint32_t count, std::uint32_t timeoutMs) = 0;
  // Reads up to `size` bytes within the read time-outs; returns how many were read (0 on failure).
  virtual std::size_t Read(std::uint8_t* data, std::size_t size) = 0;
  // Writes the bytes; returns how many were written (0 on failure).
  virtual std::size_t Write(const std::uint8_t* data, std::size_t size) = 0;
  // Closes the port; false when the system reports failure (the port may be closed again).
  virtual bool Close() = 0;
  // The parities the port's driver says it can set, one bit 1 << TParity each; 0 when the system
  // has no such list (termios, the emulator), so that only trying a parity tells.
  virtual std::uint32_t DeclaredParities() { return 0; }
};

// The bit of `parity` in DeclaredParities.
constexpr std::uint32_t ParityBit(TParity parity) { return 1u << static_cast<unsigned>(parity); }

// The name of port number n as the system knows it: "\\.\COMn" on Windows. On Linux the first
// of: `device`, the device the settings file names for this port (a 1C client on Linux is started
// by its desktop, where no environment can be set); the environment variable ZTV_COMn (for example
// ZTV_COM1=/dev/ttyUSB0, or a pty path printed by ztv-emulator); /dev/ttyS(n-1). Windows ignores
// `device`: its ports have their names. `device` is a library path (Windows-1251) and the result is
// the system's name (UTF-8 on Linux); the environment variable is the system's already.
std::string SerialPortPath(std::int32_t number, const std::string& device = std::string());

// Opens port number n (named as SerialPortPath names it) for reading and writing, not shared with
// anybody. Returns null on failure and puts the system's message for the failure (Windows-1251
// text, no final line break) into `errorText`.
std::unique_ptr<ISerialPort> OpenSerialPort(std::int32_t number, std::string& errorText,
                                            const std::string& device = std::string());

