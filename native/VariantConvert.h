#pragma once
// Translation between 1C's tVariant and the add-ins' host-neutral values. Texts the component
// hands back live in memory from the host's manager; what the host hands in stays the host's.
#include "NativeApi.h"
#include "hostapi/AddInValue.h"

#include <string>
#include <vector>

// The value a variant holds; types the add-ins do not take (dates, blobs, interfaces, arrays,
// references, unknown numbers) give Kind::Other.
TValue FromVariant(const tVariant& v);

// A terminated copy of the text in the host's memory; null without a manager or when it gives no
// memory.
WCHAR_T* HostString(const std::u16string& text, IMemoryManager* memory);

// Fills the variant with the value, overwriting what it held without freeing it (that is the
// host's). False, and the variant empty, when a text finds no host memory.
bool ToVariant(const TValue& value, tVariant& v, IMemoryManager* memory);

// The host's contiguous array of method parameters; output parameters are written back into it.
// A null array or a negative size has no elements.
class TVariantParams : public IParams {
 public:
  TVariantParams(tVariant* params, long size, IMemoryManager* memory);
  int Count() const override { return count_; }
  TValue Get(int index) const override;
  // Throws EParamError for an index outside the array and for a text without host memory. A text
  // this array wrote earlier into the same element never reached the host: its block goes back to
  // the host's manager, so an element written twice leaves one block for the host to free.
  void Set(int index, const TValue& value) override;

 private:
  tVariant* params_;
  int count_;
  IMemoryManager* memory_;
  std::vector<WCHAR_T*> written_;  // per element, the text block this array put there, or null
};
