#pragma once
// The receipt-online object as a Native API component: translates 1C's tVariant arguments and
// forwards every operation to the host-neutral TPelarcomObject, so both hosts see one object.
// Where the COM layer answers S_FALSE the component answers false (or -1, 0, null) and tells 1C
// why through AddError; no exception leaves it.
#include "NativeApi.h"
#include "addin/PelarcomObject.h"

#include <string>

struct TDriverContext;

// The name 1C creates the object by ("Pelarcom"): the ProgID without the server name.
const std::u16string& NativeClassName();

class TPelarcomNative final : public IComponentBase {
 public:
  explicit TPelarcomNative(TDriverContext& ctx);
  ~TPelarcomNative() override;
  TPelarcomNative(const TPelarcomNative&) = delete;
  TPelarcomNative& operator=(const TPelarcomNative&) = delete;

  // IInitDoneBase
  bool Init(void* disp) override;
  bool setMemManager(void* mem) override;
  long GetInfo() override;
  void Done() override;

  // ILanguageExtenderBase
  bool RegisterExtensionAs(WCHAR_T** wsExtensionName) override;
  long GetNProps() override;
  long FindProp(const WCHAR_T* wsPropName) override;
  const WCHAR_T* GetPropName(long lPropNum, long lPropAlias) override;
  bool GetPropVal(const long lPropNum, tVariant* pvarPropVal) override;
  bool SetPropVal(const long lPropNum, tVariant* varPropVal) override;
  bool IsPropReadable(const long lPropNum) override;
  bool IsPropWritable(const long lPropNum) override;
  long GetNMethods() override;
  long FindMethod(const WCHAR_T* wsMethodName) override;
  const WCHAR_T* GetMethodName(const long lMethodNum, const long lMethodAlias) override;
  long GetNParams(const long lMethodNum) override;
  bool GetParamDefValue(const long lMethodNum, const long lParamNum, tVariant* pvarParamDefValue) override;
  bool HasRetVal(const long lMethodNum) override;
  bool CallAsProc(const long lMethodNum, tVariant* paParams, const long lSizeArray) override;
  bool CallAsFunc(const long lMethodNum, tVariant* pvarRetValue, tVariant* paParams, const long lSizeArray) override;

  // LocaleBase, UserLanguageBase: the object speaks its fixed texts whatever the user's language.
  void SetLocale(const WCHAR_T* loc) override;
  void SetUserInterfaceLanguageCode(const WCHAR_T* lang) override;

 private:
  // The object's faults (Init's failure, a method's exception) on their way to AddError.
  class TFaults : public IFaultReport {
   public:
    explicit TFaults(TPelarcomNative& owner) : owner_(owner) {}
    void ReportFault(const std::string& text) override;
    bool reported = false;

   private:
    TPelarcomNative& owner_;
  };

  enum class TState { Created, Ready, Finished };

  // Tells 1C what went wrong; nobody hears it before Init and after Done.
  void Report(const std::u16string& text);
  // Runs an operation; an exception becomes a report and the `failed` answer.
  template <typename R, typename Body>
  R Guarded(R failed, Body&& body);
  // Within a handler: reports the exception being handled.
  void ReportInternalFault() noexcept;
  // Operations on the object's state need a successful Init and no Done yet; false after a report.
  bool Ready();
  // A text for the host; null after a report when there is no memory manager or no memory.
  WCHAR_T* ToHost(const std::u16string& text);
  bool ToHost(const TValue& value, tVariant& out);
  // Reports a null pointer the host passed where the operation needs one; false.
  bool NullArgument(const char16_t* operation);
  std::u16string PropName(long number);
  // Tells why the object refused to call a method: no such number, or `why` after its name.
  void ExplainRefusal(long method, const char16_t* why);

  // The table queries, each answered by the object as it answers COM.
  using TCountOf = int (TPelarcomObject::*)(std::int32_t&);
  using TFind = int (TPelarcomObject::*)(const std::u16string&, std::int32_t&);
  using TNameOf = int (TPelarcomObject::*)(std::int32_t, std::int32_t, std::u16string&);
  using TFlagOf = int (TPelarcomObject::*)(std::int32_t, std::int32_t&);
  long Count(TCountOf count);
  long Find(const WCHAR_T* name, TFind find, const char16_t* operation);
  const WCHAR_T* Name(long number, long alias, TNameOf nameOf);
  bool Flag(long number, TFlagOf flagOf);

  TPelarcomObject obj_;
  TFaults faults_{*this};
  TState state_ = TState::Created;
  bool initCalled_ = false;
  IAddInDefBase* host_ = nullptr;
  IMemoryManager* memory_ = nullptr;
  // What AddError shows: a dialog while Init runs (the COM object's message box), else a message.
  unsigned short errorKind_ = ADDIN_E_FAIL;
};
