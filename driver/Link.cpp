// The serial link: opening and closing the library's port, the ninth bit, the wait for input,
// and the address phase that finds and selects the register on a shared line.
#include "ZTV100KClass.h"

#include "ClosedPort.h"
#include "DeviceErrors.h"
#include "driver/DriverContext.h"
#include "context/Trace.h"
#include "platform/CodePage.h"

#include <string>

namespace {

// Attempts per number while searching, and address exchanges while the register is busy.
constexpr int kSearchTries = 3;
constexpr int kBusyAnswers = 50;
constexpr std::uint32_t kAddressAnswerMs = 50;

std::string DeviceName(std::int32_t number) { return "\\\\.\\COM" + std::to_string(number); }

}  // namespace

TZTV100K::TZTV100K(TDriverContext& ctx)
    : ctx_(ctx), closedPort_(MakeClosedPort(*ctx.Clock)) {
  ctx_.LastErrorCode = err::Ok;
}

TZTV100K::~TZTV100K() = default;

ISerialPort& TZTV100K::Port() { return ctx_.Port ? *ctx_.Port : *closedPort_; }

void TZTV100K::ReportError() {
  ::ReportError(ctx_);
  if (OnError) OnError(*this);
}

bool TZTV100K::OpenDevice() {
  WriteTrace(ctx_, A("Открытие устройства ") + DeviceName(ComNumber));
  std::string error;
  std::unique_ptr<ISerialPort> port =
      ctx_.PortOpener ? ctx_.PortOpener(ComNumber, error) : OpenSerialPort(ComNumber, error);
  if (!port) {
    // A port the library already holds stays open and can still be closed.
    WriteTrace(ctx_, "ERROR " + error);
    ctx_.LastErrorCode = err::PortInit;
    ReportError();
    return false;
  }
  ctx_.Port = std::move(port);
  SetUpRegisterLine(*ctx_.Port);
  return IdentifyAndCheck();
}

void TZTV100K::CloseDevice() {
  if (!ctx_.Port) return;
  WriteTrace(ctx_, A("Закрытие устройства ") + DeviceName(ComNumber));
  try {
    if (!ctx_.Port->Close()) {
      ctx_.Clock->Sleep(1000);
      ctx_.Port->Close();
    }
  } catch (...) {
    // Closing must not fail its caller; the handle is given up below either way.
  }
  ctx_.Port.reset();
  Connected = false;
}

void TZTV100K::SetParity(TParity mode) {
  ISerialPort& p = Port();
  TLineSettings line;
  p.GetLine(line);
  line.Parity = mode;
  p.SetLine(line);
}

std::uint32_t TZTV100K::WaitInput(std::uint32_t count, std::uint32_t timeoutMs) {
  ISerialPort& p = Port();
  const std::uint64_t start = ctx_.Clock->TickMs();
  std::uint32_t seen = p.InputCount();
  // Bounded by the time-out: each pass blocks in the port for the rest of the time at most.
  while (seen < count) {
    const std::uint64_t elapsed = ctx_.Clock->TickMs() - start;
    if (elapsed > timeoutMs) break;
    seen = p.WaitInput(count, static_cast<std::uint32_t>(timeoutMs - elapsed + 1));
  }
  return seen;
}

int TZTV100K::SelectRegister() {
  ISerialPort& p = Port();
  SetParity(TParity::Mark);
  if (NetworkNumber == 255) {
    WriteTrace(ctx_, A("Поиск кассы..."));
    // Every number is probed: on a shared line the highest one that answers wins.
    for (std::uint8_t j = 0; j < 16; ++j) {
      for (int attempt = 0; attempt < kSearchTries; ++attempt) {
        p.Purge(false);
        p.Write(&j, 1);
        if (WaitInput(1, kAddressAnswerMs) < 1) continue;
        std::uint8_t answer = 0;
        p.Read(&answer, 1);
        if ((answer & 0x0F) == j) {
          NetworkNumber = j;
          WriteTrace(ctx_, A("Найдена касса с номером ") + std::to_string(j));
          break;
        }
      }
    }
    if (NetworkNumber == 255) return -1;
  }
  for (int exchange = 0; exchange < kBusyAnswers; ++exchange) {
    p.Purge(false);
    p.Write(&NetworkNumber, 1);
    if (WaitInput(1, kAddressAnswerMs) < 1) {
      WriteTrace(ctx_, A("ERROR Касса не ответила на сетевой номер ") + std::to_string(NetworkNumber));
      return -1;
    }
    std::uint8_t answer = 0;
    p.Read(&answer, 1);
    if ((answer & 0x0F) != NetworkNumber) {
      WriteTrace(ctx_, A("ERROR Ответила не та касса ") + std::to_string(NetworkNumber) + "<>" + std::to_string(answer));
      return -1;
    }
    if (answer & 0x80) return 0;
    if (answer & 0x40) continue;  // busy: ask again at once
    SetParity(TParity::Space);
    return 1;
  }
  return -1;
}

bool TZTV100K::WaitSelectable(std::uint32_t timeoutMs) {
  const std::uint64_t start = ctx_.Clock->TickMs();
  // Bounded by the time-out; each pass costs at least the 1 ms pause.
  for (;;) {
    ctx_.Clock->Sleep(1);
    if (SelectRegister() == 1) return true;
    if (ctx_.Clock->TickMs() - start > timeoutMs) return false;
  }
}
