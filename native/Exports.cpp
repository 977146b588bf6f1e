// The five functions 1C:Enterprise looks up in libpelarcom.so, and the library's one context.
// Nothing else is exported (pelarcom.version), so the C++ runtime linked into the library stays
// out of the host's way.
#include "AddInNative.h"
#include "NativeApi.h"
#include "PortDevice.h"
#include "addin/PelarcomObject.h"
#include "fiscal/FiscalErrors.h"
#include "fiscal/Truvivuzer0282.h"
#include "hostapi/AddInIdentity.h"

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

// The texts of the fiscal-register object's codes, one table for the whole library like its
// context.
fiscal::TFiscalErrorTable& LibraryFiscalTexts() {
  static fiscal::TFiscalErrorTable texts;
  return texts;
}

IComponentBase* NewPelarcom() { return new TAddInNative<TPelarcomObject>(identity::Pelarcom, LibraryContext()); }

IComponentBase* NewFiscal() {
  return new TAddInNative<Truvivuzer0282>(identity::Fiscal, LibraryContext(), LibraryFiscalTexts());
}

// The classes 1C may create, by the names GetClassNames lists.
struct TNativeClass {
  const TClassIdentity& identity;
  IComponentBase* (*make)();
};
const TNativeClass kClasses[] = {
    {identity::Pelarcom, &NewPelarcom},
    {identity::Fiscal, &NewFiscal},
};

}  // namespace

extern "C" {

const WCHAR_T* GetClassNames() {
  static const std::u16string names = AddInClassNames();
  return names.c_str();
}

// 1 with a new object in *pIntf; 0 for an unknown name, a null pointer, or a slot that already
// holds an object (which is left alone).
long GetClassObject(const WCHAR_T* wsName, IComponentBase** pIntf) {
  try {
    if (!wsName || !pIntf || *pIntf) return 0;
    const std::u16string name(wsName);
    for (const TNativeClass& c : kClasses) {
      if (name != ClassName(c.identity)) continue;
      *pIntf = c.make();
      return 1;
    }
    return 0;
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

// In the client's process or in a separate one: the objects keep nothing outside their library.
AttachType GetAttachType() { return eCanAttachAny; }

}  // extern "C"
