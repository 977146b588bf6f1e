/*
 * Gives googletest a PrintTo overload for TValue, so a failed assertion shows the value's kind and
 * payload: text is converted from UTF-16 to UTF-8, and an object prints as its pointer.
 */
#pragma once
// Readable add-in values in test failure messages.
#include "hostapi/AddInValue.h"
#include "platform/CodePage.h"

#include <ostream>

inline void PrintTo(const TValue& v, std::ostream* os) {
  switch (v.kind) {
    case TValue::Kind::Empty: *os << "Empty"; break;
    case TValue::Kind::Int: *os << "Int(" << v.i << ")"; break;
    case TValue::Kind::Double: *os << "Double(" << v.d << ")"; break;
    case TValue::Kind::Bool: *os << "Bool(" << v.b << ")"; break;
    case TValue::Kind::Text: *os << "Text(\"" << cp::Utf16ToUtf8(v.text) << "\")"; break;
    case TValue::Kind::Object: *os << "Object(" << v.object.get() << ")"; break;
    case TValue::Kind::Other: *os << "Other"; break;
  }
}
