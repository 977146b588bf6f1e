#include "Clock.h"

#include <windows.h>

namespace {

class TSystemClock : public IClock {
 public:
  std::uint64_t TickMs() override { return GetTickCount64(); }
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
