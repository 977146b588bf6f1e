#pragma once
// What the host simulator's scenarios share (beside the checks of WineChecks.h): BSTR and VARIANT
// helpers, the host-made parameter array, and creating an add-in object by its ProgID as 1C does.
#include "com/AddInInterfaces.h"
#include "com/ComIdentity.h"
#include "com/tests/WineChecks.h"
#include "platform/CodePage.h"

#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace hostsim {

inline bool BstrIs(BSTR b, const wchar_t* expected) { return b && std::wcscmp(b, expected) == 0; }

// VARIANTs of the kinds a host hands over; the caller clears them.
inline VARIANT Of(VARTYPE type) {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = type;
  return v;
}
inline VARIANT Empty() { return Of(VT_EMPTY); }
inline VARIANT Int(long n) {
  VARIANT v = Of(VT_I4);
  V_I4(&v) = n;
  return v;
}
inline VARIANT Real(double x) {
  VARIANT v = Of(VT_R8);
  V_R8(&v) = x;
  return v;
}
inline VARIANT Flag(bool b) {
  VARIANT v = Of(VT_BOOL);
  V_BOOL(&v) = b ? VARIANT_TRUE : VARIANT_FALSE;
  return v;
}
inline VARIANT Text(const wchar_t* text) {
  VARIANT v = Of(VT_BSTR);
  V_BSTR(&v) = SysAllocString(text);
  return v;
}

// A BSTR owned for the length of one call.
struct TBstr {
  BSTR b;
  explicit TBstr(const wchar_t* text) : b(SysAllocString(text)) {}
  ~TBstr() { SysFreeString(b); }
};

// A host-made VARIANT array of parameters.
struct TParams {
  SAFEARRAY* sa;
  explicit TParams(long count) {
    SAFEARRAYBOUND bound{static_cast<ULONG>(count), 0};
    sa = SafeArrayCreate(VT_VARIANT, 1, &bound);
  }
  ~TParams() {
    if (sa) SafeArrayDestroy(sa);
  }
  TParams(TParams&& other) noexcept : sa(other.sa) { other.sa = nullptr; }
  TParams(const TParams&) = delete;
  TParams& operator=(const TParams&) = delete;
  VARIANT Get(long i) {
    VARIANT v;
    VariantInit(&v);
    SafeArrayGetElement(sa, &i, &v);
    return v;
  }
  // Copies the value into element i (the caller keeps its own).
  void Put(long i, VARIANT v) { SafeArrayPutElement(sa, &i, &v); }
};

// The add-in object of the class, created by its ProgID; null when the class is not registered.
inline IInitDone* Create(const TClassIdentity& cls) {
  CLSID clsid;
  if (FAILED(CLSIDFromProgID(WideAscii(cls.ProgId).c_str(), &clsid))) return nullptr;
  IInitDone* obj = nullptr;
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IInitDone, reinterpret_cast<void**>(&obj))))
    return nullptr;
  return obj;
}

}  // namespace hostsim
