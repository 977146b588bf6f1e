#pragma once
// What both add-in objects are behind COM: the host's BSTR, VARIANT and SAFEARRAY arguments
// translated and every IInitDone and ILanguageExtender operation forwarded to the host-neutral
// object; IDispatch answers E_NOTIMPL. A class adds the interfaces of its own by overriding Find.
#include "AddInInterfaces.h"
#include "ComServer.h"
#include "VariantConvert.h"

#include <cstdint>
#include <utility>

// The host's connection as the objects need it in Init.
class TComHostConnection : public IHostConnection {
 public:
  explicit TComHostConnection(IExtWndsSupport* wnds) : wnds_(wnds) {}
  bool GetAppMainFrame(void*& window) override {
    if (!wnds_) return false;
    HWND hwnd = nullptr;
    wnds_->GetAppMainFrame(&hwnd);
    window = hwnd;
    return true;
  }

 private:
  IExtWndsSupport* wnds_;
};

// S_FALSE for an output pointer the host left out: a clear "no" rather than a crash.
#define ZTV_REQUIRE_OUT(p) \
  if (!(p)) return S_FALSE

template <class TObject>
class TAddInCom : public IInitDone, public ILanguageExtender, public IDispatch {
 public:
  template <class... Args>
  explicit TAddInCom(Args&&... args) : obj_(std::forward<Args>(args)...) {
    ObjectCreated();
  }
  virtual ~TAddInCom() {
    ReleaseHostEvents();
    if (wnds_) wnds_->Release();
    ObjectDestroyed();
  }
  TAddInCom(const TAddInCom&) = delete;
  TAddInCom& operator=(const TAddInCom&) = delete;

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = Find(riid);
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
  STDMETHODIMP_(ULONG) Release() override {
    const LONG n = InterlockedDecrement(&refs_);
    if (n == 0) delete this;
    return static_cast<ULONG>(n);
  }

  // IInitDone
  STDMETHODIMP Init(IDispatch* connection) override {
    if (connection) {
      // The results are not needed: a missing IExtWndsSupport is what Init reports.
      connection->QueryInterface(IID_IErrorLogHost, reinterpret_cast<void**>(&errorLog_));
      connection->QueryInterface(IID_IAsyncEvent, reinterpret_cast<void**>(&asyncEvent_));
      connection->QueryInterface(IID_IExtWndsSupport, reinterpret_cast<void**>(&wnds_));
    }
    TComHostConnection host(wnds_);
    return obj_.Init(&host);
  }
  STDMETHODIMP Done() override { return obj_.Done(); }
  STDMETHODIMP GetInfo(SAFEARRAY** info) override {
    TSafeArrayParams params(info);
    return obj_.GetInfo(params);
  }

  // ILanguageExtender
  STDMETHODIMP RegisterExtensionAs(BSTR* name) override {
    ZTV_REQUIRE_OUT(name);
    std::u16string text;
    const HRESULT hr = obj_.RegisterExtensionAs(text);
    *name = ToBstr(text);
    return hr;
  }
  STDMETHODIMP GetNProps(long* count) override { return Count(count, &TObject::GetNProps); }
  STDMETHODIMP GetNMethods(long* count) override { return Count(count, &TObject::GetNMethods); }
  STDMETHODIMP FindProp(BSTR name, long* number) override { return Lookup(name, number, &TObject::FindProp); }
  STDMETHODIMP FindMethod(BSTR name, long* number) override { return Lookup(name, number, &TObject::FindMethod); }
  STDMETHODIMP GetPropName(long number, long alias, BSTR* name) override {
    return Name(number, alias, name, &TObject::GetPropName);
  }
  STDMETHODIMP GetMethodName(long number, long alias, BSTR* name) override {
    return Name(number, alias, name, &TObject::GetMethodName);
  }
  STDMETHODIMP GetPropVal(long number, VARIANT* value) override {
    ZTV_REQUIRE_OUT(value);
    TValue v;
    const HRESULT hr = obj_.GetPropVal(number, v);
    ToVariant(v, *value);
    return hr;
  }
  STDMETHODIMP SetPropVal(long number, VARIANT* value) override {
    ZTV_REQUIRE_OUT(value);
    return obj_.SetPropVal(number, FromVariant(*value));
  }
  STDMETHODIMP IsPropReadable(long number, BOOL* flag) override { return Flag(number, flag, &TObject::IsPropReadable); }
  STDMETHODIMP IsPropWritable(long number, BOOL* flag) override { return Flag(number, flag, &TObject::IsPropWritable); }
  STDMETHODIMP HasRetVal(long number, BOOL* flag) override { return Flag(number, flag, &TObject::HasRetVal); }
  STDMETHODIMP GetNParams(long number, long* count) override {
    ZTV_REQUIRE_OUT(count);
    std::int32_t n = *count;
    const HRESULT hr = obj_.GetNParams(number, n);
    *count = n;
    return hr;
  }
  STDMETHODIMP GetParamDefValue(long method, long param, VARIANT* value) override {
    ZTV_REQUIRE_OUT(value);
    TValue v;
    const HRESULT hr = obj_.GetParamDefValue(method, param, v);
    ToVariant(v, *value);
    return hr;
  }
  STDMETHODIMP CallAsProc(long number, SAFEARRAY** params) override {
    TSafeArrayParams p(params);
    return obj_.CallAsProc(number, p);
  }
  STDMETHODIMP CallAsFunc(long number, VARIANT* result, SAFEARRAY** params) override {
    ZTV_REQUIRE_OUT(result);
    TSafeArrayParams p(params);
    TValue v;
    const HRESULT hr = obj_.CallAsFunc(number, v, p);
    if (hr == S_OK) ToVariant(v, *result);
    return hr;
  }

  // IDispatch: the host talks to add-ins through ILanguageExtender only.
  STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

 protected:
  // The object's interface of the identifier, or null.
  virtual void* Find(REFIID riid) {
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IInitDone)) return static_cast<IInitDone*>(this);
    if (IsEqualIID(riid, IID_ILanguageExtender)) return static_cast<ILanguageExtender*>(this);
    if (IsEqualIID(riid, IID_IDispatch)) return static_cast<IDispatch*>(this);
    return nullptr;
  }
  // Lets go of the host's error log and event sink (the window support stays until the end).
  void ReleaseHostEvents() {
    if (errorLog_) errorLog_->Release();
    if (asyncEvent_) asyncEvent_->Release();
    errorLog_ = nullptr;
    asyncEvent_ = nullptr;
  }

  TObject obj_;

 private:
  HRESULT Count(long* out, int (TObject::*get)(std::int32_t&)) {
    ZTV_REQUIRE_OUT(out);
    std::int32_t n = 0;
    const HRESULT hr = (obj_.*get)(n);
    *out = n;
    return hr;
  }
  HRESULT Lookup(BSTR name, long* number, int (TObject::*find)(const std::u16string&, std::int32_t&)) {
    ZTV_REQUIRE_OUT(number);
    std::int32_t n = -1;
    const HRESULT hr = (obj_.*find)(FromBstr(name), n);
    *number = n;
    return hr;
  }
  HRESULT Name(long number, long alias, BSTR* name, int (TObject::*get)(std::int32_t, std::int32_t, std::u16string&)) {
    ZTV_REQUIRE_OUT(name);
    std::u16string text;
    const HRESULT hr = (obj_.*get)(number, alias, text);
    *name = ToBstr(text);
    return hr;
  }
  // The object sets the flag to 1 or 0, or leaves it: then it goes back exactly as the host
  // passed it (as IsPropWritable promises the host), not folded to 1.
  HRESULT Flag(long number, BOOL* out, int (TObject::*get)(std::int32_t, std::int32_t&)) {
    ZTV_REQUIRE_OUT(out);
    std::int32_t flag = *out;
    const HRESULT hr = (obj_.*get)(number, flag);
    *out = flag;
    return hr;
  }

  LONG refs_ = 1;
  IErrorLog* errorLog_ = nullptr;
  IAsyncEvent* asyncEvent_ = nullptr;
  IExtWndsSupport* wnds_ = nullptr;
};

