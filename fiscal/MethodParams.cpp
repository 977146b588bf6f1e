/*
 * Reads a method's parameters by index, each function fixing what an empty or unconvertible value
 * becomes: 0, NaN, false, an empty text or an exception.
 */
#include "MethodParams.h"

#include "platform/CodePage.h"

#include <limits>

namespace fiscal {

namespace {

std::u16string Lower(std::u16string text) {
  for (char16_t& c : text)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return text;
}

}  // namespace

double NumberParam(const IParams& params, int index) {
  const TValue v = params.Get(index);
  if (v.kind == TValue::Kind::Empty) return 0;
  double x = 0;
  return ValueToDouble(v, x) ? x : std::numeric_limits<double>::quiet_NaN();
}

std::int32_t IntegerParam(const IParams& params, int index) {
  std::int32_t n = 0;
  return ValueToInt(params.Get(index), n) ? n : 0;
}

bool FlagParam(const IParams& params, int index) {
  const TValue v = params.Get(index);
  if (v.kind == TValue::Kind::Empty) return false;
  if (v.kind == TValue::Kind::Text) {
    const std::u16string t = Lower(v.text);
    if (t == u"true") return true;
    if (t == u"false") return false;
  }
  double x = 0;
  // x != x holds only for NaN, which is refused; text other than true or false is tried as a
  // number.
  if (!ValueToDouble(v, x) || x != x) throw EParamError(A("Параметр ") + std::to_string(index) + A(" не булево значение"));
  return x != 0;
}

std::string TextParam(const IParams& params, int index) {
  const TValue v = params.Get(index);
  // An empty value returns before conversion, so it never throws.
  if (v.kind == TValue::Kind::Empty) return {};
  std::u16string text;
  if (!ValueToText(v, text)) throw EParamError(A("Параметр ") + std::to_string(index) + A(" не строка"));
  return cp::Utf16ToWin1251(text);
}

}  // namespace fiscal
