#pragma once
// A lock that processes take before they change one file, so that read-modify-write cycles of
// the same file never interleave (1C runs several sessions of one user on one machine at once).
// The lock lives in a companion file, the file's name followed by ".lock", which stays in place
// while the file itself is replaced whole.
#include <cstdint>
#include <string>

class TFileLock {
 public:
  // Takes the lock of `path`, waiting for another holder up to `timeoutMs` ms. Held() says
  // whether it was taken (false also when the companion file cannot be created).
  TFileLock(const std::string& path, std::uint32_t timeoutMs);
  // Releases the lock when it was taken.
  ~TFileLock();
  TFileLock(const TFileLock&) = delete;
  TFileLock& operator=(const TFileLock&) = delete;

  bool Held() const { return held_; }

 private:
  bool held_ = false;
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
};
