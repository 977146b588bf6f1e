#pragma once
// The machine's clock with the engine's fixed pauses cut short, for load tests on the emulator:
// a receipt otherwise spends most of its two seconds in pauses a real register needs between its
// steps. Every time-out still runs on the machine's tick, so each answer of the register is
// waited for as long as ever.
#include "platform/Clock.h"

namespace svc {

class TShortPauseClock : public IClock {
 public:
  // Each pause lasts 1/`divisor` of what is asked (at least a yield).
  explicit TShortPauseClock(std::uint32_t divisor) : divisor_(divisor ? divisor : 1) {}
  std::uint64_t TickMs() override { return SystemClock().TickMs(); }
  void Sleep(std::uint32_t ms) override { SystemClock().Sleep(ms / divisor_); }
  TDateTime Now() override { return SystemClock().Now(); }

 private:
  std::uint32_t divisor_;
};

}  // namespace svc
