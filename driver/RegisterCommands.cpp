// The small commands that manage an open register: status, work sanction, lock and unlock,
// online mode and clock.
#include "ZTV100KClass.h"

#include "BadData.h"
#include "DeviceErrors.h"
#include "Decoding.h"
#include "driver/DriverContext.h"
#include "context/Trace.h"
#include "platform/CodePage.h"

void TZTV100K::TraceCallFailure(const char* name) {
  WriteTrace(ctx_, std::string("ERROR ") + name + A(" ошибка вызова ф-ции"));
}

bool TZTV100K::GetKKMStatus(TKKMStatus& status) {
  std::vector<std::uint8_t> data;
  TKKMStatus decoded;
  // A reply without even the state byte is no status.
  if (!Exchange(Command(cmd::GetKKMStatus), {}, &data) || !DecodeStatus(data, decoded)) {
    TraceCallFailure(Command(cmd::GetKKMStatus).Name);
    return false;
  }
  status = decoded;
  return true;
}

bool TZTV100K::SanctionOfWork() {
  if (Exchange(Command(cmd::SanctionOfWork), {})) return true;
  TraceCallFailure(Command(cmd::SanctionOfWork).Name);
  return false;
}

bool TZTV100K::LockRegister() {
  if (Exchange(Command(cmd::LockRegister), {1})) return true;
  ctx_.LastErrorCode = err::Interface;
  ReportError();
  return false;
}

bool TZTV100K::UnlockRegister() {
  if (Exchange(Command(cmd::UnlockRegister), {0})) return true;
  ctx_.LastErrorCode = err::Interface;
  ReportError();
  return false;
}

bool TZTV100K::SetLinkMode(std::uint8_t mode) { return Exchange(Command(cmd::SetLinkMode), {mode}); }

bool TZTV100K::ReadClock(int& year, int& month, int& day, int& hour, int& minute, int& second) {
  // Seven bytes of the register's clock from its first: second, minute, hour, (unused), day,
  // month, year.
  constexpr std::uint8_t kFirst = 0x00, kCount = 7;
  std::vector<std::uint8_t> b;
  if (!Exchange(Command(cmd::ReadClock), {kFirst, kCount}, &b, kCount)) {
    ctx_.LastErrorCode = err::Interface;
    return false;
  }
  std::int64_t v[7] = {};
  for (int i = 0; i < kCount; ++i) {
    if (i != 3 && !BCDToInt(&b[static_cast<std::size_t>(i)], 2, v[i])) {
      TraceBadData(ctx_, kFirst, b.data(), b.size());
      ctx_.LastErrorCode = err::Interface;
      return false;
    }
  }
  second = static_cast<int>(v[0]);
  minute = static_cast<int>(v[1]);
  hour = static_cast<int>(v[2]);
  day = static_cast<int>(v[4]);
  month = static_cast<int>(v[5]);
  year = static_cast<int>(v[6]);
  ctx_.LastErrorCode = err::Ok;
  return true;
}
