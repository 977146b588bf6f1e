#pragma once
// The register's serial line as both of its programs drive it (the driver and lineaddr): the line
// set-up, the ninth bit, the wait for input, the address phase that selects one register on a
// line several may share, and the frame with its acknowledgement. The waits end as the caller's
// TDeadlineEnd says; everything else is the same byte for byte.
#include "driver/Deadline.h"
#include "platform/Clock.h"
#include "platform/SerialPort.h"

#include <cstddef>
#include <cstdint>

// Sets an opened port up for the register's line: 9600 baud, 8 data bits, no parity, 1 stop bit,
// RTS handshake and DTR off, queues of 1024 bytes, reads that give up after 10 ms between bytes
// and 100 ms + 20 ms a byte in all; then empties the queues and clears DTR. The results of the
// set-up calls are not looked at: a port that refuses one still gets its chance to answer.
void SetUpRegisterLine(ISerialPort& port);

// How one address phase ended.
enum class TSelectResult : std::uint8_t {
  Selected,       // ready: the line is in data mode (space parity)
  Refused,        // bit 7 of the answer: the register will not talk now; the line stays in mark
  Silent,         // no answer byte within the address answer time
  OtherRegister,  // an answer whose low four bits name another number
  AlwaysBusy,     // bit 6 on every one of the exchanges
};

// How the register answered a frame.
enum class TAckResult : std::uint8_t {
  Acknowledged,  // the frame's own check byte came back
  NoEcho,        // nothing came within the acknowledgement time
  Unread,        // a byte was counted but no read returned it
  WrongEcho,     // another byte came: the frame was garbled on the way, or the answer is stale
};

struct TSelection {
  TSelectResult Result = TSelectResult::Silent;
  std::uint8_t Answer = 0;  // the last answer byte read (0 when none came)
};

class TRegisterLine {
 public:
  // The register's answer to its address byte comes within this time.
  static constexpr std::uint32_t kAddressAnswerMs = 50;
  // Address exchanges of one phase while the register answers busy.
  static constexpr int kBusyAnswers = 50;

  // Waits are measured on `clock` and end as `waitEnd` says.
  TRegisterLine(ISerialPort& port, IClock& clock, TDeadlineEnd waitEnd)
      : port_(port), clock_(clock), waitEnd_(waitEnd) {}

  // Replaces only the parity of the line (mark: address bytes, space: data bytes); a pty reports
  // failure for a parity it did set, so no result is looked at.
  void SetParity(TParity parity);
  // Blocks until `count` bytes wait in the input queue or the time-out ends; returns the count
  // seen last, which may be below `count` after a time-out or above it.
  std::uint32_t WaitInput(std::uint32_t count, std::uint32_t timeoutMs);
  // One address byte for `number` with the line in mark parity: true when an answer came whose
  // low four bits are `number`, whatever its busy and refusal bits say.
  bool Probe(std::uint8_t number);
  // The address phase for `number` with the line in mark parity: up to kBusyAnswers exchanges,
  // the next at once after a busy answer. Sets space parity when the register is ready.
  TSelection Select(std::uint8_t number);
  // Sends a whole frame (check byte last) in one write, with the line in data mode, and reads
  // the one byte the register acknowledges it with, waiting `ackMs` for it. A short write shows
  // as a missing echo.
  TAckResult SendFrame(const std::uint8_t* frame, std::size_t size, std::uint32_t ackMs);

 private:
  // Purges both queues, sends `number` and reads the answer byte; false when none came.
  bool AddressExchange(std::uint8_t number, std::uint8_t& answer);

  ISerialPort& port_;
  IClock& clock_;
  TDeadlineEnd waitEnd_;
};
