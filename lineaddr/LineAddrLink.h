#pragma once
// lineaddr's serial routines: the driver's link core (line settings, frame check byte, address
// phase) with one station number per selection, waits of "up to" their time, and the EEPROM
// byte read (0x16) and write (0x17) of the register. One port for the whole program, open only
// while a command runs.
#include "driver/Frame.h"
#include "driver/RegisterLine.h"
#include "platform/Clock.h"
#include "platform/SerialPort.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TLineAddrLink {
 public:
  using TOpener = std::function<std::unique_ptr<ISerialPort>(std::int32_t, std::string&)>;

  // Every port the port dialog offers: USB adapters are usually COM10 and above, and Windows
  // opens those only by their "\\.\COMn" name, which the platform gives every port.
  static constexpr int kFirstPort = 1;
  static constexpr int kLastPort = 99;
  // Attempts of one EEPROM read or write.
  static constexpr int kAttempts = 5;
  static constexpr std::uint32_t kAddressAnswerMs = TRegisterLine::kAddressAnswerMs;
  static constexpr std::uint32_t kAckMs = 300;
  static constexpr std::uint32_t kReplyMs = 300;
  // After a spoilt answer the rest of it is read away until the line is quiet this long.
  static constexpr std::uint32_t kQuietMs = 20;

  // `opener` null: the machine's serial ports (OpenSerialPort). Waits are measured on `clock`.
  explicit TLineAddrLink(IClock& clock, TOpener opener = nullptr);
  ~TLineAddrLink();

  // Opens port COMn with the register's line settings; false for n outside 1..99, for a port that
  // cannot be opened, or while a port is open already.
  bool OpenPort(int number);
  // Purges both directions and closes the port; false when there is none or closing fails (the
  // port is then kept, so that it can be closed again).
  bool ClosePort();
  bool IsOpen() const { return port_ != nullptr; }
  // True as soon as `count` bytes wait in the input queue; false when `ms` run out first or no
  // port is open.
  bool InputReady(std::uint32_t count, std::uint32_t ms);
  // Changes only the parity of the open line (mark: address bytes, space: data bytes).
  void SetParity(TParity parity);
  // Addresses `Station`: 1 selected (the line is left in data mode), 0 the register refused,
  // -1 no answer, another register answered, or busy on every try.
  int SelectStation();
  // Selects stations 0 to 15 in turn and stops at the first that selects; true with `Station`
  // set to it, false (Station undefined) when none does.
  bool FindRegister();
  // Reads one EEPROM byte; the reply must come whole with its check byte right. False after
  // every attempt failed or without an open port; `value` is then left as it was.
  bool ReadRPZUByte(std::uint16_t address, std::uint8_t& value);
  // Writes one EEPROM byte; true when the register echoed the frame's check byte.
  bool WriteRPZUByte(std::uint16_t address, std::uint8_t value);

  // The station number the routines select, 0 to 15.
  std::uint8_t Station = 0;

 private:
  // The open port as the link core drives it.
  TRegisterLine Line();
  bool SendFrame(const std::uint8_t* frame, std::size_t size);
  void Drain();

  IClock& clock_;
  TOpener opener_;
  std::unique_ptr<ISerialPort> port_;
};

// 255 minus the 8-bit sum of the bytes: the check byte of frames and replies, the driver's own.
inline std::uint8_t LineCheckByte(const std::uint8_t* bytes, std::size_t count) {
  return FrameChecksum(bytes, count);
}
