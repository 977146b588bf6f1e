/*
 * Locks one byte at offset 0 of the companion ".lock" file with LockFileEx, trying again every
 * kRetryMs until the deadline; handle_ is set only on success, so the destructor unlocks and
 * closes only a held lock.
 */
#include "FileLock.h"

#include "Clock.h"
#include "Deadline.h"

#include <windows.h>

namespace {
constexpr std::uint32_t kRetryMs = 2;
}  // namespace

TFileLock::TFileLock(const std::string& path, std::uint32_t timeoutMs) {
  const std::string lockPath = path + ".lock";
  HANDLE h = CreateFileA(lockPath.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  IClock& clock = SystemClock();
  const TDeadline deadline(clock, timeoutMs, TDeadlineEnd::AtLimit);
  // Bounded by the deadline: every pass that does not get the lock sleeps first.
  for (;;) {
    // A zeroed OVERLAPPED means offset 0, the same byte the destructor unlocks.
    OVERLAPPED at{};
    if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
      handle_ = h;
      held_ = true;
      return;
    }
    // Any failure, not only contention, is tried again until the deadline.
    if (deadline.Expired()) break;
    clock.Sleep(kRetryMs);
  }
  CloseHandle(h);
}

TFileLock::~TFileLock() {
  if (!handle_) return;
  OVERLAPPED at{};
  UnlockFileEx(static_cast<HANDLE>(handle_), 0, 1, 0, &at);
  CloseHandle(static_cast<HANDLE>(handle_));
}
