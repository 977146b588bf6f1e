/*
 * Caches a window of consecutive fixed-size records so that Read copies records from memory until
 * an index falls outside the loaded bytes.
 */
#include "dbf/RecordWindow.h"

#include <cstring>

namespace {
const std::size_t kWindowBytes = 64 * 1024;
}

void TRecordWindow::Reset(TTableFile* file, std::uint64_t dataStart, int recordSize) {
  file_ = file;
  dataStart_ = dataStart;
  recordSize_ = static_cast<std::size_t>(recordSize);
  // A window holds at least one record: 100-byte records give 65536 / 100 = 655 per window.
  perWindow_ = static_cast<std::int64_t>(recordSize_ >= kWindowBytes ? 1 : kWindowBytes / recordSize_);
  bytes_.assign(static_cast<std::size_t>(perWindow_) * recordSize_, 0);
  first_ = 0;
  loaded_ = 0;
}

bool TRecordWindow::Read(std::int64_t index, char* out) {
  std::uint64_t at = static_cast<std::uint64_t>(index - first_) * recordSize_;
  if (index < first_ || at + recordSize_ > loaded_) {
    // Windows are aligned on multiples of perWindow_ so that reading backwards hits as well.
    first_ = index - index % perWindow_;
    // loaded_ is cleared first, so a throwing ReadAt leaves an empty window instead of old bytes
    // under the new first_.
    loaded_ = 0;
    loaded_ = file_->ReadAt(dataStart_ + static_cast<std::uint64_t>(first_) * recordSize_, bytes_.data(), bytes_.size());
    at = static_cast<std::uint64_t>(index - first_) * recordSize_;
    // A short read near the end of the file still keeps the bytes it loaded.
    if (at + recordSize_ > loaded_) return false;
  }
  std::memcpy(out, bytes_.data() + at, recordSize_);
  return true;
}
