// The driver's side of the serial link: opening and closing the library's port, and the search
// that learns the register's number on a shared line, with their trace lines. The line itself (the
// ninth bit, the waits, the address exchanges) is the link core's, in RegisterLine.h.
#include "ZTV100KClass.h"

#include "ClosedPort.h"
#include "DeviceErrors.h"
#include "driver/Deadline.h"
#include "driver/DriverContext.h"
#include "driver/RegisterLine.h"
#include "context/Trace.h"
#include "platform/CodePage.h"

#include <string>

namespace {

// Attempts per number while searching.
constexpr int kSearchTries = 3;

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

void TZTV100K::SetParity(TParity mode) { TRegisterLine(Port(), *ctx_.Clock, kDriverWaitEnd).SetParity(mode); }

std::uint32_t TZTV100K::WaitInput(std::uint32_t count, std::uint32_t timeoutMs) {
  return TRegisterLine(Port(), *ctx_.Clock, kDriverWaitEnd).WaitInput(count, timeoutMs);
}

int TZTV100K::SelectRegister() {
  TRegisterLine line(Port(), *ctx_.Clock, kDriverWaitEnd);
  line.SetParity(TParity::Mark);
  if (NetworkNumber == 255) {
    WriteTrace(ctx_, A("Поиск кассы..."));
    // Every number is probed: on a shared line the highest one that answers wins.
    for (std::uint8_t j = 0; j < 16; ++j) {
      for (int attempt = 0; attempt < kSearchTries; ++attempt) {
        if (!line.Probe(j)) continue;
        NetworkNumber = j;
        WriteTrace(ctx_, A("Найдена касса с номером ") + std::to_string(j));
        break;
      }
    }
    if (NetworkNumber == 255) return -1;
  }
  const TSelection s = line.Select(NetworkNumber);
  switch (s.Result) {
    case TSelectResult::Selected: return 1;
    case TSelectResult::Refused: return 0;
    case TSelectResult::Silent:
      WriteTrace(ctx_, A("ERROR Касса не ответила на сетевой номер ") + std::to_string(NetworkNumber));
      return -1;
    case TSelectResult::OtherRegister:
      WriteTrace(ctx_, A("ERROR Ответила не та касса ") + std::to_string(NetworkNumber) + "<>" + std::to_string(s.Answer));
      return -1;
    case TSelectResult::AlwaysBusy: return -1;
  }
  return -1;
}

bool TZTV100K::WaitSelectable(std::uint32_t timeoutMs) {
  const TDeadline deadline(*ctx_.Clock, timeoutMs, kDriverWaitEnd);
  // Bounded by the deadline; each pass costs at least the 1 ms pause.
  for (;;) {
    ctx_.Clock->Sleep(1);
    if (SelectRegister() == 1) return true;
    if (deadline.Expired()) return false;
  }
}
