#include "Journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace svc {
namespace {

constexpr std::size_t kFrame = 8;                 // length and checksum, little-endian
constexpr std::uint32_t kMaxRecord = 1u << 24;    // far beyond any request the server accepts

std::array<std::uint32_t, 256> MakeTable() {
  std::array<std::uint32_t, 256> t{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[i] = c;
  }
  return t;
}

void Put32(unsigned char* p, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) p[k] = static_cast<unsigned char>(v >> (8 * k));
}
std::uint32_t Get32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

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

// The checksum covers the length too: a tail of zeros (a file extended but never written) would
// otherwise read as empty records.
std::uint32_t FrameCrc(const unsigned char* length, std::string_view record) {
  return Crc32(std::string(reinterpret_cast<const char*>(length), 4) + std::string(record));
}

std::uint32_t Crc32(std::string_view bytes) {
  static const std::array<std::uint32_t, 256> table = MakeTable();
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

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
  std::size_t at = 0;
  while (bytes.size() - at >= kFrame) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    const std::uint32_t size = Get32(p);
    if (size > kMaxRecord || bytes.size() - at - kFrame < size) break;
    const std::string_view record(bytes.data() + at + kFrame, size);
    if (FrameCrc(p, record) != Get32(p + 4)) break;
    records.emplace_back(record);
    at += kFrame + size;
  }
  if (dropped) *dropped = bytes.size() - at;
  if (at != bytes.size() && (::ftruncate(fd, static_cast<off_t>(at)) != 0 || ::fdatasync(fd) != 0)) {
    error = path + ": cannot cut the torn tail: " + std::strerror(errno);
    ::close(fd);
    return false;
  }
  if (::lseek(fd, 0, SEEK_END) < 0) {
    error = path + ": " + std::strerror(errno);
    ::close(fd);
    return false;
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  return true;
}

bool TJournal::Append(std::string_view record) {
  if (fd_ < 0 || record.size() > kMaxRecord) return false;
  std::string frame(kFrame, '\0');
  auto* p = reinterpret_cast<unsigned char*>(frame.data());
  Put32(p, static_cast<std::uint32_t>(record.size()));
  Put32(p + 4, FrameCrc(p, record));
  frame.append(record);
  // One write of the whole frame: a crash tears at most this record, which reading then drops.
  return WriteAll(fd_, frame.data(), frame.size()) && ::fdatasync(fd_) == 0;
}

}  // namespace svc
