#pragma once
// The connection object a host hands to an add-in's Init: IDispatch for identity, plus the three
// host interfaces the add-ins ask for. Any of them can be withheld to see how Init copes.
#include "com/AddInInterfaces.h"

class THostConnection final : public IDispatch, public IExtWndsSupport, public IErrorLog, public IAsyncEvent {
 public:
  bool offerWindows = true;
  HWND mainFrame = nullptr;
  int mainFrameCalls = 0;

  STDMETHODIMP QueryInterface(REFIID riid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override { return --refs_; }  // lives on the host's stack

  STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }

  STDMETHODIMP GetAppMainFrame(HWND* hwnd) override;
  STDMETHODIMP GetAppMDIFrame(HWND* hwnd) override;
  STDMETHODIMP CreateAddInWindow(BSTR, BSTR, long, long, RECT*, long, HWND*, IDispatch**) override { return E_NOTIMPL; }

  STDMETHODIMP AddError(LPCOLESTR, EXCEPINFO*) override { return S_OK; }

  STDMETHODIMP SetEventBufferDepth(long) override { return S_OK; }
  STDMETHODIMP GetEventBufferDepth(long* depth) override;
  STDMETHODIMP ExternalEvent(BSTR, BSTR, BSTR) override { return S_OK; }
  STDMETHODIMP CleanBuffer() override { return S_OK; }

  ULONG References() const { return refs_; }

 private:
  ULONG refs_ = 1;
};
