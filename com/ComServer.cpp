// The in-process server: its entry points, class factories and registration.
#include "ComServer.h"

#include "ComIdentity.h"
#include "FiscalCom.h"
#include "PelarcomCom.h"
#include "driver/DriverContext.h"

#include <windows.h>
#include <objbase.h>
#include <olectl.h>

#include <new>
#include <string>

namespace {

HMODULE g_module = nullptr;
LONG g_objects = 0;
LONG g_locks = 0;

using TCreate = HRESULT (*)(REFIID, void**);

struct TServedClass {
  const TClassIdentity* identity;
  TCreate create;
};

// The classes this server hands out and registers. They are single-threaded: no ThreadingModel
// value, so COM calls them only on the host's main thread.
const TServedClass kClasses[] = {
    {&identity::Pelarcom, &CreatePelarcomObject},
    {&identity::Fiscal, &CreateFiscalObject},
};

class TClassFactory final : public IClassFactory {
 public:
  explicit TClassFactory(TCreate create) : create_(create) { ObjectCreated(); }
  ~TClassFactory() { ObjectDestroyed(); }
  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IClassFactory)) return E_NOINTERFACE;
    *out = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
  STDMETHODIMP_(ULONG) Release() override {
    const LONG n = InterlockedDecrement(&refs_);
    if (n == 0) delete this;
    return static_cast<ULONG>(n);
  }
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return create_(riid, out);
  }
  STDMETHODIMP LockServer(BOOL lock) override {
    ServerLock(lock != FALSE);
    return S_OK;
  }

 private:
  LONG refs_ = 1;
  TCreate create_;
};

bool SetKeyDefault(const std::string& key, const std::string& value) {
  HKEY h = nullptr;
  if (RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr) != ERROR_SUCCESS)
    return false;
  const LONG rc = RegSetValueExA(h, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                 static_cast<DWORD>(value.size() + 1));
  RegCloseKey(h);
  return rc == ERROR_SUCCESS;
}

bool DeleteTree(const std::string& key) {
  const LONG rc = RegDeleteTreeA(HKEY_CLASSES_ROOT, key.c_str());
  return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
}

}  // namespace

TDriverContext& LibraryContext() {
  // The library's one context, made on first use: nothing is touched at load.
  static TDriverContext context;
  return context;
}

HMODULE LibraryModule() { return g_module; }
void ObjectCreated() { InterlockedIncrement(&g_objects); }
void ObjectDestroyed() { InterlockedDecrement(&g_objects); }
void ServerLock(bool lock) { lock ? InterlockedIncrement(&g_locks) : InterlockedDecrement(&g_locks); }
bool ServerInUse() { return g_objects > 0 || g_locks > 0; }

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_module = instance;
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID riid, LPVOID* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  for (const auto& c : kClasses) {
    if (!IsEqualCLSID(clsid, ToClsid(c.identity->ClassId))) continue;
    auto* factory = new (std::nothrow) TClassFactory(c.create);
    if (!factory) return E_OUTOFMEMORY;
    const HRESULT hr = factory->QueryInterface(riid, out);
    factory->Release();
    return hr;
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

STDAPI DllCanUnloadNow() { return ServerInUse() ? S_FALSE : S_OK; }

STDAPI DllRegisterServer() {
  char path[MAX_PATH + 1] = {};
  const DWORD n = GetModuleFileNameA(g_module, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return SELFREG_E_CLASS;
  for (const auto& c : kClasses) {
    const TClassIdentity& id = *c.identity;
    const std::string clsidText = ClassIdText(id.ClassId);
    const std::string clsidKey = "CLSID\\" + clsidText;
    if (!SetKeyDefault(clsidKey, id.Description) || !SetKeyDefault(clsidKey + "\\InprocServer32", path) ||
        !SetKeyDefault(clsidKey + "\\ProgID", id.ProgId) || !SetKeyDefault(id.ProgId, id.Description) ||
        !SetKeyDefault(std::string(id.ProgId) + "\\Clsid", clsidText))
      return SELFREG_E_CLASS;
  }
  return S_OK;
}

STDAPI DllUnregisterServer() {
  HRESULT hr = S_OK;
  for (const auto& c : kClasses) {
    const TClassIdentity& id = *c.identity;
    if (!DeleteTree("CLSID\\" + ClassIdText(id.ClassId)) || !DeleteTree(id.ProgId)) hr = SELFREG_E_CLASS;
  }
  return hr;
}
