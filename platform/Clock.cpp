/*
 * Converts between calendar dates and counts of days or milliseconds since 1970-01-01;
 * DaysFromCivil and DateTimeFromMs are inverses. TVirtualClock turns its start date into
 * milliseconds once, and Now adds the tick and converts back on each call.
 */
#include "Clock.h"

std::int64_t DaysFromCivil(int y, int m, int d) {
  // Counts years from March so the leap day falls last. For 1970-01-01, y is 1969, era 4, yoe 369,
  // doy 306, doe 135080, giving 584388 + 135080 - 719468 = 0.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

TDateTime DateTimeFromMs(std::int64_t ms) {
  // Floors toward minus infinity, so -1 ms gives day -1 with 86399999 ms left over, which is
  // 23:59:59.999.
  std::int64_t days = ms >= 0 ? ms / 86400000 : -((-ms + 86399999) / 86400000);
  std::int64_t rest = ms - days * 86400000;
  TDateTime t;
  t.Millisecond = static_cast<int>(rest % 1000);
  rest /= 1000;
  t.Second = static_cast<int>(rest % 60);
  t.Minute = static_cast<int>(rest / 60 % 60);
  t.Hour = static_cast<int>(rest / 3600);
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(days - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  t.Day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  t.Month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  t.Year = static_cast<int>(yoe + era * 400 + (t.Month <= 2));
  return t;
}

TVirtualClock::TVirtualClock(const TDateTime& s)
    : startMs_(DaysFromCivil(s.Year, s.Month, s.Day) * 86400000 +
               ((s.Hour * 60 + s.Minute) * 60 + s.Second) * 1000LL + s.Millisecond) {}

TDateTime TVirtualClock::Now() { return DateTimeFromMs(startMs_ + static_cast<std::int64_t>(tick_)); }
