// The serial port on a Windows COM device. The ninth bit is the DCB parity: MARKPARITY for
// address bytes, SPACEPARITY for data bytes.
//
// The wait for input is the system's own: a read of the bytes still missing, under read
// time-outs that end it when they have all arrived or when its time is up (a total time-out, no
// interval). The thread sleeps in the system meanwhile and wakes with the last byte, not at the
// next step of a sleep. The bytes such a read takes are held here and count as waiting input
// until Read hands them on or Purge discards them.
//
// A blocking read, not an overlapped one: under Wine, where the Windows build is tested, an
// overlapped read and its event cost several requests to the wine server per wait, a blocking
// one waits on the device in the calling process. Each change of the time-outs is a request to
// the wine server too, so a wait is cut into reads of one fixed step and the time-outs mostly
// stay as they are.
#include "SerialPort.h"

#include "Clock.h"
#include "Deadline.h"
#include "SystemMessage.h"

#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The serial driver's requests for its line control (stop bits, parity, word length), which
// SetCommState and GetCommState pass on among others; the structure they carry.
const DWORD kGetLineControl = CTL_CODE(FILE_DEVICE_SERIAL_PORT, 21, METHOD_BUFFERED, FILE_ANY_ACCESS);
const DWORD kSetLineControl = CTL_CODE(FILE_DEVICE_SERIAL_PORT, 3, METHOD_BUFFERED, FILE_ANY_ACCESS);
struct TLineControl {
  UCHAR StopBits;
  UCHAR Parity;  // none, odd, even, mark, space: numbered as TParity
  UCHAR WordLength;
};

// A wait is cut into reads of at most this many milliseconds, so that the device's time-outs
// stay the same from one wait to the next.
const std::uint64_t kStepMs = 50;
// The last milliseconds of a wait that has used up its steps are slept, and the queue counted
// after them: a read for them would need time-outs of its own, and changing the time-outs there
// and back costs four requests to the wine server. A byte that comes meanwhile is counted all the
// same; the wait may end later than a read would have, by the system's sleep granularity, never
// earlier.
const std::uint32_t kTailMs = 2;

class TComPort : public ISerialPort {
 public:
  explicit TComPort(HANDLE h) : h_(h) {}
  ~TComPort() override {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
  }

  bool SetQueueSizes(std::uint32_t input, std::uint32_t output) override {
    return SetupComm(h_, input, output) != 0;
  }

  bool GetLine(TLineSettings& line) override {
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(h_, &dcb)) return false;
    line.BaudRate = dcb.BaudRate;
    line.DataBits = dcb.ByteSize;
    line.Parity = dcb.Parity <= SPACEPARITY ? static_cast<TParity>(dcb.Parity) : TParity::None;
    line.StopBits = dcb.StopBits == TWOSTOPBITS ? 2 : 1;
    line.CheckParity = dcb.fParity != 0;
    line.OutCtsFlow = dcb.fOutxCtsFlow != 0;
    line.OutDsrFlow = dcb.fOutxDsrFlow != 0;
    line.DtrEnabled = dcb.fDtrControl != DTR_CONTROL_DISABLE;
    line.RtsHandshake = dcb.fRtsControl == RTS_CONTROL_HANDSHAKE;
    line.XonXoff = dcb.fOutX != 0;
    line.TxContinueOnXoff = dcb.fTXContinueOnXoff != 0;
    line.XonLimit = dcb.XonLim;
    line.XoffLimit = dcb.XoffLim;
    return true;
  }

  bool SetLine(const TLineSettings& line) override {
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    // Start from the port's own state so the fields we do not name stay as they are.
    GetCommState(h_, &dcb);
    dcb.BaudRate = line.BaudRate;
    dcb.ByteSize = line.DataBits;
    dcb.Parity = static_cast<BYTE>(line.Parity);
    dcb.StopBits = line.StopBits == 2 ? TWOSTOPBITS : ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fParity = line.CheckParity;
    dcb.fOutxCtsFlow = line.OutCtsFlow;
    dcb.fOutxDsrFlow = line.OutDsrFlow;
    dcb.fDtrControl = line.DtrEnabled ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE;
    dcb.fRtsControl = line.RtsHandshake ? RTS_CONTROL_HANDSHAKE : RTS_CONTROL_ENABLE;
    dcb.fOutX = line.XonXoff;
    dcb.fInX = line.XonXoff;
    dcb.fTXContinueOnXoff = line.TxContinueOnXoff;
    dcb.XonLim = line.XonLimit;
    dcb.XoffLim = line.XoffLimit;
    return SetCommState(h_, &dcb) != 0;
  }

  // The line control alone (stop bits, parity, word length), as SetCommState passes it on among
  // the baud rate, the handshake and the special characters: the ninth bit changes twice a
  // command, and the whole state read and written back costs a score of system calls under Wine.
  // A driver that cannot give its line control gets the whole state.
  bool SetParity(TParity parity) override {
    TLineControl control{};
    DWORD size = 0;
    if (!DeviceIoControl(h_, kGetLineControl, nullptr, 0, &control, sizeof control, &size, nullptr) ||
        size != sizeof control)
      return ISerialPort::SetParity(parity);
    control.Parity = static_cast<UCHAR>(parity);
    return DeviceIoControl(h_, kSetLineControl, &control, sizeof control, nullptr, 0, &size, nullptr) != 0;
  }

  bool GetTimeouts(TPortTimeouts& timeouts) override {
    COMMTIMEOUTS t{};
    if (!GetCommTimeouts(h_, &t)) return false;
    if (waitMs_) {  // the device has a wait's read time-outs; the caller's are kept here
      t.ReadIntervalTimeout = own_.ReadIntervalTimeout;
      t.ReadTotalTimeoutMultiplier = own_.ReadTotalTimeoutMultiplier;
      t.ReadTotalTimeoutConstant = own_.ReadTotalTimeoutConstant;
    }
    timeouts = {t.ReadIntervalTimeout, t.ReadTotalTimeoutMultiplier, t.ReadTotalTimeoutConstant,
                t.WriteTotalTimeoutMultiplier, t.WriteTotalTimeoutConstant};
    return true;
  }

  bool SetTimeouts(const TPortTimeouts& timeouts) override {
    COMMTIMEOUTS t{timeouts.ReadIntervalMs, timeouts.ReadPerByteMs, timeouts.ReadConstantMs,
                   timeouts.WritePerByteMs, timeouts.WriteConstantMs};
    if (!SetCommTimeouts(h_, &t)) return false;
    waitMs_ = 0;
    return true;
  }

  bool Purge(bool abort) override {
    DWORD flags = PURGE_RXCLEAR | PURGE_TXCLEAR;
    if (abort) flags |= PURGE_RXABORT | PURGE_TXABORT;
    if (!PurgeComm(h_, flags)) return false;
    held_.clear();
    return true;
  }

  bool ClearDtr() override { return EscapeCommFunction(h_, CLRDTR) != 0; }

  std::uint32_t InputCount() override {
    DWORD errors = 0;
    COMSTAT stat{};
    if (!ClearCommError(h_, &errors, &stat)) return 0;
    return stat.cbInQue + static_cast<std::uint32_t>(held_.size());
  }

  std::uint32_t WaitInput(std::uint32_t count, std::uint32_t timeoutMs) override {
    IClock& clock = SystemClock();  // millisecond steps, not the 10-16 ms of GetTickCount64
    const TDeadline deadline(clock, timeoutMs, TDeadlineEnd::AtLimit);
    // Bounded by the deadline: each pass blocks in one read for one step at most. The queue is
    // not counted before the read (its caller has just counted it): bytes the system holds
    // already come at once whatever the time-outs, so that the Read that follows finds them here.
    for (;;) {
      const std::size_t before = held_.size();
      if (before >= count) return InputCount();
      const std::uint32_t rest = deadline.RemainingMs();
      if (rest == 0) return InputCount();
      if (rest <= kTailMs) {
        const std::uint32_t seen = InputCount();
        return seen >= count ? seen : SleepOut(deadline);
      }
      if (!LendReadTimeouts(static_cast<DWORD>(std::min<std::uint64_t>(rest, kStepMs)))) return SleepOut(deadline);
      // One read for every byte still missing beyond those held; it returns what came in time
      // (a time-out is no failure).
      const DWORD missing = count - static_cast<DWORD>(before);
      held_.resize(before + missing);
      DWORD got = 0;
      const bool read = ReadFile(h_, &held_[before], missing, &got, nullptr) != 0;
      held_.resize(before + got);
      if (!read) return SleepOut(deadline);
      if (got == missing) return InputCount();
    }
  }

  std::size_t Read(std::uint8_t* data, std::size_t size) override {
    // What a wait took comes first, as it came first on the line.
    const std::size_t n = std::min(size, held_.size());
    std::memcpy(data, held_.data(), n);
    held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(n));
    if (n == size) return n;
    // Bytes the system holds already come at once under any time-outs; the rest may have to be
    // waited for, and on the caller's time-outs.
    if (waitMs_ && InputCount() < size - n) {
      if (!SetCommTimeouts(h_, &own_)) return n;
      waitMs_ = 0;
    }
    DWORD got = 0;  // set by a failed read too, to what it did read
    ReadFile(h_, data + n, static_cast<DWORD>(size - n), &got, nullptr);
    return n + got;
  }

  std::size_t Write(const std::uint8_t* data, std::size_t size) override {
    DWORD put = 0;
    if (!WriteFile(h_, data, static_cast<DWORD>(size), &put, nullptr)) return put;
    return put;
  }

  std::uint32_t DeclaredParities() override {
    COMMPROP prop{};
    if (!GetCommProperties(h_, &prop)) return 0;
    const struct {
      WORD Flag;
      TParity Parity;
    } parities[] = {{PARITY_NONE, TParity::None},
                    {PARITY_ODD, TParity::Odd},
                    {PARITY_EVEN, TParity::Even},
                    {PARITY_MARK, TParity::Mark},
                    {PARITY_SPACE, TParity::Space}};
    std::uint32_t out = 0;
    for (const auto& p : parities)
      if (prop.wSettableStopParity & p.Flag) out |= ParityBit(p.Parity);
    return out;
  }

  bool Close() override {
    if (h_ == INVALID_HANDLE_VALUE) return false;
    if (!CloseHandle(h_)) return false;
    h_ = INVALID_HANDLE_VALUE;
    held_.clear();
    return true;
  }

 private:
  // Gives the device the read time-outs of a wait of `ms` milliseconds (a total time-out, no
  // interval), keeping the caller's own for a read that may have to wait on them; the write
  // time-outs stay. Most waits use the same step, and an unchanged one costs no call. False
  // when the system refuses.
  bool LendReadTimeouts(DWORD ms) {
    if (ms == waitMs_) return true;
    if (!waitMs_ && !GetCommTimeouts(h_, &own_)) return false;
    COMMTIMEOUTS wait = own_;
    wait.ReadIntervalTimeout = 0;
    wait.ReadTotalTimeoutMultiplier = 0;
    wait.ReadTotalTimeoutConstant = ms;
    if (!SetCommTimeouts(h_, &wait)) return false;
    waitMs_ = ms;
    return true;
  }

  // Sleeps the rest of the wait and returns the input count then: the tail of a wait, and the
  // whole of it on a port that refuses the wait's time-outs or its read (no caller spins on it).
  std::uint32_t SleepOut(const TDeadline& deadline) {
    if (const std::uint32_t rest = deadline.RemainingMs()) ::Sleep(static_cast<DWORD>(rest));
    return InputCount();
  }

  HANDLE h_;
  std::vector<std::uint8_t> held_;  // received bytes a wait has taken from the system's queue
  COMMTIMEOUTS own_{};              // the caller's time-outs while a wait's are set
  DWORD waitMs_ = 0;                // the total read time-out of a wait the device has now; 0: none
};

}  // namespace

std::string SerialPortPath(std::int32_t number, const std::string&) { return "\\\\.\\COM" + std::to_string(number); }

std::unique_ptr<ISerialPort> OpenSerialPort(std::int32_t number, std::string& errorText, const std::string&) {
  const HANDLE h = CreateFileA(SerialPortPath(number).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                               OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    errorText = SystemMessage(GetLastError());
    return nullptr;
  }
  return std::make_unique<TComPort>(h);
}
