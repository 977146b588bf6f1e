/*
 * Takes an exclusive flock on the file's companion ".lock" file, creating it when missing, and
 * polls without blocking every kRetryMs until the deadline; fd_ holds the lock until the
 * destructor unlocks and closes it.
 */
#include "FileLock.h"

#include "Clock.h"
#include "Deadline.h"
#include "FileSystem.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
constexpr std::uint32_t kRetryMs = 2;
}  // namespace

TFileLock::TFileLock(const std::string& path, std::uint32_t timeoutMs) {
  const std::string lockPath = fs::SystemPath(path + ".lock");
  fd_ = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) return;
  IClock& clock = SystemClock();
  const TDeadline deadline(clock, timeoutMs, TDeadlineEnd::AtLimit);
  // Bounded by the deadline: every pass that does not get the lock sleeps first.
  for (;;) {
    if (flock(fd_, LOCK_EX | LOCK_NB) == 0) {
      held_ = true;
      return;
    }
    // Only contention or an interrupted call is tried again; any other error gives up at once.
    if (errno != EWOULDBLOCK && errno != EINTR) break;
    if (deadline.Expired()) break;
    clock.Sleep(kRetryMs);
  }
  close(fd_);
  // -1 keeps the destructor from unlocking or closing a descriptor already closed here.
  fd_ = -1;
}

TFileLock::~TFileLock() {
  if (fd_ < 0) return;
  flock(fd_, LOCK_UN);
  close(fd_);
}
