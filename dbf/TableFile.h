#pragma once
// The table's file, addressed by 64-bit offsets, and the file system it is opened from. A table
// reads and writes only through these, so the caller chooses where its bytes live: the system's
// files by default (one implementation per system, chosen by the build; the Windows one denies
// other writers while the table is open), or memory for tests and fuzzers (MemoryTableFiles.h).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class TTableFile {
 public:
  virtual ~TTableFile() = default;

  // The file's current length in bytes. Throws EDBFError when the system cannot tell it.
  virtual std::uint64_t Size() = 0;

  // Reads up to `count` bytes at `offset`; returns how many were read (fewer at the end of the
  // file). Throws EDBFError when the system reports a read error.
  virtual std::size_t ReadAt(std::uint64_t offset, void* data, std::size_t count) = 0;

  // Writes `count` bytes at `offset`, growing the file when needed (a gap reads as zero bytes).
  // Throws EDBFError unless every byte was written, and always on a file opened for reading only.
  virtual void WriteAt(std::uint64_t offset, const void* data, std::size_t count) = 0;
};

class ITableFileSystem {
 public:
  virtual ~ITableFileSystem() = default;

  // True when a regular file (not a folder) exists at `path`.
  virtual bool Exists(const std::string& path) = 0;

  // Opens an existing file (`path` is a narrow, on Windows an ANSI, path), for reading and writing
  // or for reading only. Throws EDBFError naming the path and the reason on failure; never null.
  virtual std::unique_ptr<TTableFile> Open(const std::string& path, bool writable) = 0;
};

// The system's files, shared by every table that is given no other file system.
std::shared_ptr<ITableFileSystem> SystemTableFiles();
