// The serial port on a termios device: a real serial line (ttyS, ttyUSB) or the slave side of a
// pseudo-terminal served by ztv-emulator. The ninth bit is the parity bit with CMSPAR: mark is
// PARENB|CMSPAR|PARODD, space is PARENB|CMSPAR. A pty keeps CMSPAR and PARODD but drops PARENB
// and reports failure, which the emulator copes with by reading CMSPAR and PARODD alone.
#include "SerialPort.h"

#include "CodePage.h"
#include "FileSystem.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace {

std::uint64_t MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000 + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000;
}

void SleepMs(std::uint32_t ms) {
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  nanosleep(&ts, nullptr);
}

std::string SystemMessage(int code) { return cp::Utf8ToWin1251(std::strerror(code)); }

speed_t SpeedCode(std::uint32_t baud) {
  switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B9600;
  }
}

std::uint32_t BaudOf(speed_t code) {
  switch (code) {
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    default: return 9600;
  }
}

// A byte on the line lasts 11 bit times with the ninth bit; at 9600 bit/s about 1.15 ms.
std::uint32_t MsForBytes(std::uint32_t bytes, std::uint32_t baud) {
  const std::uint64_t us = static_cast<std::uint64_t>(bytes) * 11u * 1000000u / (baud ? baud : 9600);
  return static_cast<std::uint32_t>(us / 1000 + 1);
}

class TTermiosPort : public ISerialPort {
 public:
  explicit TTermiosPort(int fd) : fd_(fd) {}
  ~TTermiosPort() override {
    if (fd_ >= 0) ::close(fd_);
  }

  bool SetQueueSizes(std::uint32_t, std::uint32_t) override { return fd_ >= 0; }  // kernel-sized

  bool GetLine(TLineSettings& line) override {
    termios t{};
    if (fd_ < 0 || tcgetattr(fd_, &t) != 0) return false;
    TLineSettings out = extras_;
    out.BaudRate = BaudOf(cfgetospeed(&t));
    switch (t.c_cflag & CSIZE) {
      case CS5: out.DataBits = 5; break;
      case CS6: out.DataBits = 6; break;
      case CS7: out.DataBits = 7; break;
      default: out.DataBits = 8; break;
    }
    out.StopBits = (t.c_cflag & CSTOPB) ? 2 : 1;
    // CMSPAR alone decides mark and space: a pty drops PARENB but keeps the other two bits.
    if (t.c_cflag & CMSPAR)
      out.Parity = (t.c_cflag & PARODD) ? TParity::Mark : TParity::Space;
    else if (t.c_cflag & PARENB)
      out.Parity = (t.c_cflag & PARODD) ? TParity::Odd : TParity::Even;
    else
      out.Parity = TParity::None;
    out.CheckParity = (t.c_iflag & INPCK) != 0;
    out.OutCtsFlow = (t.c_cflag & CRTSCTS) != 0;
    out.XonXoff = (t.c_iflag & IXON) != 0;
    line = out;
    return true;
  }

  bool SetLine(const TLineSettings& line) override {
    termios t{};
    if (fd_ < 0 || tcgetattr(fd_, &t) != 0) return false;
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR | CRTSCTS);
    t.c_cflag |= line.DataBits == 5 ? CS5 : line.DataBits == 6 ? CS6 : line.DataBits == 7 ? CS7 : CS8;
    if (line.StopBits == 2) t.c_cflag |= CSTOPB;
    switch (line.Parity) {
      case TParity::Odd: t.c_cflag |= PARENB | PARODD; break;
      case TParity::Even: t.c_cflag |= PARENB; break;
      case TParity::Mark: t.c_cflag |= PARENB | CMSPAR | PARODD; break;
      case TParity::Space: t.c_cflag |= PARENB | CMSPAR; break;
      case TParity::None: break;
    }
    // Windows' RTS handshake is input flow control only; CRTSCTS would also hold our output on
    // CTS, which the register does not drive, so RTS simply stays raised here.
    if (line.OutCtsFlow) t.c_cflag |= CRTSCTS;
    t.c_iflag &= ~(INPCK | IXON | IXOFF | IXANY);
    if (line.CheckParity) t.c_iflag |= INPCK;
    if (line.XonXoff) t.c_iflag |= IXON | IXOFF;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, SpeedCode(line.BaudRate));
    cfsetospeed(&t, SpeedCode(line.BaudRate));
    extras_ = line;
    const bool ok = tcsetattr(fd_, TCSANOW, &t) == 0;
    if (!line.DtrEnabled) ClearDtr();
    return ok;
  }

  bool GetTimeouts(TPortTimeouts& timeouts) override {
    if (fd_ < 0) return false;
    timeouts = timeouts_;
    return true;
  }

  bool SetTimeouts(const TPortTimeouts& timeouts) override {
    if (fd_ < 0) return false;
    timeouts_ = timeouts;
    return true;
  }

  bool Purge(bool) override { return fd_ >= 0 && tcflush(fd_, TCIOFLUSH) == 0; }

  bool ClearDtr() override {
    int bits = TIOCM_DTR;
    return fd_ >= 0 && ioctl(fd_, TIOCMBIC, &bits) == 0;
  }

  std::uint32_t InputCount() override {
    int n = 0;
    if (fd_ < 0 || ioctl(fd_, FIONREAD, &n) != 0 || n < 0) return 0;
    return static_cast<std::uint32_t>(n);
  }

  std::uint32_t WaitInput(std::uint32_t count, std::uint32_t timeoutMs) override {
    const std::uint64_t start = MonotonicMs();
    std::uint32_t seen = InputCount();
    // Bounded by the time-out: every pass blocks in poll or sleeps for the bytes still missing.
    while (seen < count && fd_ >= 0) {
      const std::uint64_t elapsed = MonotonicMs() - start;
      if (elapsed >= timeoutMs) break;
      const std::uint32_t left = static_cast<std::uint32_t>(timeoutMs - elapsed);
      if (seen == 0) {
        pollfd p{fd_, POLLIN, 0};
        const int r = poll(&p, 1, static_cast<int>(left));
        // Readable without data (the other side hung up): sleep instead of polling again at once.
        if (r > 0 && InputCount() == 0) SleepMs(left < 5 ? left : 5);
      } else {
        // Some bytes are here and poll would return at once: sleep the time the rest need.
        const std::uint32_t need = MsForBytes(count - seen, extras_.BaudRate);
        SleepMs(need < left ? need : left);
      }
      seen = InputCount();
    }
    return seen;
  }

  std::size_t Read(std::uint8_t* data, std::size_t size) override {
    if (fd_ < 0 || size == 0) return 0;
    const std::uint64_t start = MonotonicMs();
    const std::uint64_t total = static_cast<std::uint64_t>(timeouts_.ReadPerByteMs) * size + timeouts_.ReadConstantMs;
    std::size_t got = 0;
    // Bounded by the read time-outs, as a Windows port read is.
    while (got < size) {
      const ssize_t r = ::read(fd_, data + got, size - got);
      if (r > 0) {
        got += static_cast<std::size_t>(r);
        continue;
      }
      if (r < 0 && errno != EAGAIN && errno != EINTR) break;
      const std::uint64_t elapsed = MonotonicMs() - start;
      if (elapsed >= total) break;
      std::uint64_t wait = total - elapsed;
      if (got > 0 && timeouts_.ReadIntervalMs > 0 && wait > timeouts_.ReadIntervalMs) wait = timeouts_.ReadIntervalMs;
      pollfd p{fd_, POLLIN, 0};
      const int pr = poll(&p, 1, static_cast<int>(wait));
      if (pr == 0 && got > 0 && timeouts_.ReadIntervalMs > 0) break;  // the gap between bytes ran out
      if (pr > 0 && InputCount() == 0) SleepMs(1);  // hung-up peer: no busy loop
    }
    return got;
  }

  std::size_t Write(const std::uint8_t* data, std::size_t size) override {
    if (fd_ < 0) return 0;
    const std::uint64_t start = MonotonicMs();
    const std::uint64_t total =
        static_cast<std::uint64_t>(timeouts_.WritePerByteMs) * size + timeouts_.WriteConstantMs + 1;
    std::size_t put = 0;
    // Bounded by the write time-outs.
    while (put < size) {
      const ssize_t r = ::write(fd_, data + put, size - put);
      if (r > 0) {
        put += static_cast<std::size_t>(r);
        continue;
      }
      if (r < 0 && errno != EAGAIN && errno != EINTR) break;
      const std::uint64_t elapsed = MonotonicMs() - start;
      if (elapsed >= total) break;
      pollfd p{fd_, POLLOUT, 0};
      if (poll(&p, 1, static_cast<int>(total - elapsed)) <= 0) break;
    }
    return put;
  }

  bool Close() override {
    if (fd_ < 0) return false;
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
  TLineSettings extras_;
  TPortTimeouts timeouts_;
};

}  // namespace

std::string SerialPortPath(std::int32_t number, const std::string& device) {
  if (!device.empty()) return fs::SystemPath(device);
  const std::string name = "ZTV_COM" + std::to_string(number);
  if (const char* mapped = std::getenv(name.c_str())) return mapped;
  return "/dev/ttyS" + std::to_string(number - 1);
}

std::unique_ptr<ISerialPort> OpenSerialPort(std::int32_t number, std::string& errorText, const std::string& device) {
  const std::string path = SerialPortPath(number, device);
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    errorText = SystemMessage(errno);
    return nullptr;
  }
  // Not shared, as a Windows COM port is: a second open in any process fails while we hold it.
  if (!isatty(fd) || flock(fd, LOCK_EX | LOCK_NB) != 0) {
    errorText = SystemMessage(isatty(fd) ? EBUSY : ENOTTY);
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<TTermiosPort>(fd);
}
