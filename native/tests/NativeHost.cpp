/*
 * Plays 1C's side of the Native API for the tests: loads the component library and resolves its
 * five exports, lends memory through a manager that records each block's address and size, records
 * AddError calls, and converts values between TValue and tVariant. A TComponent holds one object
 * made by GetClassObject; every text or value the component hands back goes through TakeText or
 * TakeValue, which check the block against the memory manager's records and release it. What is
 * still recorded at the end is what the component never gave back.
 */
#include "NativeHost.h"

#include "platform/CodePage.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

// ---- The library -----------------------------------------------------------------------------

TNativeLibrary::TNativeLibrary(const std::string& path) {
  // RTLD_NOW resolves all of the library's symbols at once, so a missing dependency fails here
  // rather than at the first call; RTLD_LOCAL keeps its symbols out of the global namespace.
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* why = dlerror();
    error_ = why ? why : "dlopen failed";
    return;
  }
  GetClassNames = reinterpret_cast<GetClassNamesFn>(Symbol("GetClassNames"));
  GetClassObject = reinterpret_cast<GetClassObjectFn>(Symbol("GetClassObject"));
  DestroyObject = reinterpret_cast<DestroyObjectFn>(Symbol("DestroyObject"));
  SetPlatformCapabilities = reinterpret_cast<SetPlatformCapabilitiesFn>(Symbol("SetPlatformCapabilities"));
  GetAttachType = reinterpret_cast<GetAttachTypeFn>(Symbol("GetAttachType"));
  // The handle stays open when an export is missing; only the error text records it.
  if (!GetClassNames || !GetClassObject || !DestroyObject || !SetPlatformCapabilities || !GetAttachType)
    error_ = "the library lacks one of the five exports";
}

TNativeLibrary::~TNativeLibrary() {
  if (handle_) dlclose(handle_);
}

void* TNativeLibrary::Symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

// ---- Memory ----------------------------------------------------------------------------------

TRecordingMemory::~TRecordingMemory() {
  // Blocks the component never handed back are freed here, after the counters have already
  // reported them.
  for (const auto& b : blocks_) std::free(const_cast<void*>(b.first));
}

bool TRecordingMemory::AllocMemory(void** pMemory, unsigned long ulCountByte) {
  if (!pMemory) return false;
  *pMemory = nullptr;
  // With failAllocations set every allocation fails, and *pMemory is already null.
  if (failAllocations) return false;
  // A zero-byte request still gets a distinct one-byte block so its address can be recorded; the
  // memset below then writes nothing.
  void* block = std::malloc(ulCountByte ? ulCountByte : 1);
  if (!block) return false;
  // Not zeroed, as 1C's is not: a text without its terminator shows.
  std::memset(block, 0xCD, ulCountByte);
  // The size recorded here is what Owns reports, and it bounds the text scans in TakeText and
  // TakeValue.
  blocks_[block] = ulCountByte;
  ++allocations;
  *pMemory = block;
  return true;
}

void TRecordingMemory::FreeMemory(void** pMemory) {
  // A block the host has not taken yet is one the component made during the call and gave up
  // before handing it over; anything else is not the component's to free.
  std::size_t size = 0;
  // A null pointer, a null block or an address this manager never lent all count as
  // componentFrees, which CheckMemory requires to be zero.
  if (!pMemory || !*pMemory || !Owns(*pMemory, size)) {
    ++componentFrees;
    return;
  }
  ++scratchFrees;
  Release(*pMemory);
  *pMemory = nullptr;
}

bool TRecordingMemory::Owns(const void* block, std::size_t& size) const {
  const auto it = blocks_.find(block);
  if (it == blocks_.end()) return false;
  size = it->second;
  return true;
}

void TRecordingMemory::Release(const void* block) {
  const auto it = blocks_.find(block);
  if (it == blocks_.end()) return;
  blocks_.erase(it);
  std::free(const_cast<void*>(block));
}

// ---- The connection --------------------------------------------------------------------------

bool TRecordingConnection::AddError(unsigned short wcode, const char16_t* source, const char16_t* descr, long scode) {
  // Null texts are stored as empty ones, so each record always holds two strings.
  errors.push_back({wcode, source ? source : u"", descr ? descr : u"", scode});
  return true;
}

// ---- Values ----------------------------------------------------------------------------------

tVariant RawVariant(unsigned short vt) {
  tVariant v;
  // Zeroing the whole variant leaves the unused union bytes and cbElements at zero.
  std::memset(&v, 0, sizeof v);
  v.vt = vt;
  return v;
}

tVariant HostVariant(const TValue& value, std::u16string& keep) {
  switch (value.kind) {
    case TValue::Kind::Int: {
      tVariant v = RawVariant(vtype::I4);
      v.lVal = value.i;
      return v;
    }
    case TValue::Kind::Double: {
      tVariant v = RawVariant(vtype::R8);
      v.dblVal = value.d;
      return v;
    }
    case TValue::Kind::Bool: {
      tVariant v = RawVariant(vtype::Bool);
      v.bVal = value.b;
      return v;
    }
    case TValue::Kind::Text: {
      keep = value.text;
      tVariant v = RawVariant(vtype::Pwstr);
      // The variant points into keep, so the caller must keep it alive through the call; Invoke
      // compares against keep.data() to find arguments the component left alone.
      v.pwstrVal = keep.data();
      v.wstrLen = static_cast<std::uint32_t>(keep.size());
      return v;
    }
    case TValue::Kind::Other: {
      // Other is sent as a Date variant, a type TakeValue reads back only as Other.
      tVariant v = RawVariant(vtype::Date);
      v.date = 45000.5;
      return v;
    }
    default:
      return RawVariant(vtype::Empty);
  }
}

std::string Utf8(const std::u16string& text) { return cp::Utf16ToUtf8(text); }

// ---- An object -------------------------------------------------------------------------------

TComponent::TComponent(TNativeLibrary& library, TRecordingMemory& memory, const char16_t* name)
    : library_(library), memory_(memory) {
  if (!library_.Loaded()) return;
  std::u16string first;
  if (!name) {
    const char16_t* names = library_.GetClassNames();
    // Without a name the first class of the bar-separated list is used: "A|B" gives "A", and a
    // list without a bar gives the whole list.
    first = names ? std::u16string(names).substr(0, std::u16string(names).find(u'|')) : std::u16string();
  }
  library_.GetClassObject(name ? name : first.c_str(), &object_);
}

TComponent::~TComponent() { Destroy(); }

long TComponent::Destroy() {
  if (!object_) return -1;
  return library_.DestroyObject(&object_);
}

bool TComponent::TakeText(const char16_t* text, std::u16string& out) {
  out.clear();
  if (!text) return false;
  std::size_t size = 0;
  if (!memory_.Owns(text, size)) {
    ++memory_.foreign;
    // A text from foreign memory is read up to its terminator but not released, since this manager
    // does not own it.
    out = text;  // still read, to show what came
    return true;
  }
  // A 10-byte block holds 5 units; if none of the 5 is zero, n reaches 5 and the text counts as
  // foreign.
  const std::size_t units = size / sizeof(char16_t);
  std::size_t n = 0;
  while (n < units && text[n] != 0) ++n;
  if (n == units) ++memory_.foreign;  // no terminator inside the block: 1C would read beyond it
  out.assign(text, n);
  memory_.Release(text);
  return true;
}

TValue TComponent::TakeValue(tVariant& v) {
  switch (v.vt) {
    case vtype::Empty: return TValue();
    case vtype::I4: return TValue::Int(v.lVal);
    case vtype::R8: return TValue::Double(v.dblVal);
    case vtype::Bool: return TValue::Bool(v.bVal);
    case vtype::Pwstr: {
      std::size_t size = 0;
      // The declared length must fit inside the block: an 8-byte block with wstrLen 5 needs 10
      // bytes and is counted as foreign.
      if (!v.pwstrVal || !memory_.Owns(v.pwstrVal, size) || size < v.wstrLen * sizeof(char16_t)) {
        ++memory_.foreign;
        return TValue::Other();
      }
      TValue out = TValue::Text(std::u16string(v.pwstrVal, v.wstrLen));
      memory_.Release(v.pwstrVal);
      // Resetting the variant keeps it from pointing at the block just freed.
      v = RawVariant(vtype::Empty);
      return out;
    }
    default: return TValue::Other();  // a type the object never gives
  }
}

std::u16string TComponent::PropName(long number, long alias) {
  std::u16string name;
  TakeText(GetPropName(number, alias), name);
  return name;
}

std::u16string TComponent::MethodName(long number, long alias) {
  std::u16string name;
  TakeText(GetMethodName(number, alias), name);
  return name;
}

std::u16string TComponent::Extension() {
  char16_t* name = nullptr;
  std::u16string out;
  if (RegisterExtensionAs(&name)) TakeText(name, out);
  return out;
}

TValue TComponent::Prop(long number) {
  tVariant v = RawVariant(vtype::Empty);
  // A refused read gives Other, which the script's Get step treats as a failure.
  if (!GetPropVal(number, &v)) return TValue::Other();
  return TakeValue(v);
}

TValue TComponent::Func(long number, std::vector<TValue>& params, bool& ok) {
  tVariant result = RawVariant(vtype::Empty);
  ok = Invoke(number, &result, params);
  // The result is taken only when the call succeeded; otherwise the caller gets Other.
  return ok ? TakeValue(result) : TValue::Other();
}

bool TComponent::Proc(long number, std::vector<TValue>& params) { return Invoke(number, nullptr, params); }

bool TComponent::Invoke(long number, tVariant* result, std::vector<TValue>& params) {
  std::vector<std::u16string> keep(params.size());
  std::vector<tVariant> args;
  for (std::size_t i = 0; i < params.size(); ++i) args.push_back(HostVariant(params[i], keep[i]));
  // An empty parameter list goes to the component as a null array with size 0.
  tVariant* array = args.empty() ? nullptr : args.data();
  const long size = static_cast<long>(args.size());
  const bool ok = result ? CallAsFunc(number, result, array, size) : CallAsProc(number, array, size);
  for (std::size_t i = 0; i < params.size(); ++i) {
    // An element the component did not write is still the host's own text.
    if (args[i].vt == vtype::Pwstr && args[i].pwstrVal == keep[i].data()) continue;
    // Whatever the component wrote into an argument replaces the parameter, which is how output
    // parameters reach the caller.
    params[i] = TakeValue(args[i]);
  }
  return ok;
}
