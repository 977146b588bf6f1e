#pragma once
// The Native API as a host sees it, written for the host simulator from our description of 1C's
// interface and nothing else: the simulator never includes the component's own declarations, so
// a slot or an offset the component got wrong shows here as a wrong answer instead of agreeing
// with itself. The component is called through the slot numbers of the description (Itanium
// ABI: two destructor slots first); the host's own interfaces are real classes, since the
// component calls them as such.
#include <cstddef>
#include <cstdint>
#include <ctime>

// The variant in the SDK's default spelling (anonymous union and structs).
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
    double date;
    unsigned char IDVal[16];
    tVariant* pvarVal;
    struct tm tmVal;
    struct {
      void* pInterfaceVal;
      unsigned char InterfaceID[16];
    };
    struct {
      char* pstrVal;
      std::uint32_t strLen;
    };
    struct {
      char16_t* pwstrVal;
      std::uint32_t wstrLen;
    };
  };
  std::uint32_t cbElements;
  unsigned short vt;
};

// The figures of the description for x86-64 Linux.
static_assert(sizeof(void*) == 8, "the simulator plays 1C for x86-64 Linux");
static_assert(sizeof(tVariant) == 64, "tVariant is 64 bytes");
static_assert(alignof(tVariant) == 8, "tVariant is aligned to 8");
static_assert(offsetof(tVariant, cbElements) == 56, "cbElements is at 56");
static_assert(offsetof(tVariant, vt) == 60, "vt is at 60");
static_assert(offsetof(tVariant, strLen) == 8 && offsetof(tVariant, wstrLen) == 8, "text lengths follow the pointer");
static_assert(sizeof(struct tm) == 56, "struct tm is 56 bytes");
static_assert(sizeof(char16_t) == 2, "WCHAR_T is two bytes");

// Type numbers (not COM's).
namespace vtype {
constexpr unsigned short Empty = 0, Null = 1, I2 = 2, I4 = 3, R4 = 4, R8 = 5, Date = 6, Tm = 7, Pstr = 8,
                         Interface = 9, Error = 10, Bool = 11, Variant = 12, I1 = 13, Ui1 = 14, Ui2 = 15,
                         Ui4 = 16, I8 = 17, Ui8 = 18, Int = 19, Uint = 20, Hresult = 21, Pwstr = 22, Blob = 23,
                         Clsid = 24, Vector = 0x1000, Array = 0x2000, Byref = 0x4000;
}

// AddError's message kinds.
namespace addin_e {
constexpr unsigned short Fail = 1006, MsgboxFail = 1009;
}

// The host's memory manager and connection, in their slot order (checked by the simulator).
class IMemoryManager {
 public:
  virtual ~IMemoryManager() {}
  virtual bool AllocMemory(void** pMemory, unsigned long ulCountByte) = 0;
  virtual void FreeMemory(void** pMemory) = 0;
};

struct IInterface {};
enum Interfaces { eIMsgBox = 0, eIPlatformInfo, eIAttachedInfo };

class IAddInDefBase {
 public:
  virtual ~IAddInDefBase() {}
  virtual bool AddError(unsigned short wcode, const char16_t* source, const char16_t* descr, long scode) = 0;
  virtual bool Read(char16_t* wszPropName, tVariant* pVal, long* pErrCode, char16_t** errDescriptor) = 0;
  virtual bool Write(char16_t* wszPropName, tVariant* pVar) = 0;
  virtual bool RegisterProfileAs(char16_t* wszProfileName) = 0;
  virtual bool SetEventBufferDepth(long lDepth) = 0;
  virtual long GetEventBufferDepth() = 0;
  virtual bool ExternalEvent(char16_t* wszSource, char16_t* wszMessage, char16_t* wszData) = 0;
  virtual void CleanEventBuffer() = 0;
  virtual bool SetStatusLine(char16_t* wszStatusLine) = 0;
  virtual void ResetStatusLine() = 0;
};

class IAddInDefBaseEx : public IAddInDefBase {
 public:
  virtual IInterface* GetInterface(Interfaces iface) = 0;
};

// Where the component's methods are: which of its four vtable pointers (0 at the object's
// address, then one pointer size apart) and which slot of that vtable.
struct TSlot {
  int base;
  int index;
};

namespace slot {
// IInitDoneBase
constexpr TSlot Init{0, 2}, setMemManager{0, 3}, GetInfo{0, 4}, Done{0, 5};
// ILanguageExtenderBase
constexpr TSlot RegisterExtensionAs{1, 2}, GetNProps{1, 3}, FindProp{1, 4}, GetPropName{1, 5}, GetPropVal{1, 6},
    SetPropVal{1, 7}, IsPropReadable{1, 8}, IsPropWritable{1, 9}, GetNMethods{1, 10}, FindMethod{1, 11},
    GetMethodName{1, 12}, GetNParams{1, 13}, GetParamDefValue{1, 14}, HasRetVal{1, 15}, CallAsProc{1, 16},
    CallAsFunc{1, 17};
// LocaleBase, UserLanguageBase
constexpr TSlot SetLocale{2, 2}, SetUserInterfaceLanguageCode{3, 2};
}  // namespace slot

// The exported functions.
using GetClassNamesFn = const char16_t* (*)();
using GetClassObjectFn = long (*)(const char16_t* wsName, void** pIntf);
using DestroyObjectFn = long (*)(void** pIntf);
using SetPlatformCapabilitiesFn = int (*)(int capabilities);
using GetAttachTypeFn = int (*)();

constexpr int kAppCapabilitiesLast = 3;
constexpr int kCanAttachAny = 3;
