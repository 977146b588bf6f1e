/*
 * Implements the host's list object. The test fills its VARIANT elements through Put, PutInt and
 * PutText and reads them through At, while the add-in reaches them late-bound: GetIDsOfNames turns
 * an English or Russian member name into one of three DISPIDs, and Invoke dispatches on that
 * DISPID. Get and Set raise a dispatch exception for an index outside the list, and failingGet and
 * failingCount make a chosen Get or every Count raise. The object deletes itself when Release
 * brings its count to zero.
 */
#include "HostList.h"

#include <oleauto.h>

#include <cwchar>

namespace {

constexpr DISPID kCount = 1, kGet = 2, kSet = 3;

// An argument as a whole number: the index of Get and Set.
bool IndexOf(VARIANT& arg, long& index) {
  VARIANT v;
  VariantInit(&v);
  // With no flags, VariantChangeType also turns a VT_R8 2.0 or a VT_BSTR "2" into 2, so the add-in
  // need not pass a VT_I4 index. The result is a plain VT_I4 and needs no clearing.
  if (FAILED(VariantChangeType(&v, &arg, 0, VT_I4))) return false;
  index = V_I4(&v);
  return true;
}

}  // namespace

THostList::THostList(long count) : elements_(static_cast<std::size_t>(count)) {
  for (VARIANT& v : elements_) VariantInit(&v);
}

THostList::~THostList() {
  for (VARIANT& v : elements_) VariantClear(&v);
}

void THostList::Put(long index, const VARIANT& value) {
  // An index outside the list is dropped without notice. ValidList(6), for example, writes index
  // 13 only when the size is above 13, but its writes to 5 and 6 reach only index 5.
  if (index < 0 || index >= Size()) return;
  // VariantCopy clears the old element before copying, so overwriting a text or object element
  // does not leak it.
  VariantCopy(&elements_[static_cast<std::size_t>(index)], const_cast<VARIANT*>(&value));
}

void THostList::PutInt(long index, long value) {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_I4;
  V_I4(&v) = value;
  Put(index, v);
}

void THostList::PutText(long index, const wchar_t* text) {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_BSTR;
  V_BSTR(&v) = SysAllocString(text);
  Put(index, v);
  VariantClear(&v);
}

VARIANT THostList::At(long index) const {
  VARIANT v;
  VariantInit(&v);
  if (index >= 0 && index < Size()) VariantCopy(&v, const_cast<VARIANT*>(&elements_[static_cast<std::size_t>(index)]));
  return v;
}

STDMETHODIMP THostList::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IDispatch)) return E_NOINTERFACE;
  *out = static_cast<IDispatch*>(this);
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) THostList::Release() {
  // When the count reaches zero the private destructor runs and clears every element.
  const LONG n = InterlockedDecrement(&refs_);
  if (n == 0) delete this;
  return static_cast<ULONG>(n);
}

STDMETHODIMP THostList::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

STDMETHODIMP THostList::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (!names || !ids || count != 1) return E_INVALIDARG;
  // 1C's names of these members, in either language, in any case.
  struct Name {
    const wchar_t* en;
    const wchar_t* ru;
    DISPID id;
  } known[] = {{L"Count", L"Количество", kCount}, {L"Get", L"Получить", kGet}, {L"Set", L"Установить", kSet}};
  for (const Name& n : known) {
    if (_wcsicmp(names[0], n.en) == 0 || _wcsicmp(names[0], n.ru) == 0) {
      ids[0] = n.id;
      return S_OK;
    }
  }
  ids[0] = DISPID_UNKNOWN;
  return DISP_E_UNKNOWNNAME;
}

// The exception is filled only when the caller passed a structure for it, but DISP_E_EXCEPTION is
// returned either way.
HRESULT THostList::Raise(EXCEPINFO* exception, const wchar_t* text) {
  if (exception) {
    *exception = EXCEPINFO{};
    exception->scode = DISP_E_EXCEPTION;
    exception->bstrSource = SysAllocString(L"Массив");
    exception->bstrDescription = SysAllocString(text);
  }
  return DISP_E_EXCEPTION;
}

STDMETHODIMP THostList::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result,
                               EXCEPINFO* exception, UINT*) {
  const UINT argc = params ? params->cArgs : 0;
  switch (id) {
    case kCount:
      // This is checked before the argument count, so every Count fails while the flag is set.
      if (failingCount) return Raise(exception, L"Количество недоступно");
      if (argc != 0) return DISP_E_BADPARAMCOUNT;
      if (result) {
        VariantInit(result);
        V_VT(result) = VT_I4;
        V_I4(result) = Size();
      }
      return S_OK;
    case kGet: {
      // Every Get request is counted here, including ones rejected below for a bad argument count
      // or index type.
      ++getCalls;
      long index = 0;
      if (argc != 1) return DISP_E_BADPARAMCOUNT;
      if (!IndexOf(params->rgvarg[0], index)) return DISP_E_TYPEMISMATCH;
      if (index == failingGet) return Raise(exception, L"Ошибка получения значения");
      if (index < 0 || index >= Size()) return Raise(exception, L"Индекс находится за границами диапазона");
      // At returns a copy, so the add-in owns the result and the stored element stays unchanged.
      if (result) *result = At(index);
      return S_OK;
    }
    case kSet: {
      long index = 0;
      if (argc != 2) return DISP_E_BADPARAMCOUNT;
      // Arguments arrive last first: the value, then the index.
      if (!IndexOf(params->rgvarg[1], index)) return DISP_E_TYPEMISMATCH;
      if (index < 0 || index >= Size()) return Raise(exception, L"Индекс находится за границами диапазона");
      // Put stores a copy, so rgvarg stays the caller's to clear.
      Put(index, params->rgvarg[0]);
      return S_OK;
    }
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
}
