#pragma once
// What both add-in objects answer alike to their host: the version, the extension name, the
// names and number of their properties and methods, whether a property can be read and written,
// and the default of a parameter (none). An object answers otherwise by declaring a member of
// the same name: the host bindings call the object's own class, so its member hides this one and
// nothing here is virtual.
#include "AddInIdentity.h"
#include "AddInValue.h"
#include "NameTable.h"

#include <cstdint>
#include <string>

class TAddInObject {
 public:
  TAddInObject(const TClassIdentity& identity, TNameList methods, TNameList props = {});

  // Element 0 of `info` receives the text "1000".
  int GetInfo(IParams& info);
  int RegisterExtensionAs(std::u16string& name);

  // Names look-ups: the English or the Russian name, compared exactly (case-sensitive); a name
  // by its alias (0 English, else Russian). An unknown name finds -1, an unknown number names
  // nothing; both answer 1.
  int GetNProps(std::int32_t& count);
  int FindProp(const std::u16string& name, std::int32_t& number);
  int GetPropName(std::int32_t number, std::int32_t alias, std::u16string& name);
  int GetNMethods(std::int32_t& count);
  int FindMethod(const std::u16string& name, std::int32_t& number);
  int GetMethodName(std::int32_t number, std::int32_t alias, std::u16string& name);

  // Every property can be read and written. A flag (32-bit, as the host's interface has it) is
  // set to 1, or left exactly as the host passed it: an object without properties answers
  // IsPropWritable with 0 and leaves the flag.
  int IsPropReadable(std::int32_t number, std::int32_t& flag);
  int IsPropWritable(std::int32_t number, std::int32_t& flag);
  // No property values: an object with properties has its own.
  int GetPropVal(std::int32_t number, TValue& value);
  int SetPropVal(std::int32_t number, const TValue& value);

  // No parameter has a default: the value is empty.
  int GetParamDefValue(std::int32_t method, std::int32_t param, TValue& value);

 protected:
  // What every answer is: S_OK or S_FALSE as COM has them.
  static constexpr int kOk = 0;
  static constexpr int kFalse = 1;

  bool IsProp(std::int32_t number) const { return props_.Has(number); }
  bool IsMethod(std::int32_t number) const { return methods_.Has(number); }

 private:
  const TClassIdentity& identity_;
  TNameList methods_;
  TNameList props_;
};
