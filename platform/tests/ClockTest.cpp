/*
 * Tests the virtual clock's calendar rollover and tick count, the civil day conversions, and the
 * system clock's sleep.
 */
#include "platform/Clock.h"

#include <gtest/gtest.h>

namespace {

TEST(Clock, VirtualClockCrossesMidnightAndMonthEnds) {
  TVirtualClock clock(TDateTime{2024, 2, 28, 23, 59, 59, 900});
  // 900 ms plus 100 ms crosses into the leap day: 2024-02-28 23:59:59.900 becomes 2024-02-29
  // 00:00:00.000.
  clock.Sleep(100);
  auto t = clock.Now();
  EXPECT_EQ(t.Year * 10000 + t.Month * 100 + t.Day, 20240229);
  EXPECT_EQ(t.Hour + t.Minute + t.Second + t.Millisecond, 0);
  clock.Advance(86400000);
  t = clock.Now();
  EXPECT_EQ(t.Month * 100 + t.Day, 301);
  // The tick counts from construction: 100 + 86400000.
  EXPECT_EQ(clock.TickMs(), 86400100u);
}

TEST(Clock, CivilDayNumbers) {
  EXPECT_EQ(DaysFromCivil(1970, 1, 1), 0);
  EXPECT_EQ(DaysFromCivil(2000, 3, 1), 11017);
  // 3723004 ms is 1 h 2 min 3 s 4 ms past midnight, hence 10203 and 4.
  const TDateTime t = DateTimeFromMs(DaysFromCivil(1999, 12, 31) * 86400000 + 3723004);
  EXPECT_EQ(t.Year, 1999);
  EXPECT_EQ(t.Hour * 10000 + t.Minute * 100 + t.Second, 10203);
  EXPECT_EQ(t.Millisecond, 4);
}

TEST(Clock, SystemClockSleepsAndNeverGoesBack) {
  IClock& clock = SystemClock();
  const auto t0 = clock.TickMs();
  clock.Sleep(20);
  // One millisecond of slack for tick rounding.
  EXPECT_GE(clock.TickMs() - t0, 19u);
  EXPECT_GE(clock.Now().Year, 2020);
}

}  // namespace
