#pragma once
// Every register command with the link parameters of its exchange: how long to wait for the
// echo and the reply, what the reply looks like, how many attempts, how to purge the port and
// how long to pause after a failed attempt. The exchange reads these rows and knows no command.
#include <cstdint>

enum class TReplyKind : std::uint8_t {
  None,   // the echo of the check byte is all
  Sized,  // length byte, a data count known in advance, check byte
  Open,   // length byte, as many data bytes as it says, check byte
  Three,  // length byte (1), one data byte, check byte
};

enum class TAttemptRule : std::uint8_t { Link, Three, One };  // Link: the context's LinkAttempts

struct TCommandSpec {
  const char* Name;            // as the failure line names it
  std::uint8_t Code;           // command byte
  std::uint16_t FrameLength;   // bytes on the wire, N + 2; 0 when it depends on the payload
  std::uint16_t AckMs;         // wait for the echo of the check byte
  TReplyKind Reply;
  bool ReplyVerified;          // the reply's check byte is tested
  std::uint16_t ReplyMs;       // wait for the reply
  TAttemptRule Attempts;
  bool PurgeAbort;             // purge also aborts pending reads and writes
  bool PurgeEachAttempt;       // purge before every attempt (else once, before the first)
  std::uint16_t PauseMs;       // pause after a failed attempt
  bool DataCountFromReply;     // sized reply: take as many data bytes as the length byte says
  std::uint8_t ReplyMinBytes;  // three-byte reply: bytes that must arrive within ReplyMs
};

namespace cmd {
enum Id : int {
  ReadOZU,
  LockRegister,
  UnlockRegister,
  ReturnPLU,
  GetKKMStatus,
  SanctionOfWork,
  AnswerOnPLU,
  AnswerOnPLUMK,
  TransitPLU,
  TransitPLUWithKey,
  TransitPLUWithKeyPair,
  SetLinkMode,
  AnswerOnPLUQTY,
  AnswerOnPLUQTYMK,
  ReadPZU,
  ReadClock,
  ReadRPZU,
  CloseCreditCheck,
  CloseCreditCheckMK,
  SendDiscount,
  SendTitleBottom,
  SendTitleBottomMK,
  Print,
  Count
};
}  // namespace cmd

// The row of a command.
const TCommandSpec& Command(cmd::Id id);
