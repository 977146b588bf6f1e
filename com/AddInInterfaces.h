/*
 * Declares the add-in interfaces as pure abstract structs over IUnknown, each with an inline
 * constant identifier so that every translation unit shares one definition. The host binds these
 * interfaces by table position, so each struct's member order is its binary layout: the three
 * IUnknown slots come first, then the declared operations in turn. The library's objects answer
 * for IInitDone and ILanguageExtender. IExtWndsSupport and IAsyncEvent are host side and are only
 * ever called through.
 */
#pragma once
// The 1C:Enterprise add-in interfaces as the library uses them, in slot order, with their
// interface identifiers. Standard COM interfaces (IDispatch, IErrorLog, ISpecifyPropertyPages)
// come from the system headers.
#include <windows.h>
#include <oaidl.h>
#include <ocidl.h>

// {AB634001-F13D-11D0-A459-004095E1DAEA}
inline const IID IID_IInitDone = {0xAB634001, 0xF13D, 0x11D0, {0xA4, 0x59, 0x00, 0x40, 0x95, 0xE1, 0xDA, 0xEA}};
// {AB634003-F13D-11D0-A459-004095E1DAEA}
inline const IID IID_ILanguageExtender = {0xAB634003, 0xF13D, 0x11D0, {0xA4, 0x59, 0x00, 0x40, 0x95, 0xE1, 0xDA, 0xEA}};
// {AB634004-F13D-11D0-A459-004095E1DAEA}
inline const IID IID_IAsyncEvent = {0xAB634004, 0xF13D, 0x11D0, {0xA4, 0x59, 0x00, 0x40, 0x95, 0xE1, 0xDA, 0xEA}};
// {EFE19EA0-09E4-11D2-A601-008048DA00DE}
inline const IID IID_IExtWndsSupport = {0xEFE19EA0, 0x09E4, 0x11D2, {0xA6, 0x01, 0x00, 0x80, 0x48, 0xDA, 0x00, 0xDE}};
// {B59789E1-2E8B-11D1-A4E7-004095E1DAEA}: answered by QueryInterface, no operations of its own.
inline const IID IID_IAddInMarker = {0xB59789E1, 0x2E8B, 0x11D1, {0xA4, 0xE7, 0x00, 0x40, 0x95, 0xE1, 0xDA, 0xEA}};
// {3127CA40-446E-11CE-8135-00AA004BB851}
inline const IID IID_IErrorLogHost = {0x3127CA40, 0x446E, 0x11CE, {0x81, 0x35, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51}};
// {B196B28B-BAB4-101A-B69C-00AA00341D07}
inline const IID IID_ISpecifyPropertyPagesStd = {0xB196B28B, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};

// Init receives the host's connection as an IDispatch, and Done is its counterpart. Adding,
// removing or reordering a member shifts every later slot and breaks calls across the boundary.
struct IInitDone : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Init(IDispatch* connection) = 0;
  virtual HRESULT STDMETHODCALLTYPE Done() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetInfo(SAFEARRAY** info) = 0;
};

// Properties and methods are addressed by number: the Find operations turn a name into that
// number, and the Name operations go the other way.
struct ILanguageExtender : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE RegisterExtensionAs(BSTR* extensionName) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetNProps(long* props) = 0;
  virtual HRESULT STDMETHODCALLTYPE FindProp(BSTR propName, long* propNum) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPropName(long propNum, long propAlias, BSTR* propName) = 0;
  // Values cross as VARIANT pointers in both directions; SetPropVal also takes a pointer rather
  // than a value.
  virtual HRESULT STDMETHODCALLTYPE GetPropVal(long propNum, VARIANT* propVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetPropVal(long propNum, VARIANT* propVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE IsPropReadable(long propNum, BOOL* propRead) = 0;
  virtual HRESULT STDMETHODCALLTYPE IsPropWritable(long propNum, BOOL* propWrite) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetNMethods(long* methods) = 0;
  virtual HRESULT STDMETHODCALLTYPE FindMethod(BSTR methodName, long* methodNum) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetMethodName(long methodNum, long methodAlias, BSTR* methodName) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetNParams(long methodNum, long* params) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetParamDefValue(long methodNum, long paramNum, VARIANT* paramDefValue) = 0;
  virtual HRESULT STDMETHODCALLTYPE HasRetVal(long methodNum, BOOL* retValue) = 0;
  // Parameters arrive as a pointer to the SAFEARRAY pointer, and TSafeArrayParams accepts them
  // only as a one-dimensional array of VARIANT. CallAsFunc differs only by its extra result slot.
  virtual HRESULT STDMETHODCALLTYPE CallAsProc(long methodNum, SAFEARRAY** params) = 0;
  virtual HRESULT STDMETHODCALLTYPE CallAsFunc(long methodNum, VARIANT* retValue, SAFEARRAY** params) = 0;
};

// Host side. The library calls only GetAppMainFrame, the first operation after IUnknown's.
struct IExtWndsSupport : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetAppMainFrame(HWND* hwnd) = 0;
  // This and the next operation are declared only to hold their slots, so that GetAppMainFrame
  // keeps the first position the host's table gives it.
  virtual HRESULT STDMETHODCALLTYPE GetAppMDIFrame(HWND* hwnd) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateAddInWindow(BSTR progId, BSTR windowName, long styles,
                                                      long exStyles, RECT* rect, long flags, HWND* hwnd,
                                                      IDispatch** dispatch) = 0;
};

// Host side; kept but never called by this library.
struct IAsyncEvent : public IUnknown {
  // All four operations stay declared in order even though none is called, so the struct's layout
  // still matches the host's.
  virtual HRESULT STDMETHODCALLTYPE SetEventBufferDepth(long depth) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetEventBufferDepth(long* depth) = 0;
  virtual HRESULT STDMETHODCALLTYPE ExternalEvent(BSTR source, BSTR message, BSTR data) = 0;
  virtual HRESULT STDMETHODCALLTYPE CleanBuffer() = 0;
};
