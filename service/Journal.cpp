/*
 * Keeps the journal file open for appending. Open reads the whole file, splits it into records
 * with WholeRecords, cuts off any torn tail and moves to the end; Append frames one record, writes
 * it and syncs it. The only state is the open descriptor, and a successful Open replaces any
 * descriptor held before.
 */
#include "Journal.h"

#include "JournalFrames.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace svc {
namespace {

// Loops because write may take only part of the bytes. An EINTR interruption is retried; any other
// failure, or a write of zero bytes, returns false.
bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

TJournal::~TJournal() {
  if (fd_ >= 0) ::close(fd_);
}

bool TJournal::Open(const std::string& path, std::vector<std::string>& records, std::string& error,
                    std::uint64_t* dropped) {
  records.clear();
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = path + ": " + std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  // `at` is where the last whole record ends. For example, 100 bytes whose first 60 form whole
  // records give dropped = 40, and the file is cut back to 60.
  const std::size_t at = WholeRecords(bytes, records);
  if (dropped) *dropped = bytes.size() - at;
  // The cut is synced so that it survives a crash before the next Append writes after it.
  if (at != bytes.size() && (::ftruncate(fd, static_cast<off_t>(at)) != 0 || ::fdatasync(fd) != 0)) {
    error = path + ": cannot cut the torn tail: " + std::strerror(errno);
    ::close(fd);
    return false;
  }
  // The file is not opened with O_APPEND, so this seek is what places Append's writes after the
  // last whole record.
  if (::lseek(fd, 0, SEEK_END) < 0) {
    error = path + ": " + std::strerror(errno);
    ::close(fd);
    return false;
  }
  // The old descriptor is closed only once the new file has opened and been checked completely.
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  return true;
}

bool TJournal::Append(std::string_view record) {
  // Refused before any write when no file is open, or when the record is longer than WholeRecords
  // would accept on reading it back.
  if (fd_ < 0 || record.size() > kMaxJournalRecord) return false;
  const std::string frame = FramedRecord(record);
  // One write of the whole frame: a crash tears at most this record, which reading then drops.
  return WriteAll(fd_, frame.data(), frame.size()) && ::fdatasync(fd_) == 0;
}

}  // namespace svc
