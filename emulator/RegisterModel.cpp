// The link side of the emulated register: address phase, frame assembly, echo, faults.
#include "RegisterModel.h"

#include "platform/Clock.h"
#include "platform/Hex.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

// The check byte of frames, replies and journal slots is 0xFF minus the low eight bits of the byte
// sum, so the bytes plus their check sum to 0xFF mod 256: for 0x01, 0x02 the sum is 3 and the
// check 0xFC.
std::uint8_t Check(const std::uint8_t* bytes, std::size_t count) {
  unsigned sum = 0;
  for (std::size_t i = 0; i < count; ++i) sum += bytes[i];
  return static_cast<std::uint8_t>(0xFF - (sum & 0xFF));
}


}  // namespace

TRegisterModel::TRegisterModel(IClock& clock, const TRegisterProfile& profile)
    : clock_(clock), profile_(profile), layout_(LayoutOf(profile.Layout)) {
  // Both memories start erased, every byte 0xFF. The 31-byte identification block then fills ROM
  // 0xFFE1..0xFFFF, the very top of the 64 KiB.
  Rom.fill(0xFF);
  Eeprom.fill(0xFF);
  const auto block = IdentificationBlock(profile_);
  for (std::size_t i = 0; i < block.size(); ++i) Rom[0xFFE1 + i] = block[i];
  SetSetting(1, 1);
  SetSetting(4, 1);
  SetSetting(7, 1);
  // The limit is stored in the profile's own width of 4 or 5 bytes (see SetLimit).
  SetLimit(profile_.FiveByteLimit ? 10000000 : 100000);
  SetMode(5);
  SetSerial(12345678);
  SetShift(1);
  SetReceiptNumber(1);
  SetNetworkNumber(0);
  InstallHandlers();
}

void TRegisterModel::SetNetworkNumber(std::uint8_t number) {
  NetworkNumber = number;
  Eeprom[kNetNumberAt] = number;
  // The complement lets Restart tell a stored number from erased or damaged bytes.
  Eeprom[kNetNumberAt + 1] = static_cast<std::uint8_t>(0xFF - number);
}

std::vector<std::uint8_t> TRegisterModel::Reply(const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> r;
  // The length byte counts the data only, while the check covers both length and data: data {0xAA}
  // gives 01 AA 54.
  r.push_back(static_cast<std::uint8_t>(data.size()));
  r.insert(r.end(), data.begin(), data.end());
  r.push_back(Check(r.data(), r.size()));
  return r;
}

int TRegisterModel::FramesOf(std::uint8_t command) const {
  int n = 0;
  for (const THeard& f : Frames) n += f.Command == command;
  return n;
}

void TRegisterModel::Hear(std::uint8_t byte, bool mark, std::vector<std::uint8_t>& answer) {
  // Only the bytes this call appends are logged, even when the caller's vector already held
  // earlier answers.
  const std::size_t before = answer.size();
  if (mark) {
    ++AddressBytes;
    HearAddress(byte, answer);
  } else {
    ++DataBytes;
    HearData(byte, answer);
  }
  if (Log) {
    char line[48];
    std::snprintf(line, sizeof line, "heard %02X %s", byte, mark ? "mark" : "space");
    std::string text = line;
    if (answer.size() > before) text += " -> " + HexBytes(&answer[before], answer.size() - before);
    Log(text);
  }
}

void TRegisterModel::HearAddress(std::uint8_t byte, std::vector<std::uint8_t>& answer) {
  // An address byte ends whatever frame was coming: both sides start over.
  frame_.clear();
  // An address byte is checked in this order, so a foreign answer wins over refusal and refusal
  // over busy; while Refuse is set, BusyAnswers is not used up. Refused sets 0x80 and busy 0x40
  // over the number, so register 3 answers 0x83 or 0x43; only the plain echo of the number selects
  // it for the frame that follows.
  selected_ = false;
  if (byte != NetworkNumber || Silent) return;  // another register's number
  if (clock_.TickMs() < DeafUntilMs) return;     // busy printing
  if (ForeignAnswer >= 0) {
    answer.push_back(static_cast<std::uint8_t>(ForeignAnswer));
    return;
  }
  if (Refuse || RefusedAnswers > 0) {
    if (RefusedAnswers > 0) --RefusedAnswers;
    answer.push_back(static_cast<std::uint8_t>(0x80 | NetworkNumber));
    return;
  }
  if (BusyAnswers > 0) {
    --BusyAnswers;
    answer.push_back(static_cast<std::uint8_t>(0x40 | NetworkNumber));
    return;
  }
  answer.push_back(NetworkNumber);
  selected_ = true;
}

void TRegisterModel::HearData(std::uint8_t byte, std::vector<std::uint8_t>& answer) {
  if (!selected_) return;  // data for another register, or no address phase
  frame_.push_back(byte);
  // frame_[0] counts the command and payload bytes, so the whole frame also holds the length byte
  // and the check. With frame_[0] = 3 that is five bytes: length, command, two payload bytes,
  // check.
  const std::size_t whole = static_cast<std::size_t>(frame_[0]) + 2;
  if (frame_.size() < whole) return;
  Dispatch(answer);
  frame_.clear();
  selected_ = false;  // every command begins with its own address phase
}

void TRegisterModel::Dispatch(std::vector<std::uint8_t>& answer) {
  const std::uint8_t check = frame_.back();
  // A frame with a wrong check byte, without a command, or with an unknown one gets no echo.
  if (frame_[0] == 0 || Check(frame_.data(), frame_.size() - 1) != check || Silent) return;
  const std::uint8_t command = frame_[1];
  const auto handler = handlers_.find(command);
  if (handler == handlers_.end()) return;
  // The payload leaves out the length, command and check bytes.
  const std::vector<std::uint8_t> payload(frame_.begin() + 2, frame_.end() - 1);
  TOutage* outage = nullptr;
  for (TOutage& o : Outages) {
    // An outage without a command strikes only at exactly the next frame number. One with a
    // command strikes at the first frame of that command numbered AtFrame or later. Struck makes
    // each outage strike once, and when several match, the last one in the list wins.
    const bool now = o.Command == 0 ? o.AtFrame == FramesTaken + 1 : o.Command == command && o.AtFrame <= FramesTaken + 1;
    if (now && !o.Struck) outage = &o;
  }
  if (outage) outage->Struck = true;
  const std::uint64_t now = clock_.TickMs();
  const auto deafFor = [&](std::uint64_t ms) {
    // ForMs 0 makes the register deaf for ever. Otherwise the deadline only moves later and never
    // shortens one set before.
    DeafUntilMs = ms == 0 ? std::numeric_limits<std::uint64_t>::max() : std::max(DeafUntilMs, now + ms);
  };
  // This frame still counts in FramesTaken, but it is neither handled, recorded in Frames nor
  // echoed.
  if (outage && outage->Kind == TOutage::TKind::SilentBefore) {
    ++FramesTaken;
    deafFor(outage->ForMs);
    return;
  }
  // Occurrences are counted per command from 1. A fault covers occurrences First..First+Count-1,
  // so First 2 with Count 3 covers the 2nd to the 4th.
  const int occurrence = occurrences_[command] + 1;
  for (const TFault& f : Faults) {
    if (f.Kind != TFaultKind::Ignored || f.Command != command) continue;
    if (occurrence < f.First || occurrence >= f.First + f.Count) continue;
    // An ignored frame is echoed and counted, but its handler never runs, it does not enter Frames
    // and nothing follows the echo.
    occurrences_[command] = occurrence;
    ++FramesTaken;
    answer.push_back(check);
    return;
  }
  TCommandOutcome outcome = handler->second(*this, payload);
  // A frame the handler refuses gets no echo and is not counted, so the next frame keeps the same
  // number for outages.
  if (!outcome.Accept) return;
  ++FramesTaken;
  Frames.push_back({command, payload});
  ApplyFaults(command, check, outcome, answer);
  if (!outage) return;
  // The restart comes after the echo is already in `answer`, so the computer still hears the frame
  // as taken.
  if (outage->Kind == TOutage::TKind::Restart) Restart();
  deafFor(outage->ForMs);
}

void TRegisterModel::Restart() {
  FinishClosedReceipt(*this);
  Dialogue.Reset();
  LinkMode = 0;
  Locked = false;
  SetState(Dialogue.Behaviour.IdleState);
  frame_.clear();
  selected_ = false;
  const std::uint8_t number = Eeprom[kNetNumberAt];
  // The stored number is used only when it is 0..15 and followed by its complement: 0x05 then 0xFA
  // gives 5. Erased 0xFF, 0xFF or any number above 15 keeps the old number.
  if (number <= 15 && Eeprom[kNetNumberAt + 1] == 0xFF - number) NetworkNumber = number;
}

void TRegisterModel::ApplyFaults(std::uint8_t command, std::uint8_t check, TCommandOutcome& outcome,
                                 std::vector<std::uint8_t>& answer) {
  // Counting here and in the Ignored path of Dispatch keeps one occurrence sequence per command.
  const int occurrence = ++occurrences_[command];
  std::uint8_t echo = check;
  bool sendReply = true;
  std::vector<std::uint8_t>& reply = outcome.Reply;
  // Every matching fault applies in list order, each working on the reply as the earlier ones left
  // it. NoEcho drops both echo and reply at once.
  for (const TFault& f : Faults) {
    if (f.Command != command || occurrence < f.First || occurrence >= f.First + f.Count) continue;
    switch (f.Kind) {
      case TFaultKind::NoEcho:
        return;
      case TFaultKind::WrongEcho:
        // A wrong echo also withholds the reply.
        echo = static_cast<std::uint8_t>(check ^ 0x5A);
        sendReply = false;
        break;
      case TFaultKind::NoReply:
        sendReply = false;
        break;
      case TFaultKind::BadChecksum:
        if (!reply.empty()) reply.back() = static_cast<std::uint8_t>(reply.back() + 1);
        break;
      case TFaultKind::ShortReply:
        // Drops Value bytes off the end, or the whole reply when it is no longer than that.
        reply.resize(reply.size() > static_cast<std::size_t>(f.Value) ? reply.size() - static_cast<std::size_t>(f.Value) : 0);
        break;
      case TFaultKind::Ignored:
        break;
      case TFaultKind::LengthByte: {
        if (reply.empty()) break;
        const std::size_t honest = reply.size();
        // The data between the length and check bytes is cut or zero-padded to Value bytes and
        // framed again with a correct check. The result is then zero-padded back to the honest
        // size: a 5-byte reply with Value 1 becomes a 3-byte frame followed by two zero bytes.
        std::vector<std::uint8_t> data(reply.begin() + 1, reply.end() - 1);
        data.resize(static_cast<std::size_t>(f.Value) & 0xFF, 0);
        reply = Reply(data);
        if (reply.size() < honest) reply.resize(honest, 0);
        break;
      }
      case TFaultKind::ReplyData:
        // Keeps the data length but fills every data byte with Value, with a correct length and
        // check.
        if (reply.size() >= 2) reply = Reply(std::vector<std::uint8_t>(reply.size() - 2, static_cast<std::uint8_t>(f.Value)));
        break;
    }
  }
  answer.push_back(echo);
  if (sendReply) answer.insert(answer.end(), reply.begin(), reply.end());
}

void TRegisterModel::SetSerial(std::uint32_t number) {
  // Eight decimal digits are stored two per byte, high digit in the high nibble, most significant
  // byte first: 12345678 gives 12 34 56 78. Digits beyond eight are dropped.
  for (int i = 3; i >= 0; --i) {
    const std::uint8_t low = number % 10;
    number /= 10;
    const std::uint8_t high = number % 10;
    number /= 10;
    Ram[static_cast<std::uint16_t>(layout_.Serial + i)] = static_cast<std::uint8_t>(high << 4 | low);
  }
}

void TRegisterModel::SetShift(std::uint16_t number) {
  // Both this counter and the receipt number are big-endian 16-bit values.
  Ram[layout_.Shift] = static_cast<std::uint8_t>(number >> 8);
  Ram[static_cast<std::uint16_t>(layout_.Shift + 1)] = static_cast<std::uint8_t>(number & 0xFF);
}

void TRegisterModel::SetReceiptNumber(std::uint16_t number) {
  Ram[layout_.CheckNo] = static_cast<std::uint8_t>(number >> 8);
  Ram[static_cast<std::uint16_t>(layout_.CheckNo + 1)] = static_cast<std::uint8_t>(number & 0xFF);
}

void TRegisterModel::SetMode(std::uint8_t mode) { Ram[layout_.Mode] = mode; }

void TRegisterModel::SetCashCents(std::uint64_t cents) {
  // One decimal digit per byte, most significant first: 12345 cents leaves bytes 15..19 as 1 2 3 4
  // 5 and the rest 0.
  for (int i = 19; i >= 0; --i) {
    Ram[static_cast<std::uint16_t>(layout_.Cash + i)] = static_cast<std::uint8_t>(cents % 10);
    cents /= 10;
  }
}

void TRegisterModel::SetSetting(int offset, std::uint8_t value) {
  Ram[static_cast<std::uint16_t>(layout_.Settings + offset)] = value;
}

void TRegisterModel::SetLimit(std::uint64_t value) {
  const int bytes = profile_.FiveByteLimit ? 5 : 4;
  // Big-endian; any bytes above the profile's width are dropped.
  for (int i = bytes - 1; i >= 0; --i) {
    Ram[static_cast<std::uint16_t>(layout_.Limit + i)] = static_cast<std::uint8_t>(value & 0xFF);
    value >>= 8;
  }
}

void TRegisterModel::WriteSlot(int slot, const TJournalEntry& e) {
  std::uint8_t b[11] = {};
  // Byte 0 holds the kind in its low four bits and 0x40 for credit.
  b[0] = static_cast<std::uint8_t>((e.Kind & 0x0F) | (e.Credit ? 0x40 : 0));
  // Byte 1 holds cashier 1..16, stored as 0..15, in the high nibble and the section in the low
  // nibble.
  b[1] = static_cast<std::uint8_t>(((e.Cashier - 1) & 0x0F) << 4 | (e.Section & 0x0F));
  // The discount is stored as sign and magnitude: -5 gives 0x85, 5 gives 0x05.
  b[2] = static_cast<std::uint8_t>(e.Disc < 0 ? 0x80 | ((-e.Disc) & 0x7F) : e.Disc & 0x7F);
  b[3] = static_cast<std::uint8_t>(e.Cents >> 24);
  b[4] = static_cast<std::uint8_t>(e.Cents >> 16);
  b[5] = static_cast<std::uint8_t>(e.Cents >> 8);
  b[6] = static_cast<std::uint8_t>(e.Cents);
  b[7] = e.Hour;
  b[8] = e.Minute;
  // Byte 9 stays 0, and the check covers bytes 0..9 just as in frames.
  b[10] = Check(b, 10);
  // Slots are numbered from 1 and lie 11 bytes apart, so slot 3 starts at 0x2516.
  const std::uint16_t at = static_cast<std::uint16_t>(0x2500 + (slot - 1) * 11);
  for (int i = 0; i < 11; ++i) Eeprom[static_cast<std::uint16_t>(at + i)] = b[i];
}
