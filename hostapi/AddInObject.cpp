/*
 * Answers the host's common questions for an add-in object from its identity and its two name
 * lists. Counts, look-ups and names of properties and methods go through three shared helpers that
 * turn list results into 0 or 1. The object holds a reference to its identity, so that identity
 * must outlive the object.
 */
#include "AddInObject.h"

namespace {

// A count is always answerable, so this always answers 0.
int Count(const TNameList& list, std::int32_t& count) {
  count = list.Count;
  return 0;
}

int Find(const TNameList& list, const std::u16string& name, std::int32_t& number) {
  number = list.Find(name);
  // An unknown name leaves -1 in `number` and answers 1.
  return number < 0 ? 1 : 0;
}

int NameOf(const TNameList& list, std::int32_t number, std::int32_t alias, std::u16string& name) {
  // Cleared first, so an unknown number answers 1 with an empty name rather than the caller's old
  // text.
  name.clear();
  if (!list.Has(number)) return 1;
  // For the names text "Print,Печать", alias 0 gives "Print" and alias 1 gives "Печать".
  name = NameForAlias(list.NamesOf(number), alias);
  return 0;
}

}  // namespace

TAddInObject::TAddInObject(const TClassIdentity& identity, TNameList methods, TNameList props)
    : identity_(identity), methods_(methods), props_(props) {}

int TAddInObject::GetInfo(IParams& info) {
  try {
    // An `info` without element 0, such as an empty TValueParams, throws from Set; that becomes
    // kFalse.
    info.Set(0, TValue::Text(u"1000"));
  } catch (const EParamError&) {
    return kFalse;
  }
  return kOk;
}

int TAddInObject::RegisterExtensionAs(std::u16string& name) {
  // An identity whose extension is u"" gives an empty name.
  name = identity_.Extension;
  return kOk;
}

int TAddInObject::GetNProps(std::int32_t& count) { return Count(props_, count); }
int TAddInObject::FindProp(const std::u16string& name, std::int32_t& number) { return Find(props_, name, number); }
int TAddInObject::GetPropName(std::int32_t number, std::int32_t alias, std::u16string& name) {
  return NameOf(props_, number, alias, name);
}
int TAddInObject::GetNMethods(std::int32_t& count) { return Count(methods_, count); }
int TAddInObject::FindMethod(const std::u16string& name, std::int32_t& number) { return Find(methods_, name, number); }
int TAddInObject::GetMethodName(std::int32_t number, std::int32_t alias, std::u16string& name) {
  return NameOf(methods_, number, alias, name);
}

int TAddInObject::IsPropReadable(std::int32_t number, std::int32_t& flag) {
  // An unknown number answers kFalse and leaves the flag as passed.
  if (!IsProp(number)) return kFalse;
  flag = 1;
  return kOk;
}

int TAddInObject::IsPropWritable(std::int32_t number, std::int32_t& flag) {
  // This check comes before IsProp: with no properties, every number would fail the range check
  // and answer kFalse.
  if (props_.Count == 0) return kOk;
  if (!IsProp(number)) return kFalse;
  flag = 1;
  return kOk;
}

// These base answers give no value; an object with properties declares its own.
int TAddInObject::GetPropVal(std::int32_t, TValue&) { return kFalse; }
int TAddInObject::SetPropVal(std::int32_t, const TValue&) { return kFalse; }

int TAddInObject::GetParamDefValue(std::int32_t, std::int32_t, TValue& value) {
  // Assigning a default TValue resets the kind to Empty and clears the text and the object.
  value = TValue();
  return kOk;
}
