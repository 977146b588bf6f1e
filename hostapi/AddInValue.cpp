#include "AddInValue.h"

#include <cmath>
#include <cstdio>
#include <charconv>
#include <string>

namespace {

// A decimal number as COM reads one from a text: blanks around it, a sign, digits with '.' or ','
// as the decimal separator, an exponent. No hexadecimal, no words like "inf". A number beyond
// the range of a double is an infinity (which the callers refuse), one below it 0.
bool NumberFromText(const std::u16string& text, double& out) {
  std::string ascii;
  for (char16_t c : text) {
    if (c == u',') c = u'.';
    if (c > 0x7F) return false;
    ascii += static_cast<char>(c);
  }
  while (!ascii.empty() && ascii.back() == ' ') ascii.pop_back();
  const std::size_t start = ascii.find_first_not_of(' ');
  if (start == std::string::npos) return false;
  ascii = ascii.substr(start);
  if (ascii.find_first_not_of("+-0123456789.eE") != std::string::npos) return false;
  // from_chars reads the point whatever the process locale says; it takes no '+'.
  const bool negative = ascii[0] == '-';
  const char* first = ascii.c_str() + (ascii[0] == '+' ? 1 : 0);
  if (*first == '+' || (ascii[0] == '+' && *first == '-')) return false;
  const char* last = ascii.c_str() + ascii.size();
  double value = 0;
  const auto result = std::from_chars(first, last, value);
  if (result.ptr != last) return false;
  if (result.ec == std::errc::result_out_of_range) {
    // Beyond a double either way: which way is the place of its first significant digit.
    const std::size_t e = ascii.find_first_of("eE");
    const std::string mantissa = ascii.substr(0, e);
    long exponent = 0;
    if (e != std::string::npos) {
      const auto r = std::from_chars(ascii.c_str() + e + 1 + (ascii[e + 1] == '+' ? 1 : 0), last, exponent);
      if (r.ec == std::errc::result_out_of_range) exponent = ascii[e + 1] == '-' ? -100000 : 100000;
    }
    const std::size_t point = mantissa.find('.');
    const std::size_t digit = mantissa.find_first_of("123456789");
    const long place = point == std::string::npos || digit < point
                           ? static_cast<long>((point == std::string::npos ? mantissa.size() : point) - digit)
                           : -static_cast<long>(digit - point - 1);
    const double magnitude = place + exponent > 0 ? HUGE_VAL : 0.0;
    out = negative ? -magnitude : magnitude;
    return true;
  }
  if (result.ec != std::errc()) return false;
  out = value;
  return true;
}

}  // namespace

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
      const double r = std::nearbyint(v.d);
      if (r < -2147483648.0 || r > 2147483647.0) return false;
      out = static_cast<std::int32_t>(r);
      return true;
    }
    case TValue::Kind::Text: {
      // As COM reads a text into an integer: the number it holds, rounded half to even.
      double d = 0;
      return ValueToDouble(v, d) && ValueToInt(TValue::Double(d), out);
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
      ascii = std::to_string(v.i);
      break;
    case TValue::Kind::Double: {
      if (!std::isfinite(v.d)) return false;
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.15g", v.d);
      ascii = buf;
      break;
    }
    default:
      return false;
  }
  out.assign(ascii.begin(), ascii.end());
  return true;
}

bool ValueToDouble(const TValue& v, double& out) {
  switch (v.kind) {
    case TValue::Kind::Empty: out = 0; return true;
    case TValue::Kind::Int: out = v.i; return true;
    case TValue::Kind::Double: out = v.d; return true;
    case TValue::Kind::Bool: out = v.b ? 1 : 0; return true;
    case TValue::Kind::Text: return NumberFromText(v.text, out);
    default:
      return false;
  }
}

TValue TValueParams::Get(int index) const {
  if (index < 0 || index >= Count()) throw EParamError("parameter " + std::to_string(index) + " is missing");
  return values_[static_cast<std::size_t>(index)];
}

void TValueParams::Set(int index, const TValue& value) {
  if (index < 0 || index >= Count()) throw EParamError("parameter " + std::to_string(index) + " is missing");
  values_[static_cast<std::size_t>(index)] = value;
}
