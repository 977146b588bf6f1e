#pragma once
// Table files held in memory under any name, so that tests and fuzzers hand a table its bytes
// without a disk: put the bytes under a path, give the file system to the table, and read back
// what the table wrote. Files opened from it behave as the system's do: reads stop at the end,
// writes grow the file, and a file opened for reading only refuses every write.
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>

#include "dbf/TableFile.h"

class TMemoryTableFiles : public ITableFileSystem {
 public:
  // Creates or replaces the file at `path`; tables that hold it open see the new bytes.
  void Put(const std::string& path, std::string bytes);
  // The file's bytes as they are now. Throws EDBFError when there is no file at `path`.
  std::string Bytes(const std::string& path) const;
  // No file may grow beyond `bytes`: a write past it fails as on a full disk, writing nothing.
  void LimitSize(std::uint64_t bytes) { *limit_ = bytes; }

  bool Exists(const std::string& path) override;
  std::unique_ptr<TTableFile> Open(const std::string& path, bool writable) override;

 private:
  std::map<std::string, std::shared_ptr<std::string>> files_;
  // Shared with the open files, which may outlive this object.
  std::shared_ptr<std::uint64_t> limit_ = std::make_shared<std::uint64_t>(std::numeric_limits<std::uint64_t>::max());
};
