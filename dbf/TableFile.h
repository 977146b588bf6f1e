#pragma once
// The table's file on disk, addressed by 64-bit offsets. One implementation per system, chosen by
// the build: the Windows one denies other writers while the table is open.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class TTableFile {
 public:
  virtual ~TTableFile() = default;

  // Opens an existing file (`path` is a narrow, on Windows an ANSI, path), for reading and writing
  // or for reading only. Throws EDBFError naming the path and the system's reason on failure.
  static std::unique_ptr<TTableFile> Open(const std::string& path, bool writable);

  // True when a regular file (not a folder) exists at `path`.
  static bool Exists(const std::string& path);

  // The file's current length in bytes.
  virtual std::uint64_t Size() = 0;

  // Reads up to `count` bytes at `offset`; returns how many were read (fewer at the end of the
  // file). Throws EDBFError when the system reports a read error.
  virtual std::size_t ReadAt(std::uint64_t offset, void* data, std::size_t count) = 0;

  // Writes `count` bytes at `offset`, growing the file when needed. Throws EDBFError unless every
  // byte was written.
  virtual void WriteAt(std::uint64_t offset, const void* data, std::size_t count) = 0;
};
