// Any value a host may pass where a number or a text is taken: the conversions never fail in any
// other way than by refusing, and they agree with each other as COM's conversions do. An empty
// value is 0 and an empty text; an integer is itself as a number and as a text; a number's text
// converts back to the number; a text taken as an integer is its number rounded half to even.
// Input: one byte for the kind, then the value (four bytes of an integer, eight of a double, one
// of a Boolean, or UTF-16 text).
#include "hostapi/AddInValue.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t kind = data[0] % 6;
  ++data;
  --size;
  TValue v;
  switch (kind) {
    case 0: break;
    case 1: {
      std::int32_t i = 0;
      std::memcpy(&i, data, size < sizeof i ? size : sizeof i);
      v = TValue::Int(i);
      break;
    }
    case 2: {
      double d = 0;
      std::memcpy(&d, data, size < sizeof d ? size : sizeof d);
      v = TValue::Double(d);
      break;
    }
    case 3: v = TValue::Bool(size > 0 && (data[0] & 1)); break;
    case 4: {
      std::u16string text;
      for (std::size_t i = 0; i + 1 < size; i += 2) text += static_cast<char16_t>(data[i] | data[i + 1] << 8);
      v = TValue::Text(text);
      break;
    }
    default:
      // Digits, signs, separators, blanks and exponents: texts that look like numbers.
      std::u16string text;
      for (std::size_t i = 0; i < size; ++i) text += u"0123456789+-.,e E"[data[i] % 17];
      v = TValue::Text(text);
      break;
  }

  std::int32_t i = 0;
  double d = 0;
  std::u16string t;
  const bool isInt = ValueToInt(v, i);
  const bool isDouble = ValueToDouble(v, d);
  const bool isText = ValueToText(v, t);

  if (v.kind == TValue::Kind::Empty) Require(isInt && i == 0 && isDouble && d == 0 && isText && t.empty());
  if (v.kind == TValue::Kind::Int) {
    Require(isInt && i == v.i && isDouble && d == v.i && isText);
    std::int32_t back = 0;
    Require(ValueToInt(TValue::Text(t), back) && back == v.i);
  }
  if (v.kind == TValue::Kind::Bool) Require(isInt && i == (v.b ? 1 : 0) && isDouble && d == i);
  if (v.kind == TValue::Kind::Double) {
    Require(isDouble && (d == v.d || (std::isnan(d) && std::isnan(v.d))));
    if (isInt) Require(std::fabs(v.d - i) <= 0.5);
    Require(isText == std::isfinite(v.d));
    if (isText) {
      // Fifteen significant digits, as COM writes a double, and read back as COM reads them.
      // The text of the largest doubles may round beyond them, that of the smallest below them.
      double back = 0;
      Require(ValueToDouble(TValue::Text(t), back));
      const double magnitude = std::fabs(v.d);
      Require(back == v.d || std::fabs(back - v.d) <= 1e-14 * magnitude ||
              (magnitude > 1e308 && std::isinf(back) && std::signbit(back) == std::signbit(v.d)) ||
              (magnitude < 1e-307 && std::fabs(back) < 1e-307));
    }
  }
  if (v.kind == TValue::Kind::Text) {
    Require(isText && t == v.text);
    if (isInt) Require(isDouble && std::nearbyint(d) == i);
  }
  return 0;
}
