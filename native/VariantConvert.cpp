/*
 * Converts 1C's tVariant to TValue and back, and wraps the host's parameter array so methods can
 * read and write it. Incoming texts are copied out of the host's buffers; outgoing ones are
 * allocated through the host's manager by HostString. TVariantParams keeps the block it last wrote
 * to each element, so a second write to that element frees the first.
 */
#include "VariantConvert.h"

#include "platform/CodePage.h"

#include <climits>
#include <cstring>
#include <string_view>

namespace {

// Values past 32 bits become Double, e.g. 3000000000 gives 3.0e9, exact for magnitudes up to 2^53.
TValue FromInt64(long long n) {
  if (n >= INT_MIN && n <= INT_MAX) return TValue::Int(static_cast<std::int32_t>(n));
  return TValue::Double(static_cast<double>(n));
}

// The whole union is zeroed so no old pointer or length survives.
void Clear(tVariant& v) {
  std::memset(&v, 0, sizeof v);
  v.vt = VTYPE_EMPTY;
}

}  // namespace

TValue FromVariant(const tVariant& v) {
  switch (v.vt) {
    // An omitted value converts as COM converts VT_EMPTY (0, an empty text); a Null is neither a
    // number nor a text, as COM's VT_NULL is not.
    case VTYPE_EMPTY: return TValue();
    case VTYPE_NULL: return TValue::Other();
    case VTYPE_I1: return TValue::Int(v.u.i8Val);
    case VTYPE_I2: return TValue::Int(v.u.shortVal);
    case VTYPE_I4: return TValue::Int(v.u.lVal);
    // 1C's table of value kinds names ERROR among the integer Numbers it may send.
    case VTYPE_ERROR: return TValue::Int(v.u.errCode);
    case VTYPE_INT: return TValue::Int(v.u.intVal);
    case VTYPE_UI1: return TValue::Int(v.u.ui8Val);
    case VTYPE_UI2: return TValue::Int(v.u.ushortVal);
    case VTYPE_UI4: return FromInt64(v.u.ulVal);
    case VTYPE_UINT: return FromInt64(v.u.uintVal);
    case VTYPE_I8: return FromInt64(v.u.llVal);
    case VTYPE_UI8:
      // Compared unsigned before any cast, so 2^63 becomes a large Double instead of wrapping to a
      // negative Int.
      return v.u.ullVal > static_cast<std::uint64_t>(INT_MAX) ? TValue::Double(static_cast<double>(v.u.ullVal))
                                                              : TValue::Int(static_cast<std::int32_t>(v.u.ullVal));
    case VTYPE_R4: return TValue::Double(v.u.fltVal);
    case VTYPE_R8: return TValue::Double(v.u.dblVal);
    case VTYPE_BOOL: return TValue::Bool(v.u.bVal);
    case VTYPE_PWSTR:
      // A null buffer is an empty text only with length 0; a null that claims characters gives
      // Other.
      if (!v.u.wstr.pwstrVal) return v.u.wstr.wstrLen == 0 ? TValue::Text(u"") : TValue::Other();
      return TValue::Text(std::u16string(v.u.wstr.pwstrVal, v.u.wstr.wstrLen));
    case VTYPE_PSTR:
      // Narrow texts of a Linux host are UTF-8.
      if (!v.u.str.pstrVal) return v.u.str.strLen == 0 ? TValue::Text(u"") : TValue::Other();
      return TValue::Text(cp::Utf8ToUtf16(std::string_view(v.u.str.pstrVal, v.u.str.strLen)));
    default:
      return TValue::Other();
  }
}

WCHAR_T* HostString(const std::u16string& text, IMemoryManager* memory) {
  if (!memory) return nullptr;
  void* block = nullptr;
  // Room for the characters and the terminating zero: a 5-character text asks for 6 WCHAR_T.
  const unsigned long bytes = static_cast<unsigned long>((text.size() + 1) * sizeof(WCHAR_T));
  // A false answer and a null block both count as no memory.
  if (!memory->AllocMemory(&block, bytes) || !block) return nullptr;
  auto* out = static_cast<WCHAR_T*>(block);
  std::memcpy(out, text.data(), text.size() * sizeof(WCHAR_T));
  out[text.size()] = 0;
  return out;
}

bool ToVariant(const TValue& value, tVariant& v, IMemoryManager* memory) {
  // Cleared first, so Other and a failed text both leave the variant empty.
  Clear(v);
  switch (value.kind) {
    case TValue::Kind::Int: v.vt = VTYPE_I4; v.u.lVal = value.i; break;
    case TValue::Kind::Double: v.vt = VTYPE_R8; v.u.dblVal = value.d; break;
    case TValue::Kind::Bool: v.vt = VTYPE_BOOL; v.u.bVal = value.b; break;
    case TValue::Kind::Text: {
      WCHAR_T* text = HostString(value.text, memory);
      if (!text) return false;
      v.vt = VTYPE_PWSTR;
      v.u.wstr.pwstrVal = text;
      v.u.wstr.wstrLen = static_cast<std::uint32_t>(value.text.size());
      break;
    }
    default: break;  // stays empty
  }
  return true;
}

// A null array or a negative size counts 0 elements, and a size above INT_MAX counts INT_MAX;
// written_ gets one null slot per counted element.
TVariantParams::TVariantParams(tVariant* params, long size, IMemoryManager* memory)
    : params_(params), count_(!params || size < 0 ? 0 : size > INT_MAX ? INT_MAX : static_cast<int>(size)),
      memory_(memory), written_(static_cast<std::size_t>(count_), nullptr) {}

TValue TVariantParams::Get(int index) const {
  if (index < 0 || index >= count_) throw EParamError("parameter " + std::to_string(index) + " is missing");
  return FromVariant(params_[index]);
}

void TVariantParams::Set(int index, const TValue& value) {
  if (index < 0 || index >= count_) throw EParamError("parameter " + std::to_string(index) + " is missing");
  // Built aside first: a failed write leaves the host's element as it was.
  tVariant out;
  if (!ToVariant(value, out, memory_))
    throw EParamError(A("Параметр ") + std::to_string(index) + A(" не записан: 1С не выделила память для строки"));
  WCHAR_T*& mine = written_[static_cast<std::size_t>(index)];
  // The earlier block is freed only while the element still holds exactly that text.
  if (mine && params_[index].vt == VTYPE_PWSTR && params_[index].u.wstr.pwstrVal == mine) {
    void* block = mine;
    memory_->FreeMemory(&block);
  }
  params_[index] = out;
  // The slot is cleared for a non-text so the next Set frees nothing.
  mine = out.vt == VTYPE_PWSTR ? out.u.wstr.pwstrVal : nullptr;
}
