#include "DeviceParams.h"

#include "FiscalErrors.h"
#include "platform/CodePage.h"

namespace fiscal {

namespace {

// Step 9 of the check: the speeds a ЗТВ line takes.
bool IsLineSpeed(std::int32_t speed) {
  return speed == 9600 || speed == 19200 || speed == 38400 || speed == 57600 || speed == 115200;
}

// A password is a text made of digits; the number it spells must fit 32 bits.
bool IsDigitText(const TValue& v) {
  std::int32_t ignored = 0;
  return v.kind == TValue::Kind::Text && ValueToInt(v, ignored);
}

std::int32_t NumberOf(const TValue& v, const char* whatUtf8) {
  std::int32_t n = 0;
  if (!ValueToInt(v, n)) throw EParamError(A(whatUtf8));
  return n;
}

}  // namespace

bool IsNumber(const TValue& v) { return v.kind == TValue::Kind::Int || v.kind == TValue::Kind::Double; }

TValue ElementOrEmpty(const IParams& list, int index) { return index < list.Count() ? list.Get(index) : TValue(); }

void SetIfPresent(IParams& list, int index, const TValue& value) {
  if (index < list.Count()) list.Set(index, value);
}

TDeviceParams CheckDeviceParams(const IParams& list) {
  TDeviceParams p;
  // Each test reads its element afresh; the first that fails decides the code.
  if (list.Count() < element::Required)
    p.Code = code::TooFewParams;
  else if (!IsNumber(list.Get(element::Port)))
    p.Code = code::PortParam;
  else if (!IsNumber(list.Get(element::Speed)))
    p.Code = code::SpeedParam;
  else if (!IsNumber(list.Get(element::Model)))
    p.Code = code::ModelParam;
  else if (!IsDigitText(list.Get(element::UserPassword)))
    p.Code = code::UserPasswordParam;
  else if (!IsDigitText(list.Get(element::AdminPassword)))
    p.Code = code::AdminPasswordParam;
  else if (!IsNumber(list.Get(element::Timeout)))
    p.Code = code::TimeoutParam;

  // The speed is checked in any case and its code wins; a value that is no number at all is no
  // accepted speed either (a short list has none).
  const TValue speed = ElementOrEmpty(list, element::Speed);
  if (!ValueToInt(speed, p.Speed) || !IsLineSpeed(p.Speed)) p.Code = code::SpeedParam;

  // A list that failed is not used further, so its port and model need not be numbers.
  if (p.Code == 0) {
    p.Model = NumberOf(list.Get(element::Model), "Параметр \"Модель\" не целое число");
    p.Port = NumberOf(list.Get(element::Port), "Параметр \"Порт\" не целое число");
    p.UserPassword = cp::Utf16ToWin1251(list.Get(element::UserPassword).text);
    p.AdminPassword = cp::Utf16ToWin1251(list.Get(element::AdminPassword).text);
  }
  return p;
}

}  // namespace fiscal
