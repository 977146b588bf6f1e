/*
 * Converts add-in values to a 32-bit integer or to UTF-16 text, and checks indexes into a
 * parameter list. The converters return false when a kind or its content does not fit, and leave
 * `out` untouched in that case. Get and Set throw EParamError for any index outside 0..Count()-1.
 */
#include "AddInValue.h"

#include <cmath>
#include <cstdio>
#include <string>

bool ValueToInt(const TValue& v, std::int32_t& out) {
  switch (v.kind) {
    case TValue::Kind::Int:
      out = v.i;
      return true;
    case TValue::Kind::Bool:
      out = v.b ? 1 : 0;
      return true;
    case TValue::Kind::Double: {
      if (!std::isfinite(v.d)) return false;
      // nearbyint uses the current rounding mode, which by default rounds halves to even, so 2.5
      // becomes 2; the range check is made on the rounded value.
      const double r = std::nearbyint(v.d);
      if (r < -2147483648.0 || r > 2147483647.0) return false;
      out = static_cast<std::int32_t>(r);
      return true;
    }
    case TValue::Kind::Text: {
      std::size_t b = 0, e = v.text.size();
      while (b < e && v.text[b] == u' ') ++b;
      while (e > b && v.text[e - 1] == u' ') --e;
      std::size_t i = b;
      bool negative = false;
      if (i < e && (v.text[i] == u'-' || v.text[i] == u'+')) negative = v.text[i++] == u'-';
      // Empty text, all spaces or a lone sign are refused. Only ASCII spaces are trimmed, so a
      // space between the sign and the digits fails in the digit loop.
      if (i == e) return false;
      std::int64_t value = 0;
      for (; i < e; ++i) {
        if (v.text[i] < u'0' || v.text[i] > u'9') return false;
        value = value * 10 + (v.text[i] - u'0');
        // Stopping past 2147483648 keeps the int64 from overflowing and still lets "-2147483648"
        // through; the check after negation then refuses "+2147483648".
        if (value > 2147483648LL) return false;
      }
      if (negative) value = -value;
      if (value > 2147483647LL) return false;
      out = static_cast<std::int32_t>(value);
      return true;
    }
    default:
      return false;
  }
}

bool ValueToText(const TValue& v, std::u16string& out) {
  std::string ascii;
  switch (v.kind) {
    case TValue::Kind::Text:
      out = v.text;
      return true;
    case TValue::Kind::Int:
      ascii = std::to_string(v.i);
      break;
    case TValue::Kind::Double: {
      if (!std::isfinite(v.d)) return false;
      char buf[64];
      // %.15g keeps at most 15 significant digits, so 0.1 prints as "0.1" and 1e20 as "1e+20".
      std::snprintf(buf, sizeof buf, "%.15g", v.d);
      ascii = buf;
      break;
    }
    // Bool has no text form here, although ValueToInt accepts it.
    default:
      return false;
  }
  // The output of to_string and snprintf is ASCII, so widening each char gives the UTF-16 text.
  out.assign(ascii.begin(), ascii.end());
  return true;
}

TValue TValueParams::Get(int index) const {
  if (index < 0 || index >= Count()) throw EParamError("parameter " + std::to_string(index) + " is missing");
  return values_[static_cast<std::size_t>(index)];
}

void TValueParams::Set(int index, const TValue& value) {
  if (index < 0 || index >= Count()) throw EParamError("parameter " + std::to_string(index) + " is missing");
  values_[static_cast<std::size_t>(index)] = value;
}
