// Each VARIANT kind of the shared table built as a host would hand it over, and read by the COM
// binding's own translation; the Native API tests run the same rows through theirs.
#include "ValueKindsCom.h"

#include "HostList.h"
#include "WineChecks.h"
#include "com/VariantConvert.h"
#include "tests/hosts/ValueKinds.h"

#include <windows.h>
#include <oleauto.h>

#include <string>

namespace {

namespace vt = valuekinds::vt;

std::string Show(const TValue& v) {
  switch (v.kind) {
    case TValue::Kind::Empty: return "empty";
    case TValue::Kind::Int: return "int " + std::to_string(v.i);
    case TValue::Kind::Double: return "double " + std::to_string(v.d);
    case TValue::Kind::Bool: return v.b ? "true" : "false";
    case TValue::Kind::Text: return "text of " + std::to_string(v.text.size());
    case TValue::Kind::Object: return "object";
    default: return "refused";
  }
}

// What the row's VARIANT points at while it is read.
struct TReferents {
  LONG i4 = 0;
  VARIANT inner;
  TReferents() { VariantInit(&inner); }
  ~TReferents() { VariantClear(&inner); }
};

// The row's VARIANT; the caller clears it.
VARIANT ComVariant(const valuekinds::TCase& c, TReferents& refs) {
  const valuekinds::TPayload& p = c.payload;
  VARIANT v;
  VariantInit(&v);
  switch (c.com) {
    case vt::I1: V_I1(&v) = static_cast<CHAR>(p.i); break;
    case vt::I2: V_I2(&v) = static_cast<SHORT>(p.i); break;
    case vt::I4: V_I4(&v) = static_cast<LONG>(p.i); break;
    case vt::Int: V_INT(&v) = static_cast<INT>(p.i); break;
    case vt::Ui1: V_UI1(&v) = static_cast<BYTE>(p.i); break;
    case vt::Ui2: V_UI2(&v) = static_cast<USHORT>(p.i); break;
    case vt::Ui4: V_UI4(&v) = static_cast<ULONG>(p.i); break;
    case vt::Uint: V_UINT(&v) = static_cast<UINT>(p.i); break;
    case vt::I8: V_I8(&v) = p.i; break;
    case vt::Ui8: V_UI8(&v) = static_cast<ULONGLONG>(p.i); break;
    case vt::Error: V_ERROR(&v) = static_cast<SCODE>(p.i); break;
    case vt::R4: V_R4(&v) = static_cast<float>(p.d); break;
    case vt::R8: V_R8(&v) = p.d; break;
    case vt::Date: V_DATE(&v) = p.d; break;
    case vt::Cy: VarCyFromR8(p.d, &V_CY(&v)); break;
    // The decimal fills the whole VARIANT, its type field too: the type is set after it.
    case vt::Decimal: VarDecFromR8(p.d, &V_DECIMAL(&v)); break;
    case vt::Bool: V_BOOL(&v) = p.b ? VARIANT_TRUE : VARIANT_FALSE; break;
    case vt::Bstr:
      V_BSTR(&v) = p.text ? SysAllocString(reinterpret_cast<const OLECHAR*>(p.text)) : nullptr;
      break;
    case vt::Dispatch: V_DISPATCH(&v) = p.b ? new THostList(1) : nullptr; break;
    case vt::Unknown: V_UNKNOWN(&v) = new THostList(1); break;
    case vt::Array | vt::Variant: {
      SAFEARRAYBOUND bound{2, 0};
      V_ARRAY(&v) = SafeArrayCreate(VT_VARIANT, 1, &bound);
      break;
    }
    case vt::Byref | vt::I4:
      refs.i4 = static_cast<LONG>(p.i);
      V_I4REF(&v) = &refs.i4;
      break;
    case vt::Byref | vt::Variant:
      V_VT(&refs.inner) = VT_I4;
      V_I4(&refs.inner) = static_cast<LONG>(p.i);
      V_VARIANTREF(&v) = &refs.inner;
      break;
    default: break;  // the kind alone
  }
  V_VT(&v) = static_cast<VARTYPE>(c.com);
  return v;
}

}  // namespace

void CheckValueKinds() {
  for (const valuekinds::TCase& c : valuekinds::Cases()) {
    if (c.com == valuekinds::kNone) continue;
    TReferents refs;
    VARIANT v = ComVariant(c, refs);
    const TValue got = FromVariant(v);
    Check(valuekinds::SameValue(got, c.comValue), std::string("value kind ") + c.what + " -> " + Show(got));
    // A reference is the host's: only what the VARIANT owns is cleared.
    if (!(V_VT(&v) & VT_BYREF)) VariantClear(&v);
  }
}
