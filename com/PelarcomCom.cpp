// The receipt-online object behind COM: translates the host's BSTR, VARIANT and SAFEARRAY
// arguments and forwards every operation to the host-neutral TPelarcomObject.
#include "PelarcomCom.h"

#include "AddInInterfaces.h"
#include "ComIdentity.h"
#include "ComObject.h"
#include "ComServer.h"
#include "VariantConvert.h"
#include "addin/PelarcomObject.h"


namespace {

// S_FALSE for an output pointer the host left out: a clear "no" rather than a crash.
#define REQUIRE_OUT(p) \
  if (!(p)) return S_FALSE


// The host's connection as the object needs it in Init.
class THostConnection : public IHostConnection {
 public:
  explicit THostConnection(IExtWndsSupport* wnds) : wnds_(wnds) {}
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

class TPelarcomCom final : public IInitDone,
                           public ILanguageExtender,
                           public ISpecifyPropertyPages,
                           public IDispatch {
 public:
  TPelarcomCom() : obj_(LibraryContext()) { ObjectCreated(); }
  ~TPelarcomCom() {
    if (errorLog_) errorLog_->Release();
    if (asyncEvent_) asyncEvent_->Release();
    if (wnds_) wnds_->Release();
    ObjectDestroyed();
  }

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IInitDone) || IsEqualIID(riid, IID_IAddInMarker))
      *out = static_cast<IInitDone*>(this);
    else if (IsEqualIID(riid, IID_ILanguageExtender))
      *out = static_cast<ILanguageExtender*>(this);
    else if (IsEqualIID(riid, IID_ISpecifyPropertyPagesStd))
      *out = static_cast<ISpecifyPropertyPages*>(this);
    else if (IsEqualIID(riid, IID_IDispatch))
      *out = static_cast<IDispatch*>(this);
    else
      return E_NOINTERFACE;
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
    THostConnection host(wnds_);
    return obj_.Init(&host);
  }
  STDMETHODIMP Done() override { return obj_.Done(); }
  STDMETHODIMP GetInfo(SAFEARRAY** info) override {
    TSafeArrayParams params(info);
    return obj_.GetInfo(params);
  }

  // ILanguageExtender
  STDMETHODIMP RegisterExtensionAs(BSTR* name) override {
    REQUIRE_OUT(name);
    std::u16string text;
    const HRESULT hr = obj_.RegisterExtensionAs(text);
    *name = ToBstr(text);
    return hr;
  }
  STDMETHODIMP GetNProps(long* count) override { return Count(count, &TPelarcomObject::GetNProps); }
  STDMETHODIMP GetNMethods(long* count) override { return Count(count, &TPelarcomObject::GetNMethods); }
  STDMETHODIMP FindProp(BSTR name, long* number) override {
    REQUIRE_OUT(number);
    std::int32_t n = -1;
    const HRESULT hr = obj_.FindProp(FromBstr(name), n);
    *number = n;
    return hr;
  }
  STDMETHODIMP FindMethod(BSTR name, long* number) override {
    REQUIRE_OUT(number);
    std::int32_t n = -1;
    const HRESULT hr = obj_.FindMethod(FromBstr(name), n);
    *number = n;
    return hr;
  }
  STDMETHODIMP GetPropName(long number, long alias, BSTR* name) override {
    REQUIRE_OUT(name);
    std::u16string text;
    const HRESULT hr = obj_.GetPropName(number, alias, text);
    *name = ToBstr(text);
    return hr;
  }
  STDMETHODIMP GetMethodName(long number, long alias, BSTR* name) override {
    REQUIRE_OUT(name);
    std::u16string text;
    const HRESULT hr = obj_.GetMethodName(number, alias, text);
    *name = ToBstr(text);
    return hr;
  }
  STDMETHODIMP GetPropVal(long number, VARIANT* value) override {
    REQUIRE_OUT(value);
    TValue v;
    const HRESULT hr = obj_.GetPropVal(number, v);
    ToVariant(v, *value);
    return hr;
  }
  STDMETHODIMP SetPropVal(long number, VARIANT* value) override {
    REQUIRE_OUT(value);
    return obj_.SetPropVal(number, FromVariant(*value));
  }
  STDMETHODIMP IsPropReadable(long number, BOOL* flag) override { return Flag(number, flag, &TPelarcomObject::IsPropReadable); }
  STDMETHODIMP IsPropWritable(long number, BOOL* flag) override { return Flag(number, flag, &TPelarcomObject::IsPropWritable); }
  STDMETHODIMP HasRetVal(long number, BOOL* flag) override { return Flag(number, flag, &TPelarcomObject::HasRetVal); }
  STDMETHODIMP GetNParams(long number, long* count) override {
    REQUIRE_OUT(count);
    std::int32_t n = 0;
    const HRESULT hr = obj_.GetNParams(number, n);
    *count = n;
    return hr;
  }
  STDMETHODIMP GetParamDefValue(long method, long param, VARIANT* value) override {
    REQUIRE_OUT(value);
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
    REQUIRE_OUT(result);
    TSafeArrayParams p(params);
    TValue v;
    const HRESULT hr = obj_.CallAsFunc(number, v, p);
    if (hr == S_OK) ToVariant(v, *result);
    return hr;
  }

  // ISpecifyPropertyPages
  STDMETHODIMP GetPages(CAUUID* pages) override {
    if (!pages) return E_POINTER;
    pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)));
    if (!pages->pElems) {
      pages->cElems = 0;
      return E_OUTOFMEMORY;
    }
    pages->cElems = 1;
    pages->pElems[0] = ToClsid(identity::PropPage.ClassId);
    return S_OK;
  }

  // IDispatch: the host talks to add-ins through ILanguageExtender only.
  STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

 private:
  HRESULT Count(long* out, int (TPelarcomObject::*get)(std::int32_t&)) {
    REQUIRE_OUT(out);
    std::int32_t n = 0;
    const HRESULT hr = (obj_.*get)(n);
    *out = n;
    return hr;
  }
  HRESULT Flag(long number, BOOL* out, int (TPelarcomObject::*get)(std::int32_t, bool&)) {
    REQUIRE_OUT(out);
    bool flag = false;
    const HRESULT hr = (obj_.*get)(number, flag);
    *out = flag ? TRUE : FALSE;
    return hr;
  }

  LONG refs_ = 1;
  TPelarcomObject obj_;
  IErrorLog* errorLog_ = nullptr;
  IAsyncEvent* asyncEvent_ = nullptr;
  IExtWndsSupport* wnds_ = nullptr;
};

}  // namespace

HRESULT CreatePelarcomObject(REFIID riid, void** out) { return CreateComObject<TPelarcomCom>(riid, out); }
