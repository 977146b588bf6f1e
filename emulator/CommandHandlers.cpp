// What the emulated register does with each command it accepts: memory reads, status, work
// sanction, lock, online mode and clock. The receipt dialogue adds its own handlers.
#include "RegisterModel.h"

#include "PrintOutHandlers.h"
#include "ReceiptDialogue.h"
#include "ReceiptPrinter.h"
#include "platform/Clock.h"

namespace {

using TPayload = std::vector<std::uint8_t>;

// Memory read: address low, address high, count.
TCommandOutcome ReadMemory(const TRegisterModel::TMemory& memory, const TPayload& p) {
  if (p.size() != 3) return {false, {}};
  const std::uint16_t address = static_cast<std::uint16_t>(p[0] | p[1] << 8);
  std::vector<std::uint8_t> data(p[2]);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = memory[static_cast<std::uint16_t>(address + i)];
  return {true, TRegisterModel::Reply(data)};
}

// EEPROM write: address low, address high, count, then `count` bytes. Accepted only whole.
TCommandOutcome WriteMemory(TRegisterModel::TMemory& memory, const TPayload& p) {
  if (p.size() < 4 || p[2] == 0 || p.size() != 3u + p[2]) return {false, {}};
  const std::uint16_t address = static_cast<std::uint16_t>(p[0] | p[1] << 8);
  for (std::size_t i = 0; i < p[2]; ++i) memory[static_cast<std::uint16_t>(address + i)] = p[3 + i];
  return {};
}

}  // namespace

void TRegisterModel::InstallHandlers() {
  InstallPrintOutHandlers(*this);
  SetHandler(0x06, [](TRegisterModel& r, const TPayload& p) { return ReadMemory(r.Ram, p); });
  SetHandler(0x14, [](TRegisterModel& r, const TPayload& p) { return ReadMemory(r.Rom, p); });
  SetHandler(0x16, [](TRegisterModel& r, const TPayload& p) { return ReadMemory(r.Eeprom, p); });
  SetHandler(0x17, [](TRegisterModel& r, const TPayload& p) {
    TCommandOutcome outcome = WriteMemory(r.Eeprom, p);
    if (outcome.Accept && r.EepromWritten) r.EepromWritten();
    return outcome;
  });
  SetHandler(0x0A, [](TRegisterModel& r, const TPayload& p) {
    if (p.size() != 1) return TCommandOutcome{false, {}};
    r.Locked = p[0] == 1;
    return TCommandOutcome{};
  });
  SetHandler(0x0E, [](TRegisterModel& r, const TPayload& p) {
    if (!p.empty()) return TCommandOutcome{false, {}};
    return TCommandOutcome{true, Reply(r.StatusData)};
  });
  SetHandler(0x0F, [](TRegisterModel& r, const TPayload& p) {
    if (!p.empty()) return TCommandOutcome{false, {}};
    ++r.Sanctions;
    return TCommandOutcome{};
  });
  SetHandler(0x12, [](TRegisterModel& r, const TPayload& p) {
    if (p.size() != 1) return TCommandOutcome{false, {}};
    r.LinkMode = p[0];
    return TCommandOutcome{};
  });
  // Clock registers from p[0], p[1] of them: second, minute, hour, weekday, day, month, year.
  SetHandler(0x15, [](TRegisterModel& r, const TPayload& p) {
    if (p.size() != 2 || p[0] + p[1] > 7) return TCommandOutcome{false, {}};
    std::vector<std::uint8_t> clock = r.ClockBytes;
    if (clock.size() != 7) {
      const TDateTime t = r.clock_.Now();
      const int weekday = static_cast<int>((DaysFromCivil(t.Year, t.Month, t.Day) + 4) % 7);  // 1970-01-01 was a Thursday
      clock = {Bcd(t.Second), Bcd(t.Minute), Bcd(t.Hour), Bcd(weekday), Bcd(t.Day), Bcd(t.Month), Bcd(t.Year % 100)};
    }
    return TCommandOutcome{true, Reply({clock.begin() + p[0], clock.begin() + p[0] + p[1]})};
  });
  // Last: the dialogue takes over the work sanction and the reads of the purchase buffer.
  InstallReceiptHandlers(*this);
}

void TRegisterModel::SetState(std::uint8_t state) {
  std::size_t length = 1;
  switch (state) {
    case 1: case 5: case 9: length = 19; break;
    case 2: length = 16; break;
    case 6: case 7: length = 10; break;
    default: break;
  }
  StatusData.assign(length, 0);
  StatusData[0] = state;
  if (state == 2)
    for (std::size_t i = 4; i < 16; ++i) StatusData[i] = '0';
}
