/*
 * Drives the register over the one serial port the link owns. OpenPort and ClosePort bracket each
 * command, and each transfer goes through a TRegisterLine built fresh on the open port. An EEPROM
 * read or write purges the input, selects Station, sends its frame and waits for the echo; a read
 * then also takes a three-byte reply. A spoilt step drains the line, and the whole sequence is
 * retried up to kAttempts times.
 */
#include "LineAddrLink.h"

namespace {

constexpr std::uint8_t kReadEeprom = 0x16;
constexpr std::uint8_t kWriteEeprom = 0x17;
// Reads of a drain: a register that never stops talking still lets the attempt end.
constexpr int kDrainReads = 32;

}  // namespace

TLineAddrLink::TLineAddrLink(IClock& clock, TOpener opener) : clock_(clock), opener_(std::move(opener)) {}

TLineAddrLink::~TLineAddrLink() { ClosePort(); }

bool TLineAddrLink::OpenPort(int number) {
  // A second open is refused rather than replacing port_, which would drop the port that is
  // already open.
  if (number < kFirstPort || number > kLastPort || port_) return false;
  std::string error;
  port_ = opener_ ? opener_(number, error) : OpenSerialPort(number, error);
  if (!port_) return false;
  SetUpRegisterLine(*port_);
  return true;
}

bool TLineAddrLink::ClosePort() {
  if (!port_) return false;
  port_->Purge(false);
  // port_ is reset only after a successful Close, so a failed close leaves a port that can be
  // closed again.
  if (!port_->Close()) return false;
  port_.reset();
  return true;
}

// This dereferences port_, so every caller checks that a port is open first.
TRegisterLine TLineAddrLink::Line() { return TRegisterLine(*port_, clock_, TDeadlineEnd::AtLimit); }

bool TLineAddrLink::InputReady(std::uint32_t count, std::uint32_t ms) {
  return port_ && Line().WaitInput(count, ms) >= count;
}

void TLineAddrLink::SetParity(TParity parity) {
  if (port_) Line().SetParity(parity);
}

int TLineAddrLink::SelectStation() {
  if (!port_) return -1;
  TRegisterLine line = Line();
  line.SetParity(TParity::Mark);
  switch (line.Select(Station).Result) {
    case TSelectResult::Selected: return 1;
    case TSelectResult::Refused: return 0;
    default: return -1;
  }
}

bool TLineAddrLink::FindRegister() {
  // The counter is 8-bit, but the loop stops at 16, so it never wraps. For a register at 5,
  // stations 0 to 5 are tried and Station stays 5.
  for (std::uint8_t station = 0; station < 16; ++station) {
    Station = station;
    if (SelectStation() == 1) return true;
  }
  return false;
}

bool TLineAddrLink::SendFrame(const std::uint8_t* frame, std::size_t size) {
  switch (Line().SendFrame(frame, size, kAckMs)) {
    case TAckResult::Acknowledged: return true;
    // With no echo there is nothing to read away; Unread and WrongEcho may leave bytes on the
    // line, so those cases drain.
    case TAckResult::NoEcho: return false;
    case TAckResult::Unread:
    case TAckResult::WrongEcho: break;
  }
  Drain();
  return false;
}

void TLineAddrLink::Drain() {
  // What is still on its way would otherwise be taken for the next station's answer.
  std::uint8_t sink[64];
  // Each pass reads only what is already queued, at most 64 bytes; the final purge drops whatever
  // arrives after the loop ends.
  for (int i = 0; i < kDrainReads && InputReady(1, kQuietMs); ++i) {
    const std::uint32_t waiting = port_->InputCount();
    port_->Read(sink, waiting < sizeof sink ? waiting : sizeof sink);
  }
  port_->Purge(false);
}

bool TLineAddrLink::ReadRPZUByte(std::uint16_t address, std::uint8_t& value) {
  if (!port_) return false;
  // The address goes low byte first, and the check byte covers the first five bytes.
  std::uint8_t frame[6] = {0x04, kReadEeprom, static_cast<std::uint8_t>(address & 0xFF),
                           static_cast<std::uint8_t>(address >> 8), 0x01, 0};
  frame[5] = FrameChecksum(frame, 5);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    // Each attempt starts with an empty input queue, so leftovers from an earlier try are not
    // taken for this reply.
    port_->Purge(false);
    if (SelectStation() != 1) continue;
    if (!SendFrame(frame, sizeof frame)) continue;
    // The whole reply, length byte 1, the value and its check byte, before the value is believed:
    // a byte garbled on the line must not become the register's number on the screen.
    std::uint8_t reply[3] = {};
    if (InputReady(sizeof reply, kReplyMs) && port_->Read(reply, sizeof reply) == sizeof reply && reply[0] == 1 &&
        reply[2] == FrameChecksum(reply, 2)) {
      value = reply[1];
      return true;
    }
    // Drains before the next attempt, so a late or partial reply is not read as the next one.
    Drain();
  }
  return false;
}

bool TLineAddrLink::WriteRPZUByte(std::uint16_t address, std::uint8_t value) {
  if (!port_) return false;
  std::uint8_t frame[7] = {0x05, kWriteEeprom, static_cast<std::uint8_t>(address & 0xFF),
                           static_cast<std::uint8_t>(address >> 8), 0x01, value, 0};
  // For address 0x0133 and value 3, the frame is 05 17 33 01 01 03; those bytes sum to 0x54, so
  // the check byte is 0xAB.
  frame[6] = FrameChecksum(frame, 6);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    port_->Purge(false);
    if (SelectStation() != 1) continue;
    // Success rests on the echo alone; no reply is read.
    if (SendFrame(frame, sizeof frame)) return true;
  }
  return false;
}
