#pragma once
// The one way a wait is measured: a limit in milliseconds from the moment the wait began, read on
// the clock it is given (the machine's, or the tests' virtual one), as an unsigned difference of
// ticks so that no start time is ever misread.
#include "platform/Clock.h"

#include <cstdint>

// Where a wait of T ms ends on a millisecond tick.
enum class TDeadlineEnd : std::uint8_t {
  // Once T ms have passed: a wait of "up to T ms" (lineaddr's waits, the port's, the file lock's).
  AtLimit,
  // Only once more than T ms have passed, that is at T + 1: the driver's waits on the register.
  PastLimit,
};

class TDeadline {
 public:
  // Starts the wait now.
  TDeadline(IClock& clock, std::uint32_t limitMs, TDeadlineEnd end);
  // True once the wait is over.
  bool Expired() const { return RemainingMs() == 0; }
  // How long a blocking call may still wait before the wait is over; 0 exactly when it is over.
  std::uint32_t RemainingMs() const;

 private:
  IClock& clock_;
  std::uint64_t start_;
  std::uint32_t limitMs_;
  TDeadlineEnd end_;
};
