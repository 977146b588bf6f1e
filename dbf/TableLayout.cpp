/*
 * Reads a table's fixed 32-byte header and its 32-byte field descriptors through
 * TTableFile::ReadAt, and checks them before the caller allocates anything for records. The record
 * count and header size come from the header. The record size is not taken from the header: it is
 * the sum of the descriptor lengths plus one deletion-flag byte. Each kind of damage found raises
 * EDBFError, and a layout is returned only when the records it counts fit within the file's size.
 */
#include "dbf/TableLayout.h"

#include <cstring>
#include <limits>

#include "dbf/Errors.h"
#include "platform/CodePage.h"

namespace {

const std::uint64_t kMaxRecordSize = 0xFFFF;  // the header's record-size word

std::string Damaged(const std::string& what) { return "Open: Table header is damaged: " + what; }

}  // namespace

TTableLayout ReadTableLayout(TTableFile& file) {
  TTableLayout t;
  const std::uint64_t fileSize = file.Size();
  if (file.ReadAt(0, t.Header, sizeof t.Header) < sizeof t.Header)
    throw EDBFError(Damaged("the file is " + std::to_string(fileSize) + " bytes long, shorter than the 32-byte header"));
  const unsigned char* h = t.Header;
  // h[7] is widened to unsigned before the 24-bit shift, because as a promoted int a byte of 128
  // or more shifted by 24 would overflow.
  t.RecordCount = static_cast<std::uint32_t>(h[4] | h[5] << 8 | h[6] << 16) | static_cast<std::uint32_t>(h[7]) << 24;
  // The value is read as signed 16 bits, so a stored size above 32767 becomes negative and fails
  // the check below.
  t.HeaderSize = static_cast<std::int16_t>(static_cast<std::uint16_t>(h[8] | h[9] << 8));
  if (t.HeaderSize < 32) throw EDBFError(Damaged("header size " + std::to_string(t.HeaderSize) + " is below 32"));

  // The terminator byte after the descriptors makes the remainder 1; it is never read.
  const int n = (t.HeaderSize - 32) / 32;
  // With a 161-byte header, n = 129 / 32 = 4 descriptors, which are read starting at offset 32.
  std::vector<unsigned char> desc(static_cast<std::size_t>(n) * 32);
  if (n > 0 && file.ReadAt(32, desc.data(), desc.size()) < desc.size())
    throw EDBFError(Damaged("the file ends inside its " + std::to_string(n) + " field descriptors"));

  std::uint64_t offset = 0;
  for (int i = 0; i < n; ++i) {
    const unsigned char* d = &desc[static_cast<std::size_t>(i) * 32];
    TTableFieldLayout f;
    // A name of 11 bytes without its NUL is taken whole rather than running into the type letter.
    const void* nul = std::memchr(d, 0, 11);
    const std::size_t nameLen = nul ? static_cast<std::size_t>(static_cast<const unsigned char*>(nul) - d) : 11;
    f.Name = cp::AnsiToOem866(std::string(reinterpret_cast<const char*>(d), nameLen));
    f.Type = static_cast<char>(d[11]);
    f.Length = d[16];
    f.Decimals = d[17];
    // Offsets accumulate in descriptor order, so the first field starts at 0, just after the flag
    // byte.
    f.Offset = static_cast<int>(offset);
    if (f.Length == 0) throw EDBFError("Open: Field '" + f.Name + "' has length 0");
    // Dates are read and written as 8 characters; a shorter field would spill into its neighbour.
    if (f.Type == 'D' && f.Length < 8)
      throw EDBFError("Open: Date field '" + f.Name + "' is " + std::to_string(f.Length) + " bytes long, shorter than 8");
    offset += static_cast<std::uint64_t>(f.Length);
    t.Fields.push_back(std::move(f));
  }
  // The +1 is the deletion flag; for example, fields of 40, 10, 10 and 2 bytes give a record of 63
  // bytes.
  if (offset + 1 > kMaxRecordSize)
    throw EDBFError(Damaged("its fields make a record of " + std::to_string(offset + 1) + " bytes, more than 65535"));
  t.RecordSize = static_cast<int>(offset + 1);

  // Counts above the signed 32-bit maximum are refused because the dataset keeps its record count
  // in a signed 32-bit value.
  if (t.RecordCount > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
    throw EDBFError(Damaged("record count " + std::to_string(t.RecordCount) + " is too large"));
  const std::uint64_t dataEnd =
      static_cast<std::uint64_t>(t.HeaderSize) + static_cast<std::uint64_t>(t.RecordCount) * static_cast<std::uint64_t>(t.RecordSize);
  // For example, a 161-byte header with 3 records of 63 bytes needs at least 161 + 189 = 350
  // bytes. An empty table skips this check, so a file holding only its header opens.
  if (t.RecordCount > 0 && dataEnd > fileSize)
    throw EDBFError(Damaged("it counts " + std::to_string(t.RecordCount) + " records of " + std::to_string(t.RecordSize) +
                            " bytes, but the file of " + std::to_string(fileSize) + " bytes does not hold them"));
  return t;
}
