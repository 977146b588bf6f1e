// The receipt-online object behind COM: the add-in interfaces of every object, and the property
// page it names to the host.
#include "PelarcomCom.h"

#include "AddInCom.h"
#include "ComObject.h"
#include "ComIdentity.h"
#include "addin/PelarcomObject.h"

namespace {

class TPelarcomCom final : public TAddInCom<TPelarcomObject>, public ISpecifyPropertyPages {
 public:
  TPelarcomCom() : TAddInCom<TPelarcomObject>(LibraryContext()) {}

  STDMETHODIMP QueryInterface(REFIID riid, void** out) override { return TAddInCom::QueryInterface(riid, out); }
  STDMETHODIMP_(ULONG) AddRef() override { return TAddInCom::AddRef(); }
  STDMETHODIMP_(ULONG) Release() override { return TAddInCom::Release(); }

  // ISpecifyPropertyPages
  STDMETHODIMP GetPages(CAUUID* pages) override {
    if (!pages) return E_POINTER;
    pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)));
    if (!pages->pElems) {
      pages->cElems = 0;
      return E_OUTOFMEMORY;
    }
    pages->cElems = 1;
    pages->pElems[0] = ToClsid(identity::PropPage.ClassId);
    return S_OK;
  }

 protected:
  void* Find(REFIID riid) override {
    // The marker interface has no operations: any pointer of the object answers for it.
    if (IsEqualIID(riid, IID_IAddInMarker)) return static_cast<IInitDone*>(this);
    if (IsEqualIID(riid, IID_ISpecifyPropertyPagesStd)) return static_cast<ISpecifyPropertyPages*>(this);
    return TAddInCom::Find(riid);
  }
};

}  // namespace

HRESULT CreatePelarcomObject(REFIID riid, void** out) { return CreateComObject<TPelarcomCom>(riid, out); }
