#pragma once
// IUnknown for the library's objects that offer one interface (the class factory, the settings
// page): QueryInterface for IUnknown and that interface, and a reference count that deletes the
// object with its last reference. And the creation every class factory of the library does.
#include <windows.h>
#include <unknwn.h>

#include <new>

template <class Interface, const IID& InterfaceId>
class TComObject : public Interface {
 public:
  virtual ~TComObject() = default;

  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, InterfaceId)) return E_NOINTERFACE;
    *out = static_cast<Interface*>(this);
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
  STDMETHODIMP_(ULONG) Release() override {
    const LONG n = InterlockedDecrement(&refs_);
    if (n == 0) delete this;
    return static_cast<ULONG>(n);
  }

 private:
  LONG refs_ = 1;
};

// A new object of class T (born with one reference), handed out as the requested interface; the
// object goes again when it has none.
template <class T>
HRESULT CreateComObject(REFIID riid, void** out) {
  auto* obj = new (std::nothrow) T();
  if (!obj) return E_OUTOFMEMORY;
  const HRESULT hr = obj->QueryInterface(riid, out);
  obj->Release();
  return hr;
}
