#pragma once
// Every kind of value a host can hand an add-in object, and what each host binding makes of it:
// COM's VARIANT (com/VariantConvert) and 1C's Native API tVariant (native/VariantConvert). The
// COM host simulator runs the rows under Wine, the Native API tests natively. Where a kind exists
// on both sides the two bindings give the same value, unless the row says why they differ by
// nature; a kind only one side has says why the other lacks it.
//
// Null is refused on both sides (Kind::Other): a Null is no number and no text, as COM's own
// VariantChangeType refuses to turn VT_NULL into either. Taken as empty it would read as 0 or "",
// and a Null price or quantity from a broken query would print as a sale for nothing; refused, the
// method fails with the object's error and the script hears it. Empty (1C's Undefined, an omitted
// argument) stays 0 or "", as VariantChangeType converts VT_EMPTY.
#include "hostapi/AddInValue.h"

#include <cstdint>
#include <vector>

namespace valuekinds {

constexpr int kNone = -1;

// VARTYPE numbers of COM (windows.h is not needed to read the table).
namespace vt {
constexpr int Empty = 0, Null = 1, I2 = 2, I4 = 3, R4 = 4, R8 = 5, Cy = 6, Date = 7, Bstr = 8, Dispatch = 9,
              Error = 10, Bool = 11, Variant = 12, Unknown = 13, Decimal = 14, I1 = 16, Ui1 = 17, Ui2 = 18,
              Ui4 = 19, I8 = 20, Ui8 = 21, Int = 22, Uint = 23, Array = 0x2000, Byref = 0x4000;
}  // namespace vt

// 1C's VTYPE_ numbers of the Native API.
namespace vtype {
constexpr int Empty = 0, Null = 1, I2 = 2, I4 = 3, R4 = 4, R8 = 5, Date = 6, Tm = 7, Pstr = 8, Interface = 9,
              Error = 10, Bool = 11, Variant = 12, I1 = 13, Ui1 = 14, Ui2 = 15, Ui4 = 16, I8 = 17, Ui8 = 18,
              Int = 19, Uint = 20, Hresult = 21, Pwstr = 22, Blob = 23, Clsid = 24, Vector = 0x1000,
              Array = 0x2000, Byref = 0x4000;
}  // namespace vtype

// What a row's variant holds; each binding's builder reads the field its kind uses: `i` for
// integers (and a text's length when `text` is null), `d` for floating kinds, dates, currency and
// decimals, `b` for Booleans (and for an object: whether there is one), `text` for texts.
struct TPayload {
  std::int64_t i = 0;
  double d = 0;
  bool b = false;
  const char16_t* text = nullptr;
};

struct TCase {
  const char* what;
  int com;     // COM's VARTYPE, kNone when COM has no such kind
  int native;  // 1C's VTYPE_, kNone when the Native API has no such kind
  TPayload payload;
  TValue comValue;     // what COM's binding makes of it (unused when com is kNone)
  TValue nativeValue;  // what the Native API binding makes of it (unused when native is kNone)
  const char* byNature;  // why the two differ or one side lacks the kind; null when they agree
};

inline TPayload Integer(std::int64_t i) { TPayload p; p.i = i; return p; }
inline TPayload Real(double d) { TPayload p; p.d = d; return p; }
inline TPayload Boolean(bool b) { TPayload p; p.b = b; return p; }
inline TPayload Wide(const char16_t* text, std::int64_t length = 0) {
  TPayload p;
  p.text = text;
  p.i = length;
  return p;
}

inline std::vector<TCase> Cases() {
  const TValue none, other = TValue::Other();
  return {
      {"Undefined (empty)", vt::Empty, vtype::Empty, {}, none, none, nullptr},
      {"Null", vt::Null, vtype::Null, {}, other, other, nullptr},
      {"int8 -5", vt::I1, vtype::I1, Integer(-5), TValue::Int(-5), TValue::Int(-5), nullptr},
      {"int16 -300", vt::I2, vtype::I2, Integer(-300), TValue::Int(-300), TValue::Int(-300), nullptr},
      {"int32 70000", vt::I4, vtype::I4, Integer(70000), TValue::Int(70000), TValue::Int(70000), nullptr},
      {"int32 minimum", vt::I4, vtype::I4, Integer(INT32_MIN), TValue::Int(INT32_MIN), TValue::Int(INT32_MIN), nullptr},
      {"machine int 11", vt::Int, vtype::Int, Integer(11), TValue::Int(11), TValue::Int(11), nullptr},
      {"uint8 200", vt::Ui1, vtype::Ui1, Integer(200), TValue::Int(200), TValue::Int(200), nullptr},
      {"uint16 60000", vt::Ui2, vtype::Ui2, Integer(60000), TValue::Int(60000), TValue::Int(60000), nullptr},
      {"uint32 12", vt::Ui4, vtype::Ui4, Integer(12), TValue::Int(12), TValue::Int(12), nullptr},
      {"uint32 4000000000, beyond int32", vt::Ui4, vtype::Ui4, Integer(4000000000LL), TValue::Double(4e9),
       TValue::Double(4e9), nullptr},
      {"machine uint 12", vt::Uint, vtype::Uint, Integer(12), TValue::Int(12), TValue::Int(12), nullptr},
      {"int64 -7", vt::I8, vtype::I8, Integer(-7), TValue::Int(-7), TValue::Int(-7), nullptr},
      {"int64 -2^40, beyond int32", vt::I8, vtype::I8, Integer(-(1LL << 40)), TValue::Double(-1099511627776.0),
       TValue::Double(-1099511627776.0), nullptr},
      {"uint64 7", vt::Ui8, vtype::Ui8, Integer(7), TValue::Int(7), TValue::Int(7), nullptr},
      {"uint64 2^40, beyond int32", vt::Ui8, vtype::Ui8, Integer(1LL << 40), TValue::Double(1099511627776.0),
       TValue::Double(1099511627776.0), nullptr},
      {"float 2.5", vt::R4, vtype::R4, Real(2.5), TValue::Double(2.5), TValue::Double(2.5), nullptr},
      {"double 3.75", vt::R8, vtype::R8, Real(3.75), TValue::Double(3.75), TValue::Double(3.75), nullptr},
      {"Boolean true", vt::Bool, vtype::Bool, Boolean(true), TValue::Bool(true), TValue::Bool(true), nullptr},
      {"Boolean false", vt::Bool, vtype::Bool, Boolean(false), TValue::Bool(false), TValue::Bool(false), nullptr},
      {"wide text", vt::Bstr, vtype::Pwstr, Wide(u"Хлеб"), TValue::Text(u"Хлеб"), TValue::Text(u"Хлеб"), nullptr},
      {"empty text", vt::Bstr, vtype::Pwstr, Wide(u""), TValue::Text(u""), TValue::Text(u""), nullptr},
      {"text without characters (null pointer)", vt::Bstr, vtype::Pwstr, Wide(nullptr, 0), TValue::Text(u""),
       TValue::Text(u""), nullptr},
      {"date", vt::Date, vtype::Date, Real(45000.5), other, other, nullptr},
      {"array", vt::Array | vt::Variant, vtype::Array | vtype::I4, {}, other, other, nullptr},
      {"unknown type number", 0x0777, 0x0777, Integer(3), other, other, nullptr},
      {"error code 9", vt::Error, vtype::Error, Integer(9), other, TValue::Int(9),
       "COM's VT_ERROR is a failure code (an omitted COM argument is DISP_E_PARAMNOTFOUND); 1C's Native API "
       "lists ERROR among the integer Numbers it sends"},
      {"the host's list object", vt::Dispatch, vtype::Interface, Boolean(true), TValue::Object(nullptr), other,
       "COM hands the device-parameter list over as an automation object; 1C's Native API passes no objects"},
      {"int32 5 by reference", vt::Byref | vt::I4, vtype::Byref | vtype::I4, Integer(5), TValue::Int(5), other,
       "a COM host may pass an argument by reference; 1C's Native API never does, and a reference it named "
       "would point into memory the component cannot check"},
      {"narrow text (UTF-8)", kNone, vtype::Pstr, Wide(u"Хлеб"), none, TValue::Text(u"Хлеб"),
       "COM texts are BSTR, UTF-16 only; 1C on Linux may send a narrow UTF-8 text"},
      {"wide text naming characters it lacks", kNone, vtype::Pwstr, Wide(nullptr, 5), none, other,
       "a BSTR carries its own length; a Native API text can name a length without a pointer, which is refused"},
      {"date as struct tm", kNone, vtype::Tm, {}, none, other, "COM has no broken-down date"},
      {"binary data", kNone, vtype::Blob, Wide(u"ab"), none, other, "COM has no BinaryData kind"},
      {"vector", kNone, vtype::Vector | vtype::I4, {}, none, other, "COM has no vector kind in a VARIANT"},
      {"HRESULT", kNone, vtype::Hresult, Integer(1), none, other, "VT_HRESULT never travels in a VARIANT"},
      {"class identifier", kNone, vtype::Clsid, {}, none, other, "VT_CLSID never travels in a VARIANT"},
      {"variant kind alone", kNone, vtype::Variant, {}, none, other,
       "a VARIANT holds another only by reference (the row below)"},
      {"VARIANT holding int32 5, by reference", vt::Byref | vt::Variant, kNone, Integer(5), TValue::Int(5), none,
       "1C's Native API passes no references"},
      {"no object (null automation pointer)", vt::Dispatch, kNone, Boolean(false), other, none,
       "1C's Native API passes no objects"},
      {"bare IUnknown", vt::Unknown, kNone, Boolean(true), other, none, "1C's Native API passes no objects"},
      {"currency 1.5", vt::Cy, kNone, Real(1.5), TValue::Double(1.5), none, "only COM has a currency kind"},
      {"decimal 2.25", vt::Decimal, kNone, Real(2.25), TValue::Double(2.25), none, "only COM has a decimal kind"},
  };
}

// Whether a binding's value is the row's: an object only by its kind (the list is the host's).
inline bool SameValue(const TValue& got, const TValue& want) {
  if (want.kind == TValue::Kind::Object) return got.kind == TValue::Kind::Object && got.object != nullptr;
  return got == want;
}

}  // namespace valuekinds
