// The fiscal-register object behind COM. It offers the add-in interfaces only (no property page),
// and lets go of the host's error log and event sink in Done.
#include "FiscalCom.h"

#include "AddInCom.h"
#include "ComObject.h"
#include "fiscal/FiscalErrors.h"
#include "fiscal/Truvivuzer0282.h"

namespace {

// The texts of the codes 301 to 331, one table for the whole library like its context.
fiscal::TFiscalErrorTable& LibraryFiscalTexts() {
  static fiscal::TFiscalErrorTable texts;
  return texts;
}

class TFiscalCom final : public TAddInCom<Truvivuzer0282> {
 public:
  TFiscalCom() : TAddInCom<Truvivuzer0282>(LibraryContext(), LibraryFiscalTexts()) {}

  STDMETHODIMP Done() override {
    const HRESULT hr = TAddInCom::Done();
    ReleaseHostEvents();
    return hr;
  }
};

}  // namespace

HRESULT CreateFiscalObject(REFIID riid, void** out) { return CreateComObject<TFiscalCom>(riid, out); }
