/*
 * Supplies the machine clock on POSIX: a monotonic tick, a sleep and the local date and time.
 * SystemClock returns one function-local static, created on first use.
 */
#include "Clock.h"

#include <time.h>

namespace {

class TSystemClock : public IClock {
 public:
  std::uint64_t TickMs() override {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000 + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000;
  }
  void Sleep(std::uint32_t ms) override {
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    // An interrupted nanosleep writes the time still left back into ts, so the loop sleeps only
    // for the remainder rather than starting over.
    while (nanosleep(&ts, &ts) != 0) {
    }
  }
  TDateTime Now() override {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    return TDateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                     local.tm_min,         local.tm_sec,     static_cast<int>(ts.tv_nsec / 1000000)};
  }
};

}  // namespace

IClock& SystemClock() {
  static TSystemClock clock;
  return clock;
}
