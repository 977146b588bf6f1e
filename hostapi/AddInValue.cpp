/*
 * Converts host values to 32-bit integers, UTF-16 texts and doubles. Each conversion switches on
 * the value's kind, then either writes the result and answers true or answers false, leaving `out`
 * as it was. Texts are read only in plain decimal form with blanks and an optional sign. The
 * in-memory parameter array checks every index before reading or writing.
 */
#include "AddInValue.h"

#include <cmath>
#include <cstdio>
#include <charconv>
#include <string>

bool ValueToInt(const TValue& v, std::int32_t& out) {
  switch (v.kind) {
    case TValue::Kind::Empty:  // an omitted parameter, as COM converts it
      out = 0;
      return true;
    case TValue::Kind::Int:
      out = v.i;
      return true;
    case TValue::Kind::Bool:
      out = v.b ? 1 : 0;
      return true;
    case TValue::Kind::Double: {
      if (!std::isfinite(v.d)) return false;
      // Under the default rounding mode this rounds half to even: 2.5 gives 2 and 3.5 gives 4. The
      // range check comes after rounding, so 2147483647.4 is kept.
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
      // At most one sign is taken; only '-' makes the number negative.
      if (i < e && (v.text[i] == u'-' || v.text[i] == u'+')) negative = v.text[i++] == u'-';
      // "", "   ", "-" and "+" hold no digits and are refused.
      if (i == e) return false;
      std::int64_t value = 0;
      for (; i < e; ++i) {
        if (v.text[i] < u'0' || v.text[i] > u'9') return false;
        value = value * 10 + (v.text[i] - u'0');
        // Stopping at 2147483648 keeps the 64-bit sum from overflowing and still admits
        // "-2147483648": it is 2147483648 here, then -2147483648, and passes the check below.
        if (value > 2147483648LL) return false;
      }
      if (negative) value = -value;
      // A positive 2147483648 gets through the loop and is refused here.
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
    case TValue::Kind::Empty:
      out.clear();
      return true;
    case TValue::Kind::Text:
      out = v.text;
      return true;
    case TValue::Kind::Int:
      // Booleans, objects and Other values reach the default case and are refused as texts.
      ascii = std::to_string(v.i);
      break;
    case TValue::Kind::Double: {
      if (!std::isfinite(v.d)) return false;
      char buf[64];
      // Fifteen significant digits: 0.1 gives "0.1" and 1e20 gives "1e+20".
      std::snprintf(buf, sizeof buf, "%.15g", v.d);
      ascii = buf;
      break;
    }
    default:
      return false;
  }
  // The digits, signs, points and exponent letters are ASCII, so each char widens to one UTF-16
  // unit.
  out.assign(ascii.begin(), ascii.end());
  return true;
}

bool ValueToDouble(const TValue& v, double& out) {
  switch (v.kind) {
    case TValue::Kind::Empty: out = 0; return true;
    case TValue::Kind::Int: out = v.i; return true;
    case TValue::Kind::Double: out = v.d; return true;
    case TValue::Kind::Bool: out = v.b ? 1 : 0; return true;
    case TValue::Kind::Text: {
      std::string ascii;
      for (char16_t c : v.text) {
        // The comma becomes a point before the ASCII check: "100,50" is read as 100.50, that is
        // 100.5.
        if (c == u',') c = u'.';
        // Any unit beyond ASCII, Cyrillic letters included, refuses the whole text.
        if (c > 0x7F) return false;
        ascii += static_cast<char>(c);
      }
      while (!ascii.empty() && ascii.back() == ' ') ascii.pop_back();
      std::size_t start = ascii.find_first_not_of(' ');
      if (start == std::string::npos) return false;
      ascii = ascii.substr(start);
      // Digits, one point and a sign only: no hexadecimal, exponents or words like "inf".
      if (ascii.find_first_not_of("+-0123456789.") != std::string::npos) return false;
      // from_chars reads the point whatever the process locale says.
      const char* first = ascii.c_str() + (ascii[0] == '+' ? 1 : 0);
      const char* last = ascii.c_str() + ascii.size();
      double value = 0;
      const auto result = std::from_chars(first, last, value);
      // Texts that pass the character check but are not one number, such as "1.2.3", stop early
      // and fail the end-pointer test. A value out of double range fails through `ec`.
      if (result.ec != std::errc() || result.ptr != last) return false;
      out = value;
      return true;
    }
    default:
      return false;
  }
}

TValue TValueParams::Get(int index) const {
  // A negative index or one at or past Count throws, and the message names the index.
  if (index < 0 || index >= Count()) throw EParamError("parameter " + std::to_string(index) + " is missing");
  return values_[static_cast<std::size_t>(index)];
}

void TValueParams::Set(int index, const TValue& value) {
  if (index < 0 || index >= Count()) throw EParamError("parameter " + std::to_string(index) + " is missing");
  // Set only overwrites existing elements; the array never grows.
  values_[static_cast<std::size_t>(index)] = value;
}
