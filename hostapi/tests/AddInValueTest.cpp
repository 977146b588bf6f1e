// The conversions of the host's values, as COM's VariantChangeType makes them.
#include "hostapi/AddInValue.h"
#include "hostapi/tests/ValuePrinter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Each case gives a value and what ValueToInt and ValueToDouble must answer. The expected number
// of a refused conversion is not compared.
TEST(AddInValue, NumbersFromEveryKind) {
  struct Case {
    TValue value;
    bool intOk;
    std::int32_t i;
    bool doubleOk;
    double d;
  } cases[] = {
      {TValue(), true, 0, true, 0},  // an omitted parameter
      {TValue::Int(-7), true, -7, true, -7},
      {TValue::Double(2.5), true, 2, true, 2.5},  // half to even
      {TValue::Double(3.5), true, 4, true, 3.5},
      {TValue::Double(1e12), false, 0, true, 1e12},
      {TValue::Double(std::nan("")), false, 0, true, std::nan("")},
      {TValue::Bool(true), true, 1, true, 1},
      {TValue::Text(u" 42 "), true, 42, true, 42},
      {TValue::Text(u"100,50"), false, 0, true, 100.5},
      {TValue::Text(u""), false, 0, false, 0},
      {TValue::Text(u"1e3"), false, 0, false, 0},
      {TValue::Text(u"2147483648"), false, 0, true, 2147483648.0},
      {TValue::Other(), false, 0, false, 0},
  };
  for (const Case& c : cases) {
    // The outputs start at 99, so a conversion that answers true without writing its result shows
    // up.
    std::int32_t i = 99;
    double d = 99;
    EXPECT_EQ(ValueToInt(c.value, i), c.intOk) << ::testing::PrintToString(c.value);
    if (c.intOk) {
      EXPECT_EQ(i, c.i) << ::testing::PrintToString(c.value);
    }
    EXPECT_EQ(ValueToDouble(c.value, d), c.doubleOk) << ::testing::PrintToString(c.value);
    // NaN never equals itself, so for it only the answer true is checked.
    if (c.doubleOk && !std::isnan(c.d)) {
      EXPECT_EQ(d, c.d) << ::testing::PrintToString(c.value);
    }
  }
}

// Each case gives a value, whether ValueToText accepts it, and the text it must produce.
TEST(AddInValue, TextsFromEveryKind) {
  struct Case {
    TValue value;
    bool ok;
    std::u16string text;
  } cases[] = {
      {TValue(), true, u""},
      {TValue::Text(u"Чек"), true, u"Чек"},
      {TValue::Int(-12), true, u"-12"},
      {TValue::Double(0.1), true, u"0.1"},
      {TValue::Double(std::numeric_limits<double>::infinity()), false, u""},
      {TValue::Other(), false, u""},
  };
  for (const Case& c : cases) {
    // The text starts as "unchanged" and is compared only when the conversion succeeds.
    std::u16string text = u"unchanged";
    EXPECT_EQ(ValueToText(c.value, text), c.ok) << ::testing::PrintToString(c.value);
    if (c.ok) {
      EXPECT_EQ(text, c.text) << ::testing::PrintToString(c.value);
    }
  }
}

}  // namespace
