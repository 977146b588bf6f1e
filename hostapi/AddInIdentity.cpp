/*
 * Renders class identifiers as braced upper-case text and derives the names a host creates the
 * add-in classes by. It does so by cutting the server name and its point off each ProgID and
 * joining the add-in names with "|".
 */
#include "AddInIdentity.h"

#include <cstdio>
#include <cstring>

std::string ClassIdText(const TClassId& id) {
  // The text takes 38 characters (braces, 32 hex digits, four dashes) plus its terminator, so 40
  // leaves room.
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(id.Data1), id.Data2, id.Data3, id.Data4[0], id.Data4[1], id.Data4[2],
                id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]);
  return text;
}

std::u16string ClassName(const TClassIdentity& id) {
  // The server name plus its point: for "AddIn.Pelarcom" (14 characters), skip is 6 and the name
  // is "Pelarcom".
  const std::size_t skip = std::strlen(identity::ServerName) + 1;
  const std::size_t length = std::strlen(id.ProgId);
  // An empty ProgID, or one no longer than the prefix, has no class name and gives an empty text.
  if (length <= skip) return {};
  // ProgIDs are Latin: each byte is one UTF-16 unit.
  return std::u16string(id.ProgId + skip, id.ProgId + length);
}

std::u16string AddInClassNames() {
  std::u16string names;
  for (const TClassIdentity* id : identity::AddIns) {
    // The separator goes before every name but the first, so one class gives no "|" at all.
    if (!names.empty()) names += u'|';
    names += ClassName(*id);
  }
  return names;
}
