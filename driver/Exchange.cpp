// One command transaction: address phase, frame, echo of the check byte, and the reply, retried
// as the command's row says. Replies are read by their length and never past their buffer.
#include "ZTV100KClass.h"

#include "Frame.h"
#include "driver/DriverContext.h"
#include "driver/RegisterLine.h"

namespace {

int AttemptCount(const TCommandSpec& c, const TDriverContext& ctx) {
  switch (c.Attempts) {
    case TAttemptRule::Link: return ctx.LinkAttempts;
    case TAttemptRule::Three: return 3;
    case TAttemptRule::One: return 1;
  }
  return 1;
}

}  // namespace

bool TZTV100K::Exchange(const TCommandSpec& command, const std::vector<std::uint8_t>& payload,
                        std::vector<std::uint8_t>* reply, std::size_t dataCount) {
  const std::vector<std::uint8_t> frame = BuildFrame(command.Code, payload);
  if (frame.empty() || dataCount > 255) return false;
  const int attempts = AttemptCount(command, ctx_);
  EchoMismatchSeen = false;
  // Bounded by the command's attempt count.
  for (int attempt = 0; attempt < attempts; ++attempt) {
    if (command.PurgeEachAttempt || attempt == 0) Port().Purge(command.PurgeAbort);
    if (ExchangeAttempt(command, frame, reply, dataCount)) return true;
    if (command.PauseMs) ctx_.Clock->Sleep(command.PauseMs);
  }
  return false;
}

bool TZTV100K::ExchangeAttempt(const TCommandSpec& c, const std::vector<std::uint8_t>& frame,
                               std::vector<std::uint8_t>* reply, std::size_t dataCount) {
  if (SelectRegister() != 1) return false;
  ISerialPort& p = Port();
  switch (TRegisterLine(p, *ctx_.Clock, kDriverWaitEnd).SendFrame(frame.data(), frame.size(), c.AckMs)) {
    case TAckResult::Acknowledged: break;
    case TAckResult::WrongEcho: EchoMismatchSeen = true; return false;
    case TAckResult::NoEcho:
    case TAckResult::Unread: return false;
  }

  // The whole reply, length byte first, is kept here: at most 255 data bytes and the check byte.
  std::uint8_t buf[257] = {};
  std::size_t length = 0;  // data bytes taken
  switch (c.Reply) {
    case TReplyKind::None:
      return true;

    case TReplyKind::Sized: {
      const std::uint32_t whole = static_cast<std::uint32_t>(dataCount) + 2;
      if (WaitInput(whole, c.ReplyMs) < whole) return false;
      if (p.Read(&buf[0], 1) != 1) return false;
      length = dataCount;
      if (c.DataCountFromReply) {
        // A length byte beyond what was asked for would run past the caller's buffer.
        if (buf[0] > dataCount) return false;
        length = buf[0];
      }
      if (p.Read(&buf[1], length + 1) != length + 1) return false;
      break;
    }

    case TReplyKind::Open: {
      if (WaitInput(1, c.ReplyMs) < 1) return false;
      if (p.Read(&buf[0], 1) != 1) return false;
      length = buf[0];
      if (WaitInput(static_cast<std::uint32_t>(length) + 1, c.ReplyMs) < length + 1) return false;
      if (p.Read(&buf[1], length + 1) != length + 1) return false;
      break;
    }

    case TReplyKind::Three: {
      const std::uint32_t needed = c.ReplyMinBytes ? c.ReplyMinBytes : 3;
      if (WaitInput(3, c.ReplyMs) < needed) return false;
      const std::size_t got = p.Read(&buf[0], 3);
      if (got < needed) return false;
      length = 1;
      break;
    }
  }
  if (c.ReplyVerified && FrameChecksum(buf, length + 1) != buf[length + 1]) return false;
  if (reply) reply->assign(buf + 1, buf + 1 + length);
  return true;
}
