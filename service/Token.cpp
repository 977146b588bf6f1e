/*
 * Makes and reads the service's token file with system calls, and leaves the token's text to
 * TokenText. LoadOrCreateToken opens the file without following a symbolic link. When the file is
 * absent, CreateToken draws kTokenBytes from getrandom, turns them into digits and writes them to
 * a file it creates exclusively with mode 0600; losing that race to another start sends the call
 * back to reading. A file that exists must be a regular file of the effective user with no group
 * or other permission bits before its contents go to TokenFromFile.
 */
#include "Token.h"

#include "TokenText.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace svc {
namespace {

// getrandom may return fewer bytes than asked, so the loop keeps going until all are filled. EINTR
// retries, and any other error or a zero count gives false.
bool RandomBytes(unsigned char* out, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::getrandom(out, size, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    out += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool CreateToken(const std::string& path, std::string& token, std::string& error) {
  unsigned char raw[kTokenBytes];
  if (!RandomBytes(raw, sizeof raw)) {
    error = "no random bytes from the system";
    return false;
  }
  const std::string text = TokenDigits(raw);
  // O_EXCL makes this open fail with EEXIST when the file already exists; LoadOrCreateToken reads
  // that as another start having made it.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  const std::string line = text + "\n";
  // A short write counts as failure, and fsync puts the token on disk before the service uses it.
  const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && ::fsync(fd) == 0;
  ::close(fd);
  if (!written) {
    ::unlink(path.c_str());
    error = path + ": the token could not be written";
    return false;
  }
  token = text;
  return true;
}

}  // namespace

bool LoadOrCreateToken(const std::string& path, std::string& token, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0 && errno == ENOENT) {
    if (CreateToken(path, token, error)) return true;
    if (errno != EEXIST) return false;
    return LoadOrCreateToken(path, token, error);  // another start made it first
  }
  if (fd < 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  struct stat st{};
  // Mode 0640 gives 040 under the mask and is refused; only 0600 or stricter passes.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & 077) != 0 || st.st_uid != ::geteuid()) {
    ::close(fd);
    error = path + ": the token file must be a file of this user that no one else may read or write (chmod 600)";
    return false;
  }
  // Room for the 64 digits and a CR LF; read takes at most this much, so bytes past it are never
  // seen.
  char buffer[2 * kTokenBytes + 2] = {};
  const ssize_t n = ::read(fd, buffer, sizeof buffer);
  ::close(fd);
  return TokenFromFile(std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0), path, token, error);
}

}  // namespace svc
