/*
 * Checks the free conversions between a table's texts and numbers or dates: decimal parsing with a
 * chosen separator, fixed and general number formatting, day numbers in which {1, 1, 1} is day 1,
 * calendar checks, date formatting and the parsing of stored dates. Most tests drive a table of
 * cases through one function and compare the value it wrote only where it reports success.
 */
#include <gtest/gtest.h>

#include "dbf/Values.h"

namespace {

TEST(Values, DecimalTexts) {
  struct Case {
    const char* text;
    char separator;
    bool ok;
    // The separator cases show a point is accepted under either separator, while a comma parses
    // only when ',' is the separator.
    double value;
  } cases[] = {
      {"12.50", '.', true, 12.5},   {" +7 ", '.', true, 7},     {"-.5", '.', true, -0.5},
      {"5.", '.', true, 5},         {"1,5", ',', true, 1.5},    {"1.5", ',', true, 1.5},
      {"1,5", '.', false, 0},       {"1.5,0", ',', false, 0},   {"2E-3", '.', true, 0.002},
      {"1e", '.', false, 0},        {"1e999", '.', false, 0},   {"nan", '.', false, 0},
      {"0x10", '.', false, 0},      {"", '.', false, 0},        {"-", '.', false, 0},
      {"1 2", '.', false, 0},       {"**", '.', false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    double v = 0;
    EXPECT_EQ(dbf::ParseDecimal(c.text, c.separator, v), c.ok);
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value);
    }
  }
}

TEST(Values, NumberTexts) {
  EXPECT_EQ(dbf::FormatFixed(3.14159, 2), "3.14");
  // -0.001 rounds to zero yet keeps its sign, while -0.0 itself prints without one.
  EXPECT_EQ(dbf::FormatFixed(-0.001, 2), "-0.00");
  EXPECT_EQ(dbf::FormatFixed(-0.0, 1), "0.0");
  EXPECT_EQ(dbf::FormatFixed(2.5, 0), "2");
  // 1e300 gives 301 integer digits, then the point and 255 decimals.
  EXPECT_EQ(dbf::FormatFixed(1e300, 255).size(), 301u + 1 + 255);
  EXPECT_EQ(dbf::FormatFixed(1.0 / 0.0, 2), "");
  EXPECT_EQ(dbf::FormatGeneral(12.5, ','), "12,5");
  EXPECT_EQ(dbf::FormatGeneral(1e20, '.'), "1E20");
  EXPECT_EQ(dbf::FormatGeneral(-2.5e-7, '.'), "-2.5E-7");
  // 0.1 + 0.2 is not exactly 0.3 in binary, yet the general form prints "0.3".
  EXPECT_EQ(dbf::FormatGeneral(0.1 + 0.2, '.'), "0.3");
}

TEST(Values, DayNumbersAndCalendar) {
  struct Case {
    dbf::TDateValue date;
    std::int32_t day;
  } cases[] = {
      {{1, 1, 1}, 1}, {{1, 12, 31}, 365}, {{4, 3, 1}, 31 + 29 + 365 * 3 + 1},
      {{1899, 12, 30}, 693594}, {{2024, 2, 29}, 738945}, {{9999, 12, 31}, 3652059},
  };
  // {4, 3, 1} is three years of 365 days, then January and February of leap year 4 (31 + 29), then
  // day 1.
  for (const Case& c : cases) {
    EXPECT_EQ(dbf::DayNumber(c.date), c.day);
    EXPECT_EQ(dbf::DateOfDayNumber(c.day), c.date);
  }
  // The round trip runs over every 97th day number up to 800000.
  for (std::int32_t d = 1; d < 800000; d += 97) ASSERT_EQ(dbf::DayNumber(dbf::DateOfDayNumber(d)), d);
  EXPECT_FALSE(dbf::IsValidDate({1900, 2, 29}));
  EXPECT_TRUE(dbf::IsValidDate({2000, 2, 29}));
  EXPECT_EQ(dbf::DateOfDayNumber(0), dbf::TDateValue{});
  // d and m print without leading zeros and yy as two digits; '/' in the format becomes the given
  // separator, while '.' in the second format stays literal.
  EXPECT_EQ(dbf::FormatDate({2024, 3, 5}, "d/m/yy", '-'), "5-3-24");
  EXPECT_EQ(dbf::FormatDate({2024, 3, 5}, "yyyy.MM.dd", '/'), "2024.03.05");
}

TEST(Values, StoredDates) {
  struct Case {
    const char* text;
    bool ok;
    dbf::TDateValue date;
  } cases[] = {
      {"20240229", true, {2024, 2, 29}}, {"2024 2 9", true, {2024, 2, 9}}, {"2024011", true, {2024, 1, 1}},
      {"20230229", false, {}},           {"202401", false, {}},            {"2024-1-1", false, {}},
      {"", false, {}},
  };
  // Spaces and a seven-character text still parse when year, month and day come out valid; dashes,
  // too short a text or an impossible day fail.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    dbf::TDateValue d;
    EXPECT_EQ(dbf::ParseStoredDate(c.text, d), c.ok);
    if (c.ok) {
      EXPECT_EQ(d, c.date);
    }
  }
}

}  // namespace
