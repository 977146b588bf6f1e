#pragma once
// The receipt tables as 1C writes them: the sales table, the header and footer lines, and text in
// the DOS code page.
#include "dbf/tests/TestTable.h"
#include "platform/CodePage.h"

#include <string>

namespace receipttables {

inline std::string Dos(const char* utf8) { return cp::WinToDos(A(utf8)); }

inline dbftest::TTable Body() {
  return dbftest::TTable({{"NAME", 'C', 40}, {"PRICE", 'N', 12, 2}, {"KOLVO", 'N', 10, 3}, {"OTDEL", 'N', 2}});
}
inline dbftest::TTable Lines() { return dbftest::TTable({{"NAME", 'C', 40}}); }

}  // namespace receipttables
