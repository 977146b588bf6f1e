#pragma once
// The host's numbered-list object as 1C:Enterprise hands it to a fiscal driver: an automation
// object whose elements are VARIANTs, reached only late-bound through Count, Get and Set. It can
// be told to fail, as a host's object may.
#include <windows.h>
#include <oaidl.h>

#include <vector>

class THostList final : public IDispatch {
 public:
  // `count` empty elements; the object lives until its last reference goes.
  explicit THostList(long count);
  THostList(const THostList&) = delete;
  THostList& operator=(const THostList&) = delete;

  // Stores a copy of the value; the caller keeps its own.
  void Put(long index, const VARIANT& value);
  void PutInt(long index, long value);
  void PutText(long index, const wchar_t* text);
  // A copy of the element (empty outside the list).
  VARIANT At(long index) const;
  long Size() const { return static_cast<long>(elements_.size()); }

  // Get of this element raises an exception (-1: none), and every Count fails.
  long failingGet = -1;
  bool failingCount = false;
  int getCalls = 0;

  STDMETHODIMP QueryInterface(REFIID riid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP GetTypeInfoCount(UINT* count) override;
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                      UINT* argError) override;

 private:
  ~THostList();
  HRESULT Raise(EXCEPINFO* exception, const wchar_t* text);

  LONG refs_ = 1;
  std::vector<VARIANT> elements_;
};
