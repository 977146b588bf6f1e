// The serial port on a Windows COM device. The ninth bit is the DCB parity: MARKPARITY for
// address bytes, SPACEPARITY for data bytes. The port is opened without overlapped I/O, so the
// wait for input checks the queue with ClearCommError and sleeps 1 ms between checks.
#include "SerialPort.h"

#include "Clock.h"

#include <windows.h>

namespace {

std::string SystemMessage(DWORD code) {
  char* text = nullptr;
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                                 reinterpret_cast<char*>(&text), 0, nullptr);
  std::string out = n && text ? std::string(text, n) : "Error " + std::to_string(code);
  if (text) LocalFree(text);
  while (!out.empty() && static_cast<unsigned char>(out.back()) <= ' ') out.pop_back();
  return out;
}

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

  bool GetTimeouts(TPortTimeouts& timeouts) override {
    COMMTIMEOUTS t{};
    if (!GetCommTimeouts(h_, &t)) return false;
    timeouts = {t.ReadIntervalTimeout, t.ReadTotalTimeoutMultiplier, t.ReadTotalTimeoutConstant,
                t.WriteTotalTimeoutMultiplier, t.WriteTotalTimeoutConstant};
    return true;
  }

  bool SetTimeouts(const TPortTimeouts& timeouts) override {
    COMMTIMEOUTS t{timeouts.ReadIntervalMs, timeouts.ReadPerByteMs, timeouts.ReadConstantMs,
                   timeouts.WritePerByteMs, timeouts.WriteConstantMs};
    return SetCommTimeouts(h_, &t) != 0;
  }

  bool Purge(bool abort) override {
    DWORD flags = PURGE_RXCLEAR | PURGE_TXCLEAR;
    if (abort) flags |= PURGE_RXABORT | PURGE_TXABORT;
    return PurgeComm(h_, flags) != 0;
  }

  bool ClearDtr() override { return EscapeCommFunction(h_, CLRDTR) != 0; }

  std::uint32_t InputCount() override {
    DWORD errors = 0;
    COMSTAT stat{};
    if (!ClearCommError(h_, &errors, &stat)) return 0;
    return stat.cbInQue;
  }

  std::uint32_t WaitInput(std::uint32_t count, std::uint32_t timeoutMs) override {
    IClock& clock = SystemClock();  // millisecond steps, not the 10-16 ms of GetTickCount64
    const std::uint64_t start = clock.TickMs();
    std::uint32_t seen = InputCount();
    // Bounded by the time-out; the 1 ms sleep keeps the processor free between checks.
    while (seen < count && clock.TickMs() - start < timeoutMs) {
      ::Sleep(1);
      seen = InputCount();
    }
    return seen;
  }

  std::size_t Read(std::uint8_t* data, std::size_t size) override {
    DWORD got = 0;
    if (!ReadFile(h_, data, static_cast<DWORD>(size), &got, nullptr)) return got;
    return got;
  }

  std::size_t Write(const std::uint8_t* data, std::size_t size) override {
    DWORD put = 0;
    if (!WriteFile(h_, data, static_cast<DWORD>(size), &put, nullptr)) return put;
    return put;
  }

  bool Close() override {
    if (h_ == INVALID_HANDLE_VALUE) return false;
    if (!CloseHandle(h_)) return false;
    h_ = INVALID_HANDLE_VALUE;
    return true;
  }

 private:
  HANDLE h_;
};

}  // namespace

std::string SerialPortPath(std::int32_t number) { return "\\\\.\\COM" + std::to_string(number); }

std::unique_ptr<ISerialPort> OpenSerialPort(std::int32_t number, std::string& errorText) {
  const HANDLE h = CreateFileA(SerialPortPath(number).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                               OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    errorText = SystemMessage(GetLastError());
    return nullptr;
  }
  return std::make_unique<TComPort>(h);
}
