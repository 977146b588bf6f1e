#pragma once
// Time as the library sees it: a monotonic millisecond tick for every wait on the register, a
// sleep, and the local date and time for the trace log. Tests use TVirtualClock, where sleeping
// advances time at once, so a five-second time-out costs nothing.
#include <cstdint>

struct TDateTime {
  int Year = 1970, Month = 1, Day = 1;
  int Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};

class IClock {
 public:
  virtual ~IClock() = default;
  // Milliseconds since an arbitrary start; never goes back.
  virtual std::uint64_t TickMs() = 0;
  // Blocks the calling thread for `ms` milliseconds (0 yields).
  virtual void Sleep(std::uint32_t ms) = 0;
  // The current local date and time.
  virtual TDateTime Now() = 0;
};

// The machine's clock (a process-wide object without state of its own).
IClock& SystemClock();

// A clock that only moves when told to (or when someone sleeps on it).
class TVirtualClock : public IClock {
 public:
  // Starts at the given local date and time with tick 0.
  explicit TVirtualClock(const TDateTime& start = TDateTime{2026, 1, 15, 10, 0, 0, 0});
  std::uint64_t TickMs() override { return tick_; }
  void Sleep(std::uint32_t ms) override { tick_ += ms; }
  TDateTime Now() override;
  void Advance(std::uint64_t ms) { tick_ += ms; }

 private:
  std::int64_t startMs_;  // local time of tick 0, in ms since 1970-01-01 00:00
  std::uint64_t tick_ = 0;
};

// Calendar helpers, exact for the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(int year, int month, int day);
TDateTime DateTimeFromMs(std::int64_t msSince1970);
