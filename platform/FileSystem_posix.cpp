/*
 * Carries out the file helpers on POSIX: each library path is turned from Windows-1251 into UTF-8
 * by SystemPath before a system call, and LibraryPath converts back, failing on anything it cannot
 * map. Whole-file writes go to a temporary file that is then renamed over the target, while
 * TAppendFile keeps an O_APPEND descriptor in handle_.
 */
#include "FileSystem.h"

#include "CodePage.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs {

std::string SystemPath(const std::string& path) { return cp::Win1251ToUtf8(path); }

bool LibraryPath(const std::string& systemPath, std::string& path) {
  return cp::Utf8ToWin1251Exact(systemPath, path);
}

bool IsPathDelim(char c) { return c == '/' || c == '\\'; }

bool DirectoryExists(const std::string& path) {
  struct stat st{};
  return !path.empty() && stat(SystemPath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileExists(const std::string& path) {
  struct stat st{};
  return !path.empty() && stat(SystemPath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool ForceDirectories(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && IsPathDelim(p.back())) p.pop_back();
  if (p.empty()) return false;
  if (DirectoryExists(p)) return true;
  // The parent is cut at the last '/'; a slash at index 0 is the root, which needs no creating.
  const auto slash = p.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !ForceDirectories(p.substr(0, slash))) return false;
  // EEXIST still counts as success when a directory is there, as when another process made it
  // between the check and mkdir.
  return mkdir(SystemPath(p).c_str(), 0777) == 0 || (errno == EEXIST && DirectoryExists(p));
}

bool ReplaceFileContents(const std::string& path, const std::string& bytes) {
  // A name of its own for every replacement: two writers never write into one temporary file.
  const std::string target = SystemPath(path);
  std::string tmp = target + ".XXXXXX";
  const int fd = mkstemp(tmp.data());
  if (fd < 0) return false;
  // mkstemp makes the file for its owner only; the settings keep the permissions of a new file.
  const mode_t mask = umask(0);
  umask(mask);
  bool ok = fchmod(fd, 0666 & ~mask) == 0;
  std::size_t written = 0;
  while (ok && written < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    // An interrupted write is repeated; a write of 0 bytes or an error ends the loop as a failure.
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) written += static_cast<std::size_t>(n);
  }
  // The data reaches the disk before the rename, so the name never points at a file whose contents
  // are still unwritten.
  ok = fsync(fd) == 0 && ok;
  ok = close(fd) == 0 && ok;
  if (ok && std::rename(tmp.c_str(), target.c_str()) == 0) return true;
  // On any failure the temporary file is removed and the old file stays as it was.
  std::remove(tmp.c_str());
  return false;
}

bool RemoveFile(const std::string& path) {
  // A file that is already missing counts as removed.
  return std::remove(SystemPath(path).c_str()) == 0 || errno == ENOENT;
}

bool TAppendFile::Open(const std::string& path) {
  Close();
  // O_APPEND puts every write at the end of the file as it is then, also past another writer's.
  const int fd = open(SystemPath(path).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  handle_ = fd;
  return true;
}

bool TAppendFile::Append(const std::string& bytes) {
  if (!IsOpen()) return false;
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(static_cast<int>(handle_), bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

bool TAppendFile::StillNamed() const {
  struct stat st{};
  // st_nlink drops to 0 once the file's last name is removed while it is still open.
  return IsOpen() && fstat(static_cast<int>(handle_), &st) == 0 && st.st_nlink > 0;
}

void TAppendFile::Close() {
  if (!IsOpen()) return;
  close(static_cast<int>(handle_));
  handle_ = kClosed;
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  std::FILE* f = std::fopen(SystemPath(path).c_str(), "rb");
  if (!f) return false;
  char buf[8192];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
  // fread returns 0 both at the end of the file and on an error; ferror tells the two apart, and a
  // failed read leaves bytes empty.
  const bool ok = !std::ferror(f);
  std::fclose(f);
  if (!ok) bytes.clear();
  return ok;
}

}  // namespace fs
