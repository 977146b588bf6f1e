#pragma once
// 1C:Enterprise's Native API as the component sees it, declared by us: the variant the host and
// the component exchange values in, the component's interfaces in the host's vtable order, and
// the host's memory manager and connection. Names are those of 1C's SDK so that a reader who knows
// the SDK finds his way; the layout is the one a g++ build of the SDK gives on x86-64 Linux.
//
// Only Linux is served this way: 1C on Windows is an MSVC program and calls vtable slots as MSVC
// lays them out (one destructor slot), which MinGW does not produce.
#include <cstddef>
#include <cstdint>
#include <ctime>

// 1C's text unit: UTF-16, two bytes on every system (not Linux's four-byte wchar_t).
using WCHAR_T = char16_t;
using TYPEVAR = unsigned short;
// An OLE date: days since 1899-12-30.
using DATE = double;
struct IID {
  unsigned char bytes[16];
};

// The variant's type numbers. They are 1C's own, not COM's VT_*.
enum ENUMVAR : TYPEVAR {
  VTYPE_EMPTY = 0,
  VTYPE_NULL = 1,
  VTYPE_I2 = 2,
  VTYPE_I4 = 3,
  VTYPE_R4 = 4,
  VTYPE_R8 = 5,
  VTYPE_DATE = 6,
  VTYPE_TM = 7,
  VTYPE_PSTR = 8,
  VTYPE_INTERFACE = 9,
  VTYPE_ERROR = 10,
  VTYPE_BOOL = 11,
  VTYPE_VARIANT = 12,
  VTYPE_I1 = 13,
  VTYPE_UI1 = 14,
  VTYPE_UI2 = 15,
  VTYPE_UI4 = 16,
  VTYPE_I8 = 17,
  VTYPE_UI8 = 18,
  VTYPE_INT = 19,
  VTYPE_UINT = 20,
  VTYPE_HRESULT = 21,
  VTYPE_PWSTR = 22,
  VTYPE_BLOB = 23,
  VTYPE_CLSID = 24,
  VTYPE_VECTOR = 0x1000,
  VTYPE_ARRAY = 0x2000,
  VTYPE_BYREF = 0x4000,
};

// Default packing on purpose: the host was built with it.
struct tVariant {
  union {
    std::int8_t i8Val;
    std::int16_t shortVal;
    std::int32_t lVal;
    int intVal;
    unsigned int uintVal;
    std::int64_t llVal;
    std::uint8_t ui8Val;
    std::uint16_t ushortVal;
    std::uint32_t ulVal;
    std::uint64_t ullVal;
    std::int32_t errCode;
    long hRes;
    float fltVal;
    double dblVal;
    bool bVal;
    char chVal;
    wchar_t wchVal;
    DATE date;
    IID IDVal;
    tVariant* pvarVal;
    struct tm tmVal;
    struct {
      void* pInterfaceVal;
      IID InterfaceID;
    } iface;
    struct {
      char* pstrVal;
      std::uint32_t strLen;  // bytes
    } str;
    struct {
      WCHAR_T* pwstrVal;
      std::uint32_t wstrLen;  // UTF-16 units, no terminator
    } wstr;
  } u;
  std::uint32_t cbElements;
  TYPEVAR vt;
};

static_assert(sizeof(void*) != 8 || (sizeof(tVariant) == 64 && alignof(tVariant) == 8 &&
                                     offsetof(tVariant, cbElements) == 56 && offsetof(tVariant, vt) == 60),
              "tVariant must have the layout 1C's x86-64 Linux build has");

// The host's allocator for everything the component hands back.
class IMemoryManager {
 public:
  virtual ~IMemoryManager() {}
  virtual bool AllocMemory(void** pMemory, unsigned long ulCountByte) = 0;
  virtual void FreeMemory(void** pMemory) = 0;
};

// Message kinds of AddError. The MSGBOX ones show a dialog; the others go to the message window.
enum : unsigned short {
  ADDIN_E_NONE = 1000,
  ADDIN_E_ORDINARY = 1001,
  ADDIN_E_ATTENTION = 1002,
  ADDIN_E_IMPORTANT = 1003,
  ADDIN_E_VERY_IMPORTANT = 1004,
  ADDIN_E_INFO = 1005,
  ADDIN_E_FAIL = 1006,
  ADDIN_E_MSGBOX_ATTENTION = 1007,
  ADDIN_E_MSGBOX_INFO = 1008,
  ADDIN_E_MSGBOX_FAIL = 1009,
};

// The host's connection, handed to Init. The component only reports errors through it.
class IAddInDefBase {
 public:
  virtual ~IAddInDefBase() {}
  virtual bool AddError(unsigned short wcode, const WCHAR_T* source, const WCHAR_T* descr, long scode) = 0;
  virtual bool Read(WCHAR_T* wszPropName, tVariant* pVal, long* pErrCode, WCHAR_T** errDescriptor) = 0;
  virtual bool Write(WCHAR_T* wszPropName, tVariant* pVar) = 0;
  virtual bool RegisterProfileAs(WCHAR_T* wszProfileName) = 0;
  virtual bool SetEventBufferDepth(long lDepth) = 0;
  virtual long GetEventBufferDepth() = 0;
  virtual bool ExternalEvent(WCHAR_T* wszSource, WCHAR_T* wszMessage, WCHAR_T* wszData) = 0;
  virtual void CleanEventBuffer() = 0;
  virtual bool SetStatusLine(WCHAR_T* wszStatusLine) = 0;
  virtual void ResetStatusLine() = 0;
};

class IInitDoneBase {
 public:
  virtual ~IInitDoneBase() {}
  virtual bool Init(void* disp) = 0;
  virtual bool setMemManager(void* mem) = 0;
  virtual long GetInfo() = 0;
  virtual void Done() = 0;
};

class ILanguageExtenderBase {
 public:
  virtual ~ILanguageExtenderBase() {}
  virtual bool RegisterExtensionAs(WCHAR_T** wsExtensionName) = 0;
  virtual long GetNProps() = 0;
  virtual long FindProp(const WCHAR_T* wsPropName) = 0;
  virtual const WCHAR_T* GetPropName(long lPropNum, long lPropAlias) = 0;
  virtual bool GetPropVal(const long lPropNum, tVariant* pvarPropVal) = 0;
  virtual bool SetPropVal(const long lPropNum, tVariant* varPropVal) = 0;
  virtual bool IsPropReadable(const long lPropNum) = 0;
  virtual bool IsPropWritable(const long lPropNum) = 0;
  virtual long GetNMethods() = 0;
  virtual long FindMethod(const WCHAR_T* wsMethodName) = 0;
  virtual const WCHAR_T* GetMethodName(const long lMethodNum, const long lMethodAlias) = 0;
  virtual long GetNParams(const long lMethodNum) = 0;
  virtual bool GetParamDefValue(const long lMethodNum, const long lParamNum, tVariant* pvarParamDefValue) = 0;
  virtual bool HasRetVal(const long lMethodNum) = 0;
  virtual bool CallAsProc(const long lMethodNum, tVariant* paParams, const long lSizeArray) = 0;
  virtual bool CallAsFunc(const long lMethodNum, tVariant* pvarRetValue, tVariant* paParams,
                          const long lSizeArray) = 0;
};

class LocaleBase {
 public:
  virtual ~LocaleBase() {}
  virtual void SetLocale(const WCHAR_T* loc) = 0;
};

class UserLanguageBase {
 public:
  virtual ~UserLanguageBase() {}
  virtual void SetUserInterfaceLanguageCode(const WCHAR_T* lang) = 0;
};

// What GetClassObject hands out: four vtables, the IInitDoneBase one first.
class IComponentBase : public IInitDoneBase, public ILanguageExtenderBase, public LocaleBase, public UserLanguageBase {
 public:
  ~IComponentBase() override {}
};

// The level of platform services the host offers and the component uses.
enum AppCapabilities {
  eAppCapabilitiesInvalid = -1,
  eAppCapabilities1 = 1,
  eAppCapabilities2 = 2,
  eAppCapabilities3 = 3,
  eAppCapabilitiesLast = eAppCapabilities3,
};

// Where the component may run: in the host's process, in a separate one, or either.
enum AttachType {
  eCanAttachNotIsolated = 1,
  eCanAttachIsolated = 2,
  eCanAttachAny = 3,
};
