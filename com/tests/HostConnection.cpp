/*
 * Implements the test host's connection object. QueryInterface hands out IDispatch, the window
 * support (only while offerWindows is set), the error log and the event sink, and AddRefs each
 * one, so References shows whether Init and Done released them.
 */
#include "HostConnection.h"

STDMETHODIMP THostConnection::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch))
    *out = static_cast<IDispatch*>(this);
  else if (IsEqualIID(riid, IID_IExtWndsSupport) && offerWindows)
    *out = static_cast<IExtWndsSupport*>(this);
  else if (IsEqualIID(riid, IID_IErrorLogHost))
    *out = static_cast<IErrorLog*>(this);
  else if (IsEqualIID(riid, IID_IAsyncEvent))
    *out = static_cast<IAsyncEvent*>(this);
  else
    return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

STDMETHODIMP THostConnection::GetAppMainFrame(HWND* hwnd) {
  // Counted before the pointer check, so a call with a null pointer still shows in mainFrameCalls.
  ++mainFrameCalls;
  if (!hwnd) return E_POINTER;
  *hwnd = mainFrame;
  return S_OK;
}

STDMETHODIMP THostConnection::GetAppMDIFrame(HWND* hwnd) {
  if (!hwnd) return E_POINTER;
  *hwnd = mainFrame;
  return S_OK;
}

STDMETHODIMP THostConnection::GetEventBufferDepth(long* depth) {
  if (!depth) return E_POINTER;
  *depth = 1;
  return S_OK;
}
