#include "PtyServer.h"

#include <cerrno>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace {

std::uint64_t NowUs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000000 + static_cast<std::uint64_t>(ts.tv_nsec) / 1000;
}

}  // namespace

TPtyServer::~TPtyServer() {
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
}

bool TPtyServer::Open(std::string& errorText) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
    errorText = std::strerror(errno);
    return false;
  }
  const char* name = ptsname(master_);
  if (!name) {
    errorText = std::strerror(errno);
    return false;
  }
  slavePath_ = name;
  slave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) {
    errorText = std::strerror(errno);
    return false;
  }
  // Raw from the start: no echo of the register's bytes back to it, no line editing.
  termios t{};
  tcgetattr(slave_, &t);
  cfmakeraw(&t);
  tcsetattr(slave_, TCSANOW, &t);
  const int flags = fcntl(master_, F_GETFL);
  fcntl(master_, F_SETFL, flags | O_NONBLOCK);
  return true;
}

void TPtyServer::Run(const volatile std::sig_atomic_t& stop) {
  struct TPending {
    std::uint64_t DueUs;
    std::vector<std::uint8_t> Bytes;
  };
  std::deque<TPending> pending;
  std::vector<std::uint8_t> answer;
  std::uint8_t buf[512];
  while (!stop) {
    const std::uint64_t now = NowUs();
    while (!pending.empty() && pending.front().DueUs <= now) {
      const std::vector<std::uint8_t>& bytes = pending.front().Bytes;
      if (write(master_, bytes.data(), bytes.size()) < 0 && errno != EAGAIN) break;
      pending.pop_front();
    }
    int timeoutMs = 100;
    if (!pending.empty()) {
      const std::uint64_t wait = pending.front().DueUs > now ? (pending.front().DueUs - now + 999) / 1000 : 0;
      if (wait < static_cast<std::uint64_t>(timeoutMs)) timeoutMs = static_cast<int>(wait);
    }
    pollfd p{master_, POLLIN, 0};
    const int r = poll(&p, 1, timeoutMs);
    if (r <= 0) continue;
    const ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) {
      // Nothing to read although poll said so (a hang-up): do not spin on it.
      const timespec nap{0, 10 * 1000000L};
      nanosleep(&nap, nullptr);
      continue;
    }
    // The ninth bit of these bytes is what the computer's termios says now: it changes parity
    // only between an address byte and the register's answer, so a read never mixes the two.
    termios t{};
    tcgetattr(master_, &t);
    const bool mark = (t.c_cflag & CMSPAR) && (t.c_cflag & PARODD);
    const std::uint64_t heardAt = NowUs();
    for (ssize_t i = 0; i < n; ++i) {
      answer.clear();
      model_.Hear(buf[i], mark, answer);
      if (answer.empty()) continue;
      std::uint64_t due = heardAt + model_.ReactionUs + answer.size() * ByteUs;
      if (!pending.empty() && pending.back().DueUs > due) due = pending.back().DueUs;
      pending.push_back({due, answer});
    }
  }
}
