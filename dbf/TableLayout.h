#pragma once
// The header and field descriptors of a dBase table, read and checked before anything is
// allocated for the records.
#include <cstdint>
#include <string>
#include <vector>

#include "dbf/TableFile.h"

struct TTableFieldLayout {
  std::string Name;  // after the ANSI-to-OEM conversion of the stored name
  char Type = 0;     // the stored type letter
  int Offset = 0;    // within the record, after the deletion flag
  int Length = 0;
  int Decimals = 0;
};

struct TTableLayout {
  unsigned char Header[32] = {};
  std::uint32_t RecordCount = 0;
  int HeaderSize = 0;  // where the first record starts
  int RecordSize = 1;  // the deletion flag and the fields, computed from the descriptors
  std::vector<TTableFieldLayout> Fields;
};

// Reads the 32-byte header and the descriptors. Throws EDBFError with a message naming the
// damage when the file is shorter than its header or its descriptors, the header size is below 32,
// a field has length 0, a date field is shorter than 8 bytes, the record is longer than the header
// can describe, or the records the header counts do not fit in the file.
TTableLayout ReadTableLayout(TTableFile& file);
