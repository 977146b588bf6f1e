/*
 * Implements the table file and file system on Win32 handles. Every read and write passes its
 * 64-bit offset in an OVERLAPPED on a synchronous handle, so calls do not depend on the handle's
 * file pointer. Transfers are split into chunks that fit a DWORD count. One file-system object is
 * created on first use and shared.
 */
#include <windows.h>

#include "dbf/Errors.h"
#include "dbf/TableFile.h"

namespace {

std::string Reason() {
  // The error code is read first, before FormatMessageA can replace it.
  const DWORD code = GetLastError();
  char* text = nullptr;
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
  // Falls back to the numeric code when the system has no text for it.
  std::string out = n && text ? std::string(text, n) : "system error " + std::to_string(code);
  if (text) LocalFree(text);
  while (!out.empty() && (out.back() == '\r' || out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

OVERLAPPED At(std::uint64_t offset) {
  OVERLAPPED ov = {};
  // The 64-bit offset is split into its low and high 32 bits, as OVERLAPPED expects.
  ov.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  ov.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return ov;
}

class TWin32TableFile : public TTableFile {
 public:
  explicit TWin32TableFile(HANDLE h) : h_(h) {}
  ~TWin32TableFile() override { CloseHandle(h_); }

  std::uint64_t Size() override {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(h_, &size)) throw EDBFError("Cannot read the table file's size: " + Reason());
    return static_cast<std::uint64_t>(size.QuadPart);
  }

  std::size_t ReadAt(std::uint64_t offset, void* data, std::size_t count) override {
    std::size_t done = 0;
    while (done < count) {
      OVERLAPPED ov = At(offset + done);
      // Each call moves at most 0x40000000 bytes, since ReadFile and WriteFile take a DWORD count.
      const DWORD chunk = static_cast<DWORD>(count - done > 0x40000000u ? 0x40000000u : count - done);
      DWORD n = 0;
      if (!ReadFile(h_, static_cast<char*>(data) + done, chunk, &n, &ov)) {
        // Reading at or past the end with an offset reports ERROR_HANDLE_EOF; this ends the loop
        // with the count read so far.
        if (GetLastError() == ERROR_HANDLE_EOF) break;
        throw EDBFError("Cannot read the table file: " + Reason());
      }
      if (n == 0) break;
      done += n;
    }
    return done;
  }

  void WriteAt(std::uint64_t offset, const void* data, std::size_t count) override {
    std::size_t done = 0;
    while (done < count) {
      OVERLAPPED ov = At(offset + done);
      const DWORD chunk = static_cast<DWORD>(count - done > 0x40000000u ? 0x40000000u : count - done);
      DWORD n = 0;
      // A zero-byte write would make no progress, so it is treated as an error.
      if (!WriteFile(h_, static_cast<const char*>(data) + done, chunk, &n, &ov) || n == 0)
        throw EDBFError("Cannot write the table file: " + Reason());
      done += n;
    }
  }

 private:
  HANDLE h_;
};

class TWin32TableFiles : public ITableFileSystem {
 public:
  bool Exists(const std::string& path) override {
    // The ANSI call takes the path in the system's code page.
    const DWORD attr = GetFileAttributesA(path.c_str());
    return attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY);
  }

  std::unique_ptr<TTableFile> Open(const std::string& path, bool writable) override {
    // Others may read the table meanwhile, but nobody else may write it.
    const HANDLE h = CreateFileA(path.c_str(), writable ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
                                 FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw EDBFError("Open: Cannot open table file '" + path + "': " + Reason());
    return std::make_unique<TWin32TableFile>(h);
  }
};

}  // namespace

std::shared_ptr<ITableFileSystem> SystemTableFiles() {
  // Function-local static initialisation runs once, even with concurrent first calls.
  static const std::shared_ptr<ITableFileSystem> files = std::make_shared<TWin32TableFiles>();
  return files;
}
