#pragma once
// Translation between COM's BSTR, VARIANT and SAFEARRAY and the add-ins' host-neutral values.
#include "hostapi/AddInValue.h"

#include <windows.h>
#include <oaidl.h>

#include <string>

std::u16string FromBstr(BSTR text);
// A new BSTR (the caller owns it); nullptr only when memory runs out.
BSTR ToBstr(const std::u16string& text);

// The value a VARIANT holds (by reference too); an automation object is the host's list object
// (Kind::Object); Null and the types the add-ins do not take give Kind::Other.
TValue FromVariant(const VARIANT& v);
// Fills an initialised-or-empty VARIANT; clears what it held before.
void ToVariant(const TValue& value, VARIANT& v);

// The host's one-dimensional VARIANT array as method parameters. A missing array, one of another
// shape or element type, has no elements.
class TSafeArrayParams : public IParams {
 public:
  explicit TSafeArrayParams(SAFEARRAY** array);
  int Count() const override { return count_; }
  TValue Get(int index) const override;
  void Set(int index, const TValue& value) override;

 private:
  SAFEARRAY* array_ = nullptr;
  LONG lower_ = 0;
  int count_ = 0;
};
