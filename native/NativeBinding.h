#pragma once
// What every add-in object is behind 1C's Native API, apart from the object itself: the host's
// connection and memory manager, the object's state between Init and Done, and how a refusal or a
// fault reaches the script (AddError with an exception, then false, -1, 0 or null). No exception
// leaves it. TAddInNative (AddInNative.h) puts an object behind it.
#include "NativeApi.h"
#include "hostapi/AddInIdentity.h"
#include "hostapi/AddInValue.h"

#include <string>

class TNativeBinding : public IComponentBase {
 public:
  TNativeBinding(const TNativeBinding&) = delete;
  TNativeBinding& operator=(const TNativeBinding&) = delete;

  // IInitDoneBase: what does not need the object.
  bool setMemManager(void* mem) override;
  long GetInfo() override;

  // LocaleBase, UserLanguageBase: the objects speak their fixed texts whatever the user's language.
  void SetLocale(const WCHAR_T* loc) override;
  void SetUserInterfaceLanguageCode(const WCHAR_T* lang) override;

 protected:
  // `identity`: the class the object is served as; its name is the source of every error.
  explicit TNativeBinding(const TClassIdentity& identity);
  ~TNativeBinding() override;

  // The object's faults (Init's failure, a method's exception) on their way to AddError.
  class TFaults : public IFaultReport {
   public:
    explicit TFaults(TNativeBinding& owner) : owner_(owner) {}
    void ReportFault(const std::string& text) override;
    bool reported = false;

   private:
    TNativeBinding& owner_;
  };

  enum class TState { Created, Ready, Finished };

  // Tells 1C what went wrong; nobody hears it before Init and after Done.
  void Report(const std::u16string& text);
  // Runs an operation; an exception becomes a report and the `failed` answer.
  template <typename R, typename Body>
  R Guarded(R failed, Body&& body) {
    try {
      return body();
    } catch (...) {
      ReportInternalFault();
    }
    return failed;
  }
  // Within a handler: reports the exception being handled.
  void ReportInternalFault() noexcept;
  // Operations on the object's state need a successful Init and no Done yet; false after a report.
  bool Ready();
  // A text for the host; null after a report when there is no memory manager or no memory.
  WCHAR_T* ToHost(const std::u16string& text);
  bool ToHost(const TValue& value, tVariant& out);
  // Reports a null pointer the host passed where the operation needs one; false.
  bool NullArgument(const char16_t* operation);

  // Init's part around the object's own: `init` runs the object's Init on a connection without
  // windows and answers 0 on success. Where the COM object shows a message box, 1C shows its own.
  template <typename InitBody>
  bool InitWith(void* disp, InitBody&& init) {
    return Guarded(false, [&] {
      // Without a connection there is nobody to tell why nothing works.
      if (!disp) return false;
      host_ = static_cast<IAddInDefBase*>(disp);
      initCalled_ = true;
      errorKind_ = ADDIN_E_MSGBOX_FAIL;
      const bool ok = init(NoWindows()) == 0;
      errorKind_ = ADDIN_E_FAIL;
      state_ = ok ? TState::Ready : TState::Created;
      return ok;
    });
  }
  // Done's part after the object's own: the host is finished with the object, its connection
  // and memory are not touched again.
  void Finish();
  // Linux has no owner window for the data-folder lookup; the connection always "has" one.
  static IHostConnection* NoWindows();

  TFaults faults_{*this};
  TState state_ = TState::Created;
  bool initCalled_ = false;
  IMemoryManager* memory_ = nullptr;

 private:
  std::u16string source_;
  IAddInDefBase* host_ = nullptr;
  // What AddError shows: a dialog while Init runs (the COM object's message box), else a message.
  unsigned short errorKind_ = ADDIN_E_FAIL;
};

// 1C's numbers are longs, eight bytes on Linux; one the objects' 32-bit numbers cannot hold
// names nothing (cut to 32 bits it could name an entry).
std::int32_t NativeIndex(long n);
// Any alias but 0 names the Russian name.
inline std::int32_t NativeAlias(long alias) { return alias == 0 ? 0 : 1; }
// A number in the texts of the reports.
std::u16string NativeNumber(long n);
