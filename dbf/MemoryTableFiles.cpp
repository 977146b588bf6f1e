/*
 * Keeps table files as shared byte strings in a map keyed by path. Open gives each file object the
 * same string and the same size limit the file system holds, so writes, Put and LimitSize are seen
 * on both sides.
 */
#include "dbf/MemoryTableFiles.h"

#include <algorithm>
#include <cstring>

#include "dbf/Errors.h"

namespace {

class TMemoryTableFile : public TTableFile {
 public:
  // The bytes and the limit are shared, not copied, so every object opened on a path sees the same
  // storage.
  TMemoryTableFile(std::shared_ptr<std::string> bytes, std::shared_ptr<const std::uint64_t> limit, bool writable)
      : bytes_(std::move(bytes)), limit_(std::move(limit)), writable_(writable) {}

  std::uint64_t Size() override { return bytes_->size(); }

  std::size_t ReadAt(std::uint64_t offset, void* data, std::size_t count) override {
    // An offset at or past the end reads nothing; otherwise the read is cut at the end.
    if (offset >= bytes_->size()) return 0;
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, bytes_->size() - offset));
    std::memcpy(data, bytes_->data() + offset, n);
    return n;
  }

  void WriteAt(std::uint64_t offset, const void* data, std::size_t count) override {
    if (!writable_) throw EDBFError("Cannot write the table file: it is open for reading only");
    const std::uint64_t end = offset + count;
    // Refuses offsets that wrap around, and growth past the limit; a write within the current size
    // is allowed even above the limit.
    if (end < offset || (end > bytes_->size() && end > *limit_)) throw EDBFError("Cannot write the table file: no space left");
    const std::size_t at = static_cast<std::size_t>(offset);
    // Growing fills any gap between the old end and offset with zero bytes.
    if (at + count > bytes_->size()) bytes_->resize(at + count, '\0');
    std::memcpy(&(*bytes_)[at], data, count);
  }

 private:
  std::shared_ptr<std::string> bytes_;
  std::shared_ptr<const std::uint64_t> limit_;
  bool writable_;
};

}  // namespace

void TMemoryTableFiles::Put(const std::string& path, std::string bytes) {
  // operator[] inserts an empty pointer for a new path, which is then filled below.
  std::shared_ptr<std::string>& file = files_[path];
  if (file) {
    *file = std::move(bytes);
  } else {
    file = std::make_shared<std::string>(std::move(bytes));
  }
}

std::string TMemoryTableFiles::Bytes(const std::string& path) const {
  const auto it = files_.find(path);
  if (it == files_.end()) throw EDBFError("No table file '" + path + "' in memory");
  // Returns a copy, so later writes do not change what the caller got.
  return *it->second;
}

bool TMemoryTableFiles::Exists(const std::string& path) { return files_.count(path) != 0; }

std::unique_ptr<TTableFile> TMemoryTableFiles::Open(const std::string& path, bool writable) {
  const auto it = files_.find(path);
  if (it == files_.end()) throw EDBFError("Open: Cannot open table file '" + path + "': No such file");
  return std::make_unique<TMemoryTableFile>(it->second, limit_, writable);
}
