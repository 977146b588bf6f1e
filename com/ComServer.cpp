// The in-process server: its entry points, class factories and registration.
#include "ComServer.h"

#include "ComIdentity.h"
#include "ComObject.h"
#include "FiscalCom.h"
#include "PelarcomCom.h"
#include "PropPageCom.h"
#include "driver/DriverContext.h"

#include <windows.h>
#include <objbase.h>
#include <olectl.h>

#include <cstring>
#include <cwchar>
#include <initializer_list>
#include <new>
#include <string>
#include <vector>

namespace {

HMODULE g_module = nullptr;
LONG g_objects = 0;
LONG g_locks = 0;

using TCreate = HRESULT (*)(REFIID, void**);

struct TServedClass {
  const TClassIdentity* identity;
  TCreate create;
};

// The classes this server hands out and registers. A class with a ProgID is an add-in object,
// registered single-threaded (no ThreadingModel value: COM calls it only on the host's main
// thread); the one without is the property page, registered for apartments as pages are.
const TServedClass kClasses[] = {
    {&identity::PropPage, &CreatePropPage},
    {&identity::Pelarcom, &CreatePelarcomObject},
    {&identity::Fiscal, &CreateFiscalObject},
};

// A factory is not an object of the library: holding one does not keep the library loaded
// (LockServer does).
class TClassFactory final : public TComObject<IClassFactory, IID_IClassFactory> {
 public:
  explicit TClassFactory(TCreate create) : create_(create) {}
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
  TCreate create_;
};

// ---- Registration ---------------------------------------------------------------------------
// The keys go under Software\Classes of the machine, or of the current user when the machine's
// cannot be written (a limited account) or the user asks for it; COM reads both. What is written
// is exactly what is removed: the defaults and values below, and a key only when nothing else
// is left in it.

enum class TScope { Machine, User };

HKEY RootOf(TScope scope) { return scope == TScope::Machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }
std::string ClassesKey(const std::string& key) { return "Software\\Classes\\" + key; }

LONG SetDefault(TScope scope, const std::string& key, const std::wstring& value, const char* valueName = nullptr) {
  HKEY h = nullptr;
  LONG rc = RegCreateKeyExA(RootOf(scope), ClassesKey(key).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr);
  if (rc != ERROR_SUCCESS) return rc;
  const std::wstring name = valueName ? std::wstring(valueName, valueName + std::strlen(valueName)) : std::wstring();
  rc = RegSetValueExW(h, valueName ? name.c_str() : nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                      static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(h);
  return rc;
}

LONG SetDefault(TScope scope, const std::string& key, const std::string& ascii, const char* valueName = nullptr) {
  return SetDefault(scope, key, std::wstring(ascii.begin(), ascii.end()), valueName);
}

// The default value of a key; empty when absent.
std::string ReadDefault(TScope scope, const std::string& key) {
  char buf[256] = {};
  DWORD size = sizeof buf - 1;
  if (RegGetValueA(RootOf(scope), ClassesKey(key).c_str(), nullptr, RRF_RT_REG_SZ, nullptr, buf, &size) != ERROR_SUCCESS)
    return {};
  return buf;
}

// Removes the named values (nullptr: the default) of a key, then the key when it holds nothing
// else. An absent key is no failure.
LONG RemoveValues(TScope scope, const std::string& key, std::initializer_list<const char*> values) {
  HKEY h = nullptr;
  LONG rc = RegOpenKeyExA(RootOf(scope), ClassesKey(key).c_str(), 0, KEY_READ | KEY_SET_VALUE, &h);
  if (rc == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
  if (rc != ERROR_SUCCESS) return rc;
  for (const char* name : values) {
    rc = RegDeleteValueA(h, name);
    if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) {
      RegCloseKey(h);
      return rc;
    }
  }
  DWORD subKeys = 0, valueCount = 0;
  rc = RegQueryInfoKeyA(h, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &valueCount, nullptr, nullptr,
                        nullptr, nullptr);
  RegCloseKey(h);
  if (rc != ERROR_SUCCESS) return rc;
  if (subKeys || valueCount) return ERROR_SUCCESS;
  rc = RegDeleteKeyA(RootOf(scope), ClassesKey(key).c_str());
  return rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : rc;
}

LONG WriteClassKeys(TScope scope, const TClassIdentity& id, const std::wstring& path) {
  const std::string clsid = ClassIdText(id.ClassId);
  const std::string key = "CLSID\\" + clsid;
  const bool addIn = id.ProgId[0] != '\0';
  LONG rc = SetDefault(scope, key, std::string(id.Description));
  if (rc == ERROR_SUCCESS) rc = SetDefault(scope, key + "\\InprocServer32", path);
  if (rc == ERROR_SUCCESS && !addIn) rc = SetDefault(scope, key + "\\InprocServer32", std::string("Apartment"), "ThreadingModel");
  if (rc != ERROR_SUCCESS || !addIn) return rc;
  rc = SetDefault(scope, key + "\\ProgID", std::string(id.ProgId));
  if (rc == ERROR_SUCCESS) rc = SetDefault(scope, id.ProgId, std::string(id.Description));
  if (rc == ERROR_SUCCESS) rc = SetDefault(scope, std::string(id.ProgId) + "\\Clsid", clsid);
  return rc;
}

LONG RemoveClassKeys(TScope scope, const TClassIdentity& id) {
  const std::string clsid = ClassIdText(id.ClassId);
  const std::string key = "CLSID\\" + clsid;
  LONG rc = RemoveValues(scope, key + "\\InprocServer32", {nullptr, "ThreadingModel"});
  if (rc == ERROR_SUCCESS) rc = RemoveValues(scope, key + "\\ProgID", {nullptr});
  if (rc == ERROR_SUCCESS) rc = RemoveValues(scope, key, {nullptr});
  if (rc != ERROR_SUCCESS || id.ProgId[0] == '\0') return rc;
  // The ProgID is ours only while it names our class.
  const std::string progIdClsid = id.ProgId + std::string("\\Clsid");
  if (lstrcmpiA(ReadDefault(scope, progIdClsid).c_str(), clsid.c_str()) != 0) return ERROR_SUCCESS;
  rc = RemoveValues(scope, progIdClsid, {nullptr});
  if (rc == ERROR_SUCCESS) rc = RemoveValues(scope, id.ProgId, {nullptr});
  return rc;
}

LONG UnregisterAll(TScope scope) {
  LONG result = ERROR_SUCCESS;
  for (const auto& c : kClasses) {
    const LONG rc = RemoveClassKeys(scope, *c.identity);
    if (result == ERROR_SUCCESS) result = rc;
  }
  return result;
}

LONG RegisterAll(TScope scope) {
  std::vector<wchar_t> path(32768);
  const DWORD n = GetModuleFileNameW(g_module, path.data(), static_cast<DWORD>(path.size()));
  if (n == 0 || n >= path.size()) return ERROR_BAD_PATHNAME;
  const std::wstring file(path.data(), n);
  for (const auto& c : kClasses) {
    const LONG rc = WriteClassKeys(scope, *c.identity, file);
    if (rc != ERROR_SUCCESS) {
      UnregisterAll(scope);  // no half registration is left behind
      return rc;
    }
  }
  return ERROR_SUCCESS;
}

HRESULT AsResult(LONG rc) { return rc == ERROR_SUCCESS ? S_OK : SELFREG_E_CLASS; }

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

// Machine-wide; for the current user alone when the machine's class keys cannot be written, as
// for a cashier's limited account (1C registers an add-in it loads from a file itself).
STDAPI DllRegisterServer() {
  LONG rc = RegisterAll(TScope::Machine);
  if (rc == ERROR_ACCESS_DENIED) rc = RegisterAll(TScope::User);
  return AsResult(rc);
}

// From wherever registration wrote the keys: the machine's and the current user's classes.
STDAPI DllUnregisterServer() {
  const LONG machine = UnregisterAll(TScope::Machine);
  const LONG user = UnregisterAll(TScope::User);
  return AsResult(machine != ERROR_SUCCESS ? machine : user);
}

// regsvr32 /n /i:user registers for the current user only, regsvr32 /u /n /i:user removes that;
// an empty command line does what DllRegisterServer and DllUnregisterServer do.
STDAPI DllInstall(BOOL install, LPCWSTR commandLine) {
  const bool user = commandLine && _wcsicmp(commandLine, L"user") == 0;
  if (!user && commandLine && *commandLine) return E_INVALIDARG;
  if (!user) return install ? DllRegisterServer() : DllUnregisterServer();
  return AsResult(install ? RegisterAll(TScope::User) : UnregisterAll(TScope::User));
}
