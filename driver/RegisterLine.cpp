/*
 * Puts the port into the register's line settings and drives the address phase and framed sends
 * over it. TRegisterLine keeps only references to the port and clock and the way its waits end, so
 * it can be built afresh for each call. Select has to succeed before SendFrame, because only a
 * ready answer switches the line to space parity for data.
 */
#include "RegisterLine.h"

void SetUpRegisterLine(ISerialPort& p) {
  constexpr std::uint32_t kQueueSize = 1024;
  p.SetQueueSizes(kQueueSize, kQueueSize);
  TLineSettings line;
  // The current settings are read first, so the fields not assigned here keep the port's own
  // values.
  p.GetLine(line);
  line.BaudRate = 9600;
  line.DataBits = 8;
  line.Parity = TParity::None;
  line.StopBits = 1;
  line.CheckParity = false;
  line.OutCtsFlow = false;
  line.OutDsrFlow = false;
  line.DtrEnabled = false;
  line.RtsHandshake = true;
  line.XonXoff = false;
  line.TxContinueOnXoff = true;
  line.XonLimit = 1;
  line.XoffLimit = 1;
  p.SetLine(line);
  TPortTimeouts timeouts;
  p.GetTimeouts(timeouts);
  timeouts.ReadIntervalMs = 10;
  timeouts.ReadPerByteMs = 20;
  timeouts.ReadConstantMs = 100;
  timeouts.WritePerByteMs = 1;
  timeouts.WriteConstantMs = 100;
  p.SetTimeouts(timeouts);
  p.Purge(false);
  p.ClearDtr();
}

void TRegisterLine::SetParity(TParity parity) { port_.SetParity(parity); }

// When enough bytes are already waiting, this returns at once without blocking. For example, with
// count 1 and 3 bytes queued, it returns 3.
std::uint32_t TRegisterLine::WaitInput(std::uint32_t count, std::uint32_t timeoutMs) {
  const TDeadline deadline(clock_, timeoutMs, waitEnd_);
  std::uint32_t seen = port_.InputCount();
  // Bounded by the deadline: each pass blocks in the port for the rest of the time at most.
  while (seen < count) {
    const std::uint32_t rest = deadline.RemainingMs();
    if (rest == 0) break;
    seen = port_.WaitInput(count, rest);
  }
  return seen;
}

bool TRegisterLine::AddressExchange(std::uint8_t number, std::uint8_t& answer) {
  // Purging first keeps a stale byte in the queue from being taken as this number's answer.
  port_.Purge(false);
  port_.Write(&number, 1);
  // A byte counted but not read is no answer either: its bits would be guesswork.
  return WaitInput(1, kAddressAnswerMs) >= 1 && port_.Read(&answer, 1) == 1;
}

bool TRegisterLine::Probe(std::uint8_t number) {
  std::uint8_t answer = 0;
  // Only the low four bits must match: for number 5, the answer 0x45 counts even with its busy bit
  // set.
  return AddressExchange(number, answer) && (answer & 0x0F) == number;
}

TSelection TRegisterLine::Select(std::uint8_t number) {
  TSelection s;
  // Bounded by kBusyAnswers: only a busy answer leads to another exchange.
  for (int exchange = 0; exchange < kBusyAnswers; ++exchange) {
    if (!AddressExchange(number, s.Answer)) {
      s.Result = TSelectResult::Silent;
      return s;
    }
    // The order of checks decides the result: a foreign number comes before refusal, and refusal
    // before busy, so 0xC5 for number 5 is Refused.
    if ((s.Answer & 0x0F) != number) {
      s.Result = TSelectResult::OtherRegister;
      return s;
    }
    if (s.Answer & 0x80) {
      s.Result = TSelectResult::Refused;
      return s;
    }
    if (s.Answer & 0x40) continue;  // busy: ask again at once
    SetParity(TParity::Space);
    s.Result = TSelectResult::Selected;
    return s;
  }
  s.Result = TSelectResult::AlwaysBusy;
  return s;
}

TAckResult TRegisterLine::SendFrame(const std::uint8_t* frame, std::size_t size, std::uint32_t ackMs) {
  port_.Write(frame, size);
  if (WaitInput(1, ackMs) < 1) return TAckResult::NoEcho;
  std::uint8_t echo = 0;
  if (port_.Read(&echo, 1) != 1) return TAckResult::Unread;
  // The echo counts only when it equals the frame's last byte, its check byte.
  return echo == frame[size - 1] ? TAckResult::Acknowledged : TAckResult::WrongEcho;
}
