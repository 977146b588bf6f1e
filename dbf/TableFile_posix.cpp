/*
 * Implements the table file and file system on POSIX descriptors. Reads and writes go through
 * pread and pwrite at explicit offsets, so no shared file position is kept. One file-system object
 * is created on first use and shared.
 */
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "dbf/Errors.h"
#include "dbf/TableFile.h"
#include "platform/FileSystem.h"

namespace {

// Must be called right after the failing call, before anything else can change errno.
std::string Reason() { return std::strerror(errno); }

class TPosixTableFile : public TTableFile {
 public:
  explicit TPosixTableFile(int fd) : fd_(fd) {}
  ~TPosixTableFile() override { ::close(fd_); }

  std::uint64_t Size() override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) throw EDBFError("Cannot read the table file's size: " + Reason());
    return static_cast<std::uint64_t>(st.st_size);
  }

  std::size_t ReadAt(std::uint64_t offset, void* data, std::size_t count) override {
    std::size_t done = 0;
    while (done < count) {
      const ssize_t n = ::pread(fd_, static_cast<char*>(data) + done, count - done,
                                static_cast<off_t>(offset + done));
      // A call interrupted by a signal is retried.
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw EDBFError("Cannot read the table file: " + Reason());
      // A zero result marks the end of the file, so the count read so far is returned.
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    return done;
  }

  void WriteAt(std::uint64_t offset, const void* data, std::size_t count) override {
    std::size_t done = 0;
    while (done < count) {
      const ssize_t n = ::pwrite(fd_, static_cast<const char*>(data) + done, count - done,
                                 static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR) continue;
      // A zero-byte write would make no progress, so it is treated as an error.
      if (n <= 0) throw EDBFError("Cannot write the table file: " + Reason());
      done += static_cast<std::size_t>(n);
    }
  }

 private:
  int fd_;
};

class TPosixTableFiles : public ITableFileSystem {
 public:
  bool Exists(const std::string& path) override {
    struct stat st;
    return ::stat(fs::SystemPath(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
  }

  std::unique_ptr<TTableFile> Open(const std::string& path, bool writable) override {
    // O_CLOEXEC keeps the descriptor from passing into programs started through exec.
    const int fd = ::open(fs::SystemPath(path).c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) throw EDBFError("Open: Cannot open table file '" + path + "': " + Reason());
    return std::make_unique<TPosixTableFile>(fd);
  }
};

}  // namespace

std::shared_ptr<ITableFileSystem> SystemTableFiles() {
  // Function-local static initialisation runs once, even with concurrent first calls.
  static const std::shared_ptr<ITableFileSystem> files = std::make_shared<TPosixTableFiles>();
  return files;
}
