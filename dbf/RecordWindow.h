#pragma once
// Reads fixed-size records through one window of the file, so that going through a table record
// by record costs one system call per window instead of one per record, whatever the table's size.
#include <cstdint>
#include <vector>

#include "dbf/TableFile.h"

class TRecordWindow {
 public:
  void Reset(TTableFile* file, std::uint64_t dataStart, int recordSize);
  // Copies record `index` into `out`; false when the file does not hold all of its bytes.
  bool Read(std::int64_t index, char* out);
  // Forgets the window's bytes; called after every write to the file.
  void Invalidate() { loaded_ = 0; }

 private:
  TTableFile* file_ = nullptr;
  std::uint64_t dataStart_ = 0;
  std::size_t recordSize_ = 1;
  std::int64_t perWindow_ = 1;
  std::int64_t first_ = 0;   // index of the window's first record
  std::size_t loaded_ = 0;   // bytes held
  std::vector<char> bytes_;
};
