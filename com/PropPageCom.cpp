// TPelarPropPage: the settings page as the host's property frame sees it. The window and its
// logic are TPropPageWindow's; this object answers the frame's calls and tells its site when
// the user changed the page.
#include "PropPageCom.h"

#include "ComObject.h"
#include "ComServer.h"
#include "platform/CodePage.h"
#include "proppage/win32/PropPageLayout.h"
#include "proppage/win32/PropPageWindow.h"

#include <ocidl.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The page counts itself among the server's live objects from construction to destruction, so
// DllCanUnloadNow answers S_FALSE while any page exists.
class TPelarPropPage final : public TComObject<IPropertyPage, IID_IPropertyPage> {
 public:
  TPelarPropPage() { ObjectCreated(); }
  ~TPelarPropPage() override {
    // The window goes first: its OnChanged callback uses site_, which is released below.
    window_.reset();
    ReleaseObjects();
    if (site_) site_->Release();
    ObjectDestroyed();
  }

  // IPropertyPage
  STDMETHODIMP SetPageSite(IPropertyPageSite* site) override {
    // AddRef comes before Release, so passing in the current site again cannot drop it to zero; a
    // null site simply clears it.
    if (site) site->AddRef();
    if (site_) site_->Release();
    site_ = site;
    return S_OK;
  }

  STDMETHODIMP Activate(HWND parent, LPCRECT place, BOOL) override {
    if (!place) return E_POINTER;
    // A second Activate without a Deactivate in between is refused.
    if (window_) return E_UNEXPECTED;
    try {
      auto window = std::make_unique<TPropPageWindow>(LibraryContext(), LibraryModule());
      // Capturing this is sound because window_ is owned here and destroyed before the rest of the
      // page.
      window->OnChanged = [this] {
        if (site_) site_->OnStatusChange(PROPPAGESTATUS_DIRTY);
      };
      // On failure the local unique_ptr destroys the window, and window_ stays null, so Show and
      // Move then return E_UNEXPECTED.
      if (!window->Create(parent, *place)) return E_FAIL;
      window_ = std::move(window);
      return S_OK;
    } catch (...) {
      return E_FAIL;
    }
  }

  STDMETHODIMP Deactivate() override {
    window_.reset();
    return S_OK;
  }

  STDMETHODIMP GetPageInfo(PROPPAGEINFO* info) override {
    if (!info) return E_POINTER;
    const std::u16string title = cp::Win1251ToUtf16(PageTexts().Caption);
    // The byte count includes the terminator, so an 8-character title takes 18 bytes. Copying
    // UTF-16 into wchar_t relies on Windows' 2-byte wchar_t.
    const std::size_t bytes = (title.size() + 1) * sizeof(wchar_t);
    auto* text = static_cast<wchar_t*>(CoTaskMemAlloc(bytes));
    if (!text) return E_OUTOFMEMORY;
    std::memcpy(text, title.c_str(), bytes);
    info->cb = sizeof(PROPPAGEINFO);
    // The frame owns the title and frees it with CoTaskMemFree.
    info->pszTitle = text;
    info->size.cx = kPageWidth;
    info->size.cy = kPageHeight;
    info->pszDocString = nullptr;
    info->pszHelpFile = nullptr;
    info->dwHelpContext = 0;
    return S_OK;
  }

  // The page works on the settings file, not on the objects; it holds them as the frame expects
  // and shows the file again for each new set.
  STDMETHODIMP SetObjects(ULONG count, IUnknown** objects) override {
    // A zero count with a null array is allowed and only drops the held objects; null entries are
    // skipped.
    if (count && !objects) return E_POINTER;
    ReleaseObjects();
    try {
      for (ULONG i = 0; i < count; ++i) {
        if (!objects[i]) continue;
        objects[i]->AddRef();
        objects_.push_back(objects[i]);
      }
      // An empty set, as sent when the frame lets go, leaves the shown values as they are.
      if (window_ && count) window_->Refill();
    } catch (...) {
      return E_FAIL;
    }
    return S_OK;
  }

  STDMETHODIMP Show(UINT command) override {
    if (!window_) return E_UNEXPECTED;
    ShowWindow(window_->Handle(), static_cast<int>(command));
    return S_OK;
  }

  STDMETHODIMP Move(LPCRECT place) override {
    if (!place) return E_POINTER;
    if (!window_) return E_UNEXPECTED;
    // The frame's rectangle becomes the position and size MoveWindow takes.
    MoveWindow(window_->Handle(), place->left, place->top, place->right - place->left, place->bottom - place->top,
               TRUE);
    return S_OK;
  }

  // With no window the page counts as clean.
  STDMETHODIMP IsPageDirty() override { return window_ && window_->IsDirty() ? S_OK : S_FALSE; }

  STDMETHODIMP Apply() override {
    if (!window_) return S_OK;  // nothing shown, nothing changed
    try {
      return window_->Apply() ? S_OK : E_FAIL;
    } catch (...) {
      return E_FAIL;
    }
  }

  STDMETHODIMP Help(LPCOLESTR) override { return E_NOTIMPL; }

  STDMETHODIMP TranslateAccelerator(MSG* msg) override {
    if (!msg) return E_POINTER;
    // S_OK tells the frame the key was consumed; S_FALSE leaves the key to the frame.
    return window_ && window_->TranslateKey(*msg) ? S_OK : S_FALSE;
  }

 private:
  // Each held object is released once and the list is emptied, so calling this twice is harmless.
  void ReleaseObjects() {
    for (IUnknown* o : objects_) o->Release();
    objects_.clear();
  }

  IPropertyPageSite* site_ = nullptr;
  std::vector<IUnknown*> objects_;
  std::unique_ptr<TPropPageWindow> window_;
};

}  // namespace

HRESULT CreatePropPage(REFIID riid, void** out) { return CreateComObject<TPelarPropPage>(riid, out); }
