/*
 * TDispatchList wraps the host's object for IParams, and its Count, Get and Set all go through the
 * private Call. Call looks up the member's DISPID anew on every access, and values are converted
 * with FromVariant and ToVariant.
 */
#include "ParamArray.h"

#include "VariantConvert.h"

#include <oleauto.h>

#include <string>

namespace {

// Clears what Invoke may have left in the exception record.
void FreeException(EXCEPINFO& e) {
  // A field Invoke left unset is null, and SysFreeString ignores null.
  SysFreeString(e.bstrSource);
  SysFreeString(e.bstrDescription);
  SysFreeString(e.bstrHelpFile);
}

class TDispatchList final : public IParams {
 public:
  // This AddRef is paired with the Release in the destructor; copying is deleted so that the
  // reference is released exactly once.
  explicit TDispatchList(IDispatch* object) : object_(object) { object_->AddRef(); }
  ~TDispatchList() override { object_->Release(); }
  TDispatchList(const TDispatchList&) = delete;
  TDispatchList& operator=(const TDispatchList&) = delete;

  int Count() const override {
    VARIANT count;
    VariantInit(&count);
    // Both invoke kinds are passed so that either a Count method or a Count property answers. A
    // count that cannot become VT_I4 turns into -1 and is rejected below, while a text "3"
    // converts to 3.
    Call(L"Count", DISPATCH_METHOD | DISPATCH_PROPERTYGET, nullptr, 0, &count);
    const HRESULT hr = VariantChangeType(&count, &count, 0, VT_I4);
    const LONG n = SUCCEEDED(hr) ? V_I4(&count) : -1;
    VariantClear(&count);
    if (n < 0) throw EParamError("the host's list gives no count");
    return static_cast<int>(n);
  }

  TValue Get(int index) const override {
    VARIANT arg, element;
    VariantInit(&arg);
    VariantInit(&element);
    V_VT(&arg) = VT_I4;
    // The index goes to the host unchanged, in the list's own numbering.
    V_I4(&arg) = index;
    Call(L"Get", DISPATCH_METHOD, &arg, 1, &element);
    // FromVariant keeps its own copy, so the element can be cleared right after.
    TValue value = FromVariant(element);
    VariantClear(&element);
    return value;
  }

  void Set(int index, const TValue& value) override {
    // Arguments go to Invoke last first.
    VARIANT args[2];
    VariantInit(&args[0]);
    VariantInit(&args[1]);
    ToVariant(value, args[0]);
    // args[1] is the first argument, the index; being an integer, it owns nothing and needs no
    // clearing.
    V_VT(&args[1]) = VT_I4;
    V_I4(&args[1]) = index;
    try {
      Call(L"Set", DISPATCH_METHOD, args, 2, nullptr);
    } catch (...) {
      VariantClear(&args[0]);
      throw;
    }
    VariantClear(&args[0]);
  }

 private:
  // One late-bound call of a member by its name. The host's own message is not passed on: it
  // might quote the element's value.
  void Call(const wchar_t* name, WORD kind, VARIANT* args, UINT count, VARIANT* result) const {
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
    if (FAILED(object_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id)))
      throw EParamError(std::string("the host's list has no member ") + Narrow(name));
    // No named arguments are passed, which suits the DISPATCH_METHOD calls made here.
    DISPPARAMS params{args, nullptr, count, 0};
    EXCEPINFO exception{};
    UINT wrongArg = 0;
    const HRESULT hr = object_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, kind, &params, result, &exception, &wrongArg);
    // The exception record is freed on success as well, since Invoke may fill it either way.
    FreeException(exception);
    if (FAILED(hr)) throw EParamError(std::string("the host's list failed its ") + Narrow(name));
  }
  // Each character is cut to its low byte, which holds only for the Latin member names passed
  // here.
  static std::string Narrow(const wchar_t* latin) {
    std::string out;
    for (; *latin; ++latin) out += static_cast<char>(*latin);
    return out;
  }

  IDispatch* object_;
};

}  // namespace

// A null object yields a null pointer rather than an empty list.
std::shared_ptr<IParams> HostList(IDispatch* object) {
  if (!object) return nullptr;
  return std::make_shared<TDispatchList>(object);
}
