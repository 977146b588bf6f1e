/*
 * TAddInNative builds TObject in place from the forwarded arguments and answers each Native API
 * call by translating 1C's numbers and tVariants and forwarding the call to it. Each body runs
 * through Guarded, which is given the answer to return when the body fails. Property access and
 * method calls first check Ready, so they refuse until initialisation succeeds, while counts,
 * names and flags are answered at any time. An object that accepts SetFaultReport reports its own
 * faults through faults_, and the binding adds its own explanation only when nothing has been
 * reported.
 */
#pragma once
// What both add-in objects are behind 1C's Native API, as TAddInCom is behind COM: 1C's tVariant
// arguments translated and every operation forwarded to the host-neutral object, so both hosts
// see one object. Where the COM layer answers S_FALSE the component answers false (or -1, 0,
// null) and tells 1C why through AddError.
#include "NativeBinding.h"
#include "VariantConvert.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

namespace native_detail {

// Whether the object can tell the host about its faults itself (else the binding explains them).
template <class T, class = void>
struct THasFaultReport : std::false_type {};
// This specialisation is chosen only when obj.SetFaultReport(nullptr) is a well-formed expression
// for T.
template <class T>
struct THasFaultReport<T, std::void_t<decltype(std::declval<T&>().SetFaultReport(nullptr))>> : std::true_type {};

}  // namespace native_detail

template <class TObject>
class TAddInNative final : public TNativeBinding {
 public:
  // The identity goes to the binding and every other argument to TObject's constructor, such as
  // the library context and, for the fiscal object, its error table.
  template <class... Args>
  explicit TAddInNative(const TClassIdentity& identity, Args&&... args)
      : TNativeBinding(identity), obj_(std::forward<Args>(args)...) {
    // if constexpr lets objects without SetFaultReport compile. faults_ belongs to the base class,
    // which is constructed before obj_, so its address is valid here.
    if constexpr (native_detail::THasFaultReport<TObject>::value) obj_.SetFaultReport(&faults_);
  }

  // IInitDoneBase
  bool Init(void* disp) override {
    return InitWith(disp, [&](IHostConnection* connection) { return obj_.Init(connection); });
  }
  void Done() override {
    // The object's Done runs only after Init was called. Finish then drops the host and memory
    // manager, after which Report stays silent.
    Guarded(0, [&] {
      if (initCalled_) obj_.Done();
      return 0;
    });
    Finish();
  }

  // ILanguageExtenderBase
  bool RegisterExtensionAs(WCHAR_T** wsExtensionName) override {
    return Guarded(false, [&] {
      if (!wsExtensionName) return NullArgument(u"RegisterExtensionAs");
      std::u16string name;
      obj_.RegisterExtensionAs(name);
      // The text is copied into the host's memory; null means the copy failed, and ToHost has
      // already reported why.
      WCHAR_T* text = ToHost(name);
      if (!text) return false;
      *wsExtensionName = text;
      return true;
    });
  }
  long GetNProps() override { return Count(&TObject::GetNProps); }
  long FindProp(const WCHAR_T* wsPropName) override { return Find(wsPropName, &TObject::FindProp, u"FindProp"); }
  const WCHAR_T* GetPropName(long lPropNum, long lPropAlias) override {
    return Name(lPropNum, lPropAlias, &TObject::GetPropName);
  }
  bool GetPropVal(const long lPropNum, tVariant* pvarPropVal) override {
    return Guarded(false, [&] {
      if (!pvarPropVal) return NullArgument(u"GetPropVal");
      if (!Ready()) return false;
      TValue value;
      if (obj_.GetPropVal(NativeIndex(lPropNum), value) != 0) {
        // The out variant is set to the empty value before the refusal is reported.
        ToVariant(TValue(), *pvarPropVal, nullptr);
        Report(u"Нет свойства с номером " + NativeNumber(lPropNum));
        return false;
      }
      return ToHost(value, *pvarPropVal);
    });
  }
  bool SetPropVal(const long lPropNum, tVariant* varPropVal) override {
    return Guarded(false, [&] {
      if (!varPropVal) return NullArgument(u"SetPropVal");
      if (!Ready()) return false;
      if (obj_.SetPropVal(NativeIndex(lPropNum), FromVariant(*varPropVal)) == 0) return true;
      // Tells the two refusals apart: if readability can't be queried, the number is unknown.
      // Otherwise the property exists but rejects the value, and the message gives the variant's
      // type number, such as 22 for VTYPE_PWSTR.
      std::int32_t readable = 0;
      if (obj_.IsPropReadable(NativeIndex(lPropNum), readable) != 0) {
        Report(u"Нет свойства с номером " + NativeNumber(lPropNum));
      } else {
        std::u16string name;
        obj_.GetPropName(NativeIndex(lPropNum), 1, name);
        Report(u"Свойство " + name + u" не принимает значение типа " + NativeNumber(varPropVal->vt));
      }
      return false;
    });
  }
  bool IsPropReadable(const long lPropNum) override { return Flag(lPropNum, &TObject::IsPropReadable); }
  bool IsPropWritable(const long lPropNum) override { return Flag(lPropNum, &TObject::IsPropWritable); }
  long GetNMethods() override { return Count(&TObject::GetNMethods); }
  long FindMethod(const WCHAR_T* wsMethodName) override {
    return Find(wsMethodName, &TObject::FindMethod, u"FindMethod");
  }
  const WCHAR_T* GetMethodName(const long lMethodNum, const long lMethodAlias) override {
    return Name(lMethodNum, lMethodAlias, &TObject::GetMethodName);
  }
  long GetNParams(const long lMethodNum) override {
    return Guarded(0L, [&] {
      std::int32_t count = 0;
      // The call's result is ignored: an unknown method leaves count at 0.
      obj_.GetNParams(NativeIndex(lMethodNum), count);
      return static_cast<long>(count);
    });
  }
  bool GetParamDefValue(const long lMethodNum, const long lParamNum, tVariant* pvarParamDefValue) override {
    return Guarded(false, [&] {
      if (!pvarParamDefValue) return NullArgument(u"GetParamDefValue");
      TValue value;
      // No default value: false with no report.
      if (obj_.GetParamDefValue(NativeIndex(lMethodNum), NativeIndex(lParamNum), value) != 0) return false;
      return ToHost(value, *pvarParamDefValue);
    });
  }
  bool HasRetVal(const long lMethodNum) override { return Flag(lMethodNum, &TObject::HasRetVal); }
  bool CallAsProc(const long lMethodNum, tVariant* paParams, const long lSizeArray) override {
    return Guarded(false, [&] {
      if (!Ready()) return false;
      TVariantParams params(paParams, lSizeArray, memory_);
      // Cleared before each call so that a report from an earlier call does not hide this call's
      // explanation.
      faults_.reported = false;
      if (obj_.CallAsProc(NativeIndex(lMethodNum), params) == 0) return true;
      // A fault inside the body has been reported already; a refusal is explained here. 1C calls
      // a function as a procedure when the script drops its result: the receipt is not printed,
      // and the script must hear that.
      if (!faults_.reported) ExplainRefusal(lMethodNum, true);
      return false;
    });
  }
  bool CallAsFunc(const long lMethodNum, tVariant* pvarRetValue, tVariant* paParams, const long lSizeArray) override {
    return Guarded(false, [&] {
      if (!pvarRetValue) return NullArgument(u"CallAsFunc");
      if (!Ready()) return false;
      TVariantParams params(paParams, lSizeArray, memory_);
      TValue result;
      faults_.reported = false;
      if (obj_.CallAsFunc(NativeIndex(lMethodNum), result, params) != 0) {
        if (!faults_.reported) ExplainRefusal(lMethodNum, false);
        return false;
      }
      return ToHost(result, *pvarRetValue);
    });
  }

 private:
  // Tells why the object refused to call a method: no such number, a function called as a
  // procedure or the other way round, or a method that could not run.
  void ExplainRefusal(long method, bool asProcedure) {
    std::u16string name;
    std::int32_t returns = 0;
    // A name that can't be fetched means the number is unknown.
    if (obj_.GetMethodName(NativeIndex(method), 1, name) != 0) {
      Report(u"Нет метода с номером " + NativeNumber(method));
      return;
    }
    // The result is ignored because the method was found above; returns stays 0 only if the query
    // fails.
    obj_.HasRetVal(NativeIndex(method), returns);
    if (asProcedure && returns)
      Report(u"Метод " + name + u" возвращает значение: вызовите его как функцию");
    else if (!asProcedure && !returns)
      Report(u"Метод " + name + u" не возвращает значения: вызовите его как процедуру");
    else
      Report(u"Метод " + name + u" не выполнен");
  }

  // n stays 0 when the object's count fails.
  long Count(int (TObject::*count)(std::int32_t&)) {
    return Guarded(0L, [&] {
      std::int32_t n = 0;
      (obj_.*count)(n);
      return static_cast<long>(n);
    });
  }
  long Find(const WCHAR_T* name, int (TObject::*find)(const std::u16string&, std::int32_t&), const char16_t* operation) {
    // -1 is the answer both for a null name and for a name the object doesn't set a number for.
    return Guarded(-1L, [&] {
      if (!name) {
        NullArgument(operation);
        return -1L;
      }
      std::int32_t number = -1;
      (obj_.*find)(std::u16string(name), number);
      return static_cast<long>(number);
    });
  }
  const WCHAR_T* Name(long number, long alias, int (TObject::*nameOf)(std::int32_t, std::int32_t, std::u16string&)) {
    return Guarded(static_cast<const WCHAR_T*>(nullptr), [&]() -> const WCHAR_T* {
      std::u16string name;
      // A failure gives null with no report; a success copies the name into the host's memory.
      if ((obj_.*nameOf)(NativeIndex(number), NativeAlias(alias), name) != 0) return nullptr;
      return ToHost(name);
    });
  }
  bool Flag(long number, int (TObject::*flagOf)(std::int32_t, std::int32_t&)) {
    return Guarded(false, [&] {
      std::int32_t flag = 0;
      // True only when the query succeeds and the flag is nonzero, so unknown numbers read as
      // false.
      return (obj_.*flagOf)(NativeIndex(number), flag) == 0 && flag != 0;
    });
  }

  TObject obj_;
};
