#pragma once
// An add-in object as a host simulator holds it, in host-neutral terms: the COM simulator answers
// these through ILanguageExtender, the Native API simulator through the component's slots. A table
// of answers written against this runs unchanged through both bindings.
#include "hostapi/AddInValue.h"

#include <functional>
#include <string>
#include <vector>

class IHostedObject {
 public:
  virtual ~IHostedObject() = default;
  virtual std::u16string Extension() = 0;
  virtual long NProps() = 0;
  virtual long NMethods() = 0;
  // -1 when the object knows no such method.
  virtual long FindMethod(const std::u16string& name) = 0;
  // "" when the object has no method of that number.
  virtual std::u16string MethodName(long number, long alias) = 0;
  virtual long NParams(long number) = 0;
  virtual bool HasRetVal(long number) = 0;
  // Whether the object took the call; output parameters come back into `params`.
  virtual bool CallAsProc(long number, std::vector<TValue>& params) = 0;
  virtual bool CallAsFunc(long number, std::vector<TValue>& params, TValue& result) = 0;
};

// Where a table's checks go: the simulator's own report line ("ok" or "FAIL" and what).
using TCheck = std::function<bool(bool ok, const std::string& what)>;
