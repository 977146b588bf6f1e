#include "Clock.h"

#include <windows.h>

namespace {

class TSystemClock : public IClock {
 public:
  // The performance counter rather than GetTickCount64, whose 10-16 ms steps would cut a 50 ms
  // wait for the register's answer by a third.
  std::uint64_t TickMs() override {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<std::uint64_t>(now.QuadPart / frequency.QuadPart * 1000 +
                                      now.QuadPart % frequency.QuadPart * 1000 / frequency.QuadPart);
  }
  void Sleep(std::uint32_t ms) override { ::Sleep(ms); }
  TDateTime Now() override {
    SYSTEMTIME st{};
    GetLocalTime(&st);
    return TDateTime{st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds};
  }
};

}  // namespace

IClock& SystemClock() {
  static TSystemClock clock;
  return clock;
}
