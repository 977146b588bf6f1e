#include "FileSystem.h"

#include <windows.h>

#include <cstdio>

namespace fs {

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
  const std::string tmp = path + ".tmp";
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = std::fclose(f) == 0 && ok;
  if (ok && MoveFileExA(tmp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  DeleteFileA(tmp.c_str());
  return false;
}

}  // namespace fs
