#include "FileSystem.h"

#include <windows.h>

#include <cstdio>

namespace fs {

namespace {
constexpr int kTemporaryNames = 100;
constexpr int kMoveAttempts = 50;
constexpr DWORD kMoveRetryMs = 20;
}  // namespace

// The narrow file functions of Windows take and give the ANSI code page's bytes, which are the
// library's own.
std::string SystemPath(const std::string& path) { return path; }

bool LibraryPath(const std::string& systemPath, std::string& path) {
  path = systemPath;
  return true;
}

bool IsPathDelim(char c) { return c == '\\' || c == '/'; }

bool DirectoryExists(const std::string& path) {
  const DWORD a = GetFileAttributesA(path.c_str());
  return !path.empty() && a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool FileExists(const std::string& path) {
  const DWORD a = GetFileAttributesA(path.c_str());
  return !path.empty() && a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool ForceDirectories(const std::string& path) {
  std::string p = path;
  while (p.size() > 3 && IsPathDelim(p.back())) p.pop_back();
  if (p.empty()) return false;
  if (DirectoryExists(p)) return true;
  const auto slash = p.find_last_of("\\/");
  if (slash != std::string::npos && slash > 0) {
    const std::string parent = p.substr(0, slash);
    // "C:" is a drive, not a folder to create.
    if (!(parent.size() == 2 && parent[1] == ':') && !ForceDirectories(parent)) return false;
  }
  return CreateDirectoryA(p.c_str(), nullptr) || DirectoryExists(p);
}

bool ReplaceFileContents(const std::string& path, const std::string& bytes) {
  // A name of its own for every replacement: two writers never write into one temporary file.
  static LONG counter = 0;
  HANDLE h = INVALID_HANDLE_VALUE;
  std::string tmp;
  for (int attempt = 0; attempt < kTemporaryNames && h == INVALID_HANDLE_VALUE; ++attempt) {
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".%lu.%ld.tmp", GetCurrentProcessId(), InterlockedIncrement(&counter));
    tmp = path + suffix;
    h = CreateFileA(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = bytes.empty() || (WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                              written == bytes.size());
  ok = FlushFileBuffers(h) && ok;
  ok = CloseHandle(h) && ok;
  // Another program (a reader of ours opens with delete sharing, an indexer may not) can hold the
  // old file for a moment: the move is tried again a bounded number of times.
  for (int attempt = 0; ok && attempt < kMoveAttempts; ++attempt) {
    if (MoveFileExA(tmp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    const DWORD error = GetLastError();
    if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) break;
    Sleep(kMoveRetryMs);
  }
  DeleteFileA(tmp.c_str());
  return false;
}

bool RemoveFile(const std::string& path) {
  if (DeleteFileA(path.c_str())) return true;
  const DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool TAppendFile::Open(const std::string& path) {
  Close();
  // Append-only access puts every write at the end of the file as it is then, also past another
  // writer's; delete sharing lets others remove or rename the file while it is kept.
  HANDLE h = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  handle_ = reinterpret_cast<std::intptr_t>(h);
  return true;
}

bool TAppendFile::Append(const std::string& bytes) {
  if (!IsOpen()) return false;
  if (bytes.empty()) return true;
  DWORD written = 0;
  return WriteFile(reinterpret_cast<HANDLE>(handle_), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                   nullptr) &&
         written == bytes.size();
}

bool TAppendFile::StillNamed() const {
  // A removed file that is still open is only marked for deletion: its name stays taken until the
  // last handle closes, and what is written to it is lost with it.
  FILE_STANDARD_INFO info{};
  return IsOpen() &&
         GetFileInformationByHandleEx(reinterpret_cast<HANDLE>(handle_), FileStandardInfo, &info, sizeof info) &&
         !info.DeletePending && info.NumberOfLinks > 0;
}

void TAppendFile::Close() {
  if (!IsOpen()) return;
  CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = kClosed;
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  // Delete sharing lets a writer put a new file in this one's place while it is being read.
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  char buf[8192];
  DWORD n = 0;
  bool ok = true;
  while ((ok = ReadFile(h, buf, sizeof buf, &n, nullptr) != 0) && n > 0) bytes.append(buf, n);
  CloseHandle(h);
  if (!ok) bytes.clear();
  return ok;
}

}  // namespace fs
