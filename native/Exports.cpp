// The five functions 1C:Enterprise looks up in libpelarcom.so, and the library's one context.
// Nothing else is exported (pelarcom.version), so the C++ runtime linked into the library stays
// out of the host's way.
#include "NativeApi.h"
#include "PelarcomNative.h"
#include "PortDevice.h"

#include <new>
#include <string>

namespace {

struct TLibraryContext : TDriverContext {
  TLibraryContext() { UseConfiguredPorts(*this); }
};

// Made on first use: nothing is touched when the library is loaded.
TDriverContext& LibraryContext() {
  static TLibraryContext context;
  return context;
}

}  // namespace

extern "C" {

const WCHAR_T* GetClassNames() { return NativeClassName().c_str(); }

// 1 with a new object in *pIntf; 0 for an unknown name, a null pointer, or a slot that already
// holds an object (which is left alone).
long GetClassObject(const WCHAR_T* wsName, IComponentBase** pIntf) {
  try {
    if (!wsName || !pIntf || *pIntf || std::u16string(wsName) != NativeClassName()) return 0;
    *pIntf = new TPelarcomNative(LibraryContext());
    return 1;
  } catch (...) {
    return 0;
  }
}

// 0 after the object is deleted and the pointer emptied; -1 when there is no object.
long DestroyObject(IComponentBase** pIntf) {
  if (!pIntf || !*pIntf) return -1;
  delete *pIntf;
  *pIntf = nullptr;
  return 0;
}

// The component shows no dialogs and asks nothing of the platform, so the host's level is not
// kept; it can use whatever the host offers.
AppCapabilities SetPlatformCapabilities(const AppCapabilities) { return eAppCapabilitiesLast; }

// In the client's process or in a separate one: the object keeps nothing outside its library.
AttachType GetAttachType() { return eCanAttachAny; }

}  // extern "C"
