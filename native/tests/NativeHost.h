#pragma once
// The host simulator's 1C: loads the component with dlopen, gives its objects a memory manager
// that records every block and a connection that records every AddError, and calls them through
// the slots of the Native API, in the order 1C calls them.
#include "HostAbi.h"
#include "hostapi/AddInValue.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

class TNativeLibrary {
 public:
  explicit TNativeLibrary(const std::string& path);
  ~TNativeLibrary();
  TNativeLibrary(const TNativeLibrary&) = delete;
  TNativeLibrary& operator=(const TNativeLibrary&) = delete;

  // True when the library loaded and exports the five functions; Error() says what failed.
  bool Loaded() const { return error_.empty(); }
  const std::string& Error() const { return error_; }
  // Any symbol the library exports (null when it does not).
  void* Symbol(const char* name) const;

  GetClassNamesFn GetClassNames = nullptr;
  GetClassObjectFn GetClassObject = nullptr;
  DestroyObjectFn DestroyObject = nullptr;
  SetPlatformCapabilitiesFn SetPlatformCapabilities = nullptr;
  GetAttachTypeFn GetAttachType = nullptr;

 private:
  void* handle_ = nullptr;
  std::string error_;
};

// 1C's memory manager, keeping the book: every block it gave, which the host takes back and frees
// as 1C does. The component may free only a block it has not handed over yet.
class TRecordingMemory : public IMemoryManager {
 public:
  ~TRecordingMemory() override;
  bool AllocMemory(void** pMemory, unsigned long ulCountByte) override;
  void FreeMemory(void** pMemory) override;

  // The size of a block this manager gave and has not freed; false for anything else.
  bool Owns(const void* block, std::size_t& size) const;
  // The host frees a block the component handed it.
  void Release(const void* block);
  std::size_t Outstanding() const { return blocks_.size(); }

  bool failAllocations = false;  // play a host out of memory
  int allocations = 0;
  int componentFrees = 0;  // FreeMemory of a block the host took or never gave: the component must make none
  int scratchFrees = 0;    // FreeMemory of a block given during a call and never handed over
  int foreign = 0;         // texts handed to the host that this manager did not give

 private:
  std::map<const void*, std::size_t> blocks_;
};

struct TAddError {
  unsigned short wcode;
  std::u16string source;
  std::u16string descr;
  long scode;
};

// 1C's connection of one object: keeps every AddError; the component has no use for the rest.
class TRecordingConnection : public IAddInDefBaseEx {
 public:
  bool AddError(unsigned short wcode, const char16_t* source, const char16_t* descr, long scode) override;
  bool Read(char16_t*, tVariant*, long*, char16_t**) override { return Other(); }
  bool Write(char16_t*, tVariant*) override { return Other(); }
  bool RegisterProfileAs(char16_t*) override { return Other(); }
  bool SetEventBufferDepth(long) override { return Other(); }
  long GetEventBufferDepth() override {
    Other();
    return 1;
  }
  bool ExternalEvent(char16_t*, char16_t*, char16_t*) override { return Other(); }
  void CleanEventBuffer() override { Other(); }
  bool SetStatusLine(char16_t*) override { return Other(); }
  void ResetStatusLine() override { Other(); }
  IInterface* GetInterface(Interfaces) override {
    Other();
    return nullptr;
  }

  // The connection pointer as 1C hands it to Init.
  void* Handle() { return static_cast<IAddInDefBase*>(this); }

  std::vector<TAddError> errors;
  int otherCalls = 0;

 private:
  bool Other() {
    ++otherCalls;
    return false;
  }
};

// A value as 1C passes it in; a text points into `keep`, which must outlive the variant. Kind::Other
// becomes a date, a type the object does not take.
tVariant HostVariant(const TValue& value, std::u16string& keep);
// A variant whose type is `vt` and whose bytes are all zero beside it.
tVariant RawVariant(unsigned short vt);

// One object of the component as 1C holds it: made by GetClassObject, called through its slots,
// destroyed by DestroyObject.
class TComponent {
 public:
  // `name`: the class to make (null: the first the library lists).
  TComponent(TNativeLibrary& library, TRecordingMemory& memory, const char16_t* name = nullptr);
  ~TComponent();
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  void* Object() const { return object_; }
  // DestroyObject's answer; the object is gone afterwards.
  long Destroy();

  bool Init(void* connection) { return Call<bool>(slot::Init, connection); }
  bool SetMemManager(void* memory) { return Call<bool>(slot::setMemManager, memory); }
  long GetInfo() { return Call<long>(slot::GetInfo); }
  void Done() { Call<void>(slot::Done); }
  bool RegisterExtensionAs(char16_t** name) { return Call<bool>(slot::RegisterExtensionAs, name); }
  long GetNProps() { return Call<long>(slot::GetNProps); }
  long FindProp(const char16_t* name) { return Call<long>(slot::FindProp, name); }
  const char16_t* GetPropName(long number, long alias) { return Call<const char16_t*>(slot::GetPropName, number, alias); }
  bool GetPropVal(long number, tVariant* value) { return Call<bool>(slot::GetPropVal, number, value); }
  bool SetPropVal(long number, tVariant* value) { return Call<bool>(slot::SetPropVal, number, value); }
  bool IsPropReadable(long number) { return Call<bool>(slot::IsPropReadable, number); }
  bool IsPropWritable(long number) { return Call<bool>(slot::IsPropWritable, number); }
  long GetNMethods() { return Call<long>(slot::GetNMethods); }
  long FindMethod(const char16_t* name) { return Call<long>(slot::FindMethod, name); }
  const char16_t* GetMethodName(long number, long alias) {
    return Call<const char16_t*>(slot::GetMethodName, number, alias);
  }
  long GetNParams(long number) { return Call<long>(slot::GetNParams, number); }
  bool GetParamDefValue(long method, long param, tVariant* value) {
    return Call<bool>(slot::GetParamDefValue, method, param, value);
  }
  bool HasRetVal(long number) { return Call<bool>(slot::HasRetVal, number); }
  bool CallAsProc(long number, tVariant* params, long size) { return Call<bool>(slot::CallAsProc, number, params, size); }
  bool CallAsFunc(long number, tVariant* result, tVariant* params, long size) {
    return Call<bool>(slot::CallAsFunc, number, result, params, size);
  }
  void SetLocale(const char16_t* locale) { Call<void>(slot::SetLocale, locale); }
  void SetUserInterfaceLanguageCode(const char16_t* code) { Call<void>(slot::SetUserInterfaceLanguageCode, code); }

  // What 1C does with a text the component returned: checks that the memory manager gave it and
  // that it ends within its block, copies it and frees it. False for null; a foreign text is
  // counted and not freed.
  bool TakeText(const char16_t* text, std::u16string& out);
  // The same for a variant the component filled; a text in it is taken over as above.
  TValue TakeValue(tVariant& value);

  // Conveniences on top: a name (empty for none), a property value, a function's value.
  std::u16string PropName(long number, long alias);
  std::u16string MethodName(long number, long alias);
  std::u16string Extension();
  TValue Prop(long number);
  // CallAsFunc with the parameters as 1C passes them; `ok` gets its answer. The parameters'
  // values afterwards (output parameters) go back into `params`.
  TValue Func(long number, std::vector<TValue>& params, bool& ok);
  // CallAsProc the same way; its answer.
  bool Proc(long number, std::vector<TValue>& params);

 private:
  template <typename R, typename... A>
  R Call(TSlot where, A... args) {
    void* self = static_cast<char*>(object_) + where.base * sizeof(void*);
    void* const* vtable = *static_cast<void* const* const*>(self);
    return reinterpret_cast<R (*)(void*, A...)>(vtable[where.index])(self, args...);
  }

  // CallAsFunc into `result`, or CallAsProc without one.
  bool Invoke(long number, tVariant* result, std::vector<TValue>& params);

  TNativeLibrary& library_;
  TRecordingMemory& memory_;
  void* object_ = nullptr;
};

// A text of a name table in UTF-8, for messages.
std::string Utf8(const std::u16string& text);
