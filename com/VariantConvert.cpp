/*
 * Converts between COM's BSTR and VARIANT values and the add-ins' TValue, and presents a SAFEARRAY
 * of VARIANTs, the form in which the host passes method parameters, as IParams. FromVariant works
 * on its own dereferenced copy, so the caller's variant is never changed. ToVariant clears its
 * destination before filling it. TSafeArrayParams maps the add-in's zero-based indexes onto the
 * array's own bounds and converts one element on each Get or Set.
 */
#include "VariantConvert.h"

#include "ParamArray.h"

#include <oleauto.h>

#include <climits>
#include <string>

std::u16string FromBstr(BSTR text) {
  // A null BSTR becomes empty text. The length comes from SysStringLen, so embedded nulls survive.
  if (!text) return {};
  return std::u16string(reinterpret_cast<const char16_t*>(text), SysStringLen(text));
}

BSTR ToBstr(const std::u16string& text) {
  // The caller owns the result. Empty text yields a zero-length BSTR, and a failed allocation
  // yields null.
  return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()), static_cast<UINT>(text.size()));
}

namespace {

TValue FromInt64(long long n) {
  // 3000000000 exceeds INT_MAX and so becomes the Double 3e9.
  if (n >= INT_MIN && n <= INT_MAX) return TValue::Int(static_cast<std::int32_t>(n));
  return TValue::Double(static_cast<double>(n));
}

}  // namespace

TValue FromVariant(const VARIANT& in) {
  VARIANT v;
  VariantInit(&v);
  // VariantCopyInd follows VT_BYREF, so a by-reference argument converts as its target.
  if (FAILED(VariantCopyInd(&v, const_cast<VARIANT*>(&in)))) return TValue::Other();
  TValue out = TValue::Other();
  switch (V_VT(&v)) {
    // An omitted value converts as VariantChangeType converts VT_EMPTY (0, an empty text). A Null
    // is neither a number nor a text, as VariantChangeType will not make one of it: taken for 0
    // it would print a Null price as a sale for nothing.
    case VT_EMPTY: out = TValue(); break;
    case VT_NULL: break;
    case VT_I1: out = TValue::Int(V_I1(&v)); break;
    case VT_I2: out = TValue::Int(V_I2(&v)); break;
    case VT_I4: out = TValue::Int(V_I4(&v)); break;
    case VT_INT: out = TValue::Int(V_INT(&v)); break;
    case VT_UI1: out = TValue::Int(V_UI1(&v)); break;
    case VT_UI2: out = TValue::Int(V_UI2(&v)); break;
    // A VT_UI4 value can exceed INT_MAX, so it goes through the 64-bit check.
    case VT_UI4: out = FromInt64(V_UI4(&v)); break;
    case VT_UINT: out = FromInt64(V_UINT(&v)); break;
    case VT_I8: out = FromInt64(V_I8(&v)); break;
    // This type bypasses FromInt64, whose long long parameter cannot hold values above LLONG_MAX,
    // and compares against INT_MAX directly.
    case VT_UI8: out = V_UI8(&v) > static_cast<ULONGLONG>(INT_MAX) ? TValue::Double(static_cast<double>(V_UI8(&v)))
                                                                   : TValue::Int(static_cast<std::int32_t>(V_UI8(&v)));
      break;
    case VT_R4: out = TValue::Double(V_R4(&v)); break;
    case VT_R8: out = TValue::Double(V_R8(&v)); break;
    case VT_CY: case VT_DECIMAL:
      // Only the local copy is changed in place; a failed conversion leaves Other.
      if (SUCCEEDED(VariantChangeType(&v, &v, 0, VT_R8))) out = TValue::Double(V_R8(&v));
      break;
    // Any nonzero value counts as true, not only VARIANT_TRUE (-1).
    case VT_BOOL: out = TValue::Bool(V_BOOL(&v) != VARIANT_FALSE); break;
    case VT_BSTR: out = TValue::Text(FromBstr(V_BSTR(&v))); break;
    // An automation object is taken for the host's list: its members are looked up when used.
    case VT_DISPATCH:
      // A null object pointer stays Other.
      if (V_DISPATCH(&v)) out = TValue::Object(HostList(V_DISPATCH(&v)));
      break;
    // Types not listed here, such as VT_DATE and arrays, become Other.
    default: break;
  }
  VariantClear(&v);
  return out;
}

void ToVariant(const TValue& value, VARIANT& v) {
  // v must already be initialized, because its previous contents are freed here.
  VariantClear(&v);
  switch (value.kind) {
    case TValue::Kind::Int: V_VT(&v) = VT_I4; V_I4(&v) = value.i; break;
    case TValue::Kind::Double: V_VT(&v) = VT_R8; V_R8(&v) = value.d; break;
    case TValue::Kind::Bool: V_VT(&v) = VT_BOOL; V_BOOL(&v) = value.b ? VARIANT_TRUE : VARIANT_FALSE; break;
    case TValue::Kind::Text: V_VT(&v) = VT_BSTR; V_BSTR(&v) = ToBstr(value.text); break;
    // The Object and Other kinds are not written back.
    default: break;  // stays VT_EMPTY
  }
}

TSafeArrayParams::TSafeArrayParams(SAFEARRAY** array) {
  if (!array || !*array) return;
  SAFEARRAY* sa = *array;
  VARTYPE vt = VT_EMPTY;
  LONG lower = 0, upper = -1;
  // Only a one-dimensional VARIANT array with readable bounds is taken; anything else returns here
  // without keeping the array.
  if (SafeArrayGetDim(sa) != 1 || FAILED(SafeArrayGetVartype(sa, &vt)) || vt != VT_VARIANT ||
      FAILED(SafeArrayGetLBound(sa, 1, &lower)) || FAILED(SafeArrayGetUBound(sa, 1, &upper)) || upper < lower)
    return;
  array_ = sa;
  lower_ = lower;
  // The count is computed in 64 bits because bounds of -2147483648 to 2147483647 give 2^32
  // elements, which is then clamped to INT_MAX. Bounds 1 to 3 give 3.
  const long long n = static_cast<long long>(upper) - lower + 1;
  count_ = n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

TValue TSafeArrayParams::Get(int index) const {
  if (index < 0 || index >= count_) throw EParamError("parameter " + std::to_string(index) + " is missing");
  // With a lower bound of 1, index 0 reads element 1.
  LONG i = lower_ + index;
  VARIANT v;
  VariantInit(&v);
  // SafeArrayGetElement hands back a copy, which is cleared after conversion.
  if (FAILED(SafeArrayGetElement(array_, &i, &v)))
    throw EParamError("parameter " + std::to_string(index) + " cannot be read");
  TValue out = FromVariant(v);
  VariantClear(&v);
  return out;
}

void TSafeArrayParams::Set(int index, const TValue& value) {
  if (index < 0 || index >= count_) throw EParamError("parameter " + std::to_string(index) + " is missing");
  LONG i = lower_ + index;
  VARIANT v;
  VariantInit(&v);
  ToVariant(value, v);
  // The array stores its own copy of v, so the local copy is cleared either way.
  const HRESULT hr = SafeArrayPutElement(array_, &i, &v);
  VariantClear(&v);
  if (FAILED(hr)) throw EParamError("parameter " + std::to_string(index) + " cannot be written");
}
