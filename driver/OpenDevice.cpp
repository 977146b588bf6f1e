// Opening, after the port: identification of the model and firmware, the memory layout, and the
// register settings the receipt engine needs.
#include "ZTV100KClass.h"

#include "DeviceErrors.h"
#include "Identification.h"
#include "MemoryMap.h"
#include "driver/DriverContext.h"
#include "context/Trace.h"
#include "platform/CodePage.h"

#include <cstdio>

namespace {
// This becomes the purchase limit when an MK register stores zero there.
constexpr std::int64_t kNoLimit = 999999;
}  // namespace

// The port is closed before the code is stored; CloseDevice leaves LastErrorCode unchanged, so
// ReportError sees the new code. Returning false lets each check return through it directly.
bool TZTV100K::FailOpen(std::int32_t code) {
  CloseDevice();
  ctx_.LastErrorCode = code;
  ReportError();
  return false;
}

// The memory map has to be selected from the identified variant before the settings reads, because
// their addresses come from it. Each failed read closes the port through FailOpen.
bool TZTV100K::IdentifyAndCheck() {
  std::vector<std::uint8_t> block;
  if (!ReadPZU(IdBlockAddress, IdBlockSize, block)) return FailOpen(err::Interface);
  // A register that sends a shorter block leaves the rest of it zero.
  block.resize(IdBlockSize, 0);
  FirmwareId = 0;
  const TIdentification id = DecodeIdBlock(block.data(), block.size());
  FirmwareId = id.FirmwareId;
  ModelCode = id.ModelCode;
  ModelName = id.ModelName;
  char version[8];
  // The firmware id is traced as four hex digits, for example 0x1001 as "1001".
  std::snprintf(version, sizeof version, "%04X", static_cast<unsigned>(FirmwareId));
  WriteTrace(ctx_, ModelName + A(" версия ") + version + A(" КС ПО ") + id.ChecksumText);
  if (ModelCode == 0) return FailOpen(err::UnsupportedFirmware);
  SelectMemoryMap(ctx_, MemoryVariantFor(id));

  const std::uint16_t settings = ctx_.MemoryMap.SettingsAddr;
  std::vector<std::uint8_t> b;
  if (!ReadOZU(static_cast<std::uint16_t>(settings + 14), 1, b)) return FailOpen(err::Interface);
  if (!ReadOZU(static_cast<std::uint16_t>(settings + 4), 1, b)) return FailOpen(err::Interface);
  DiscountMode = b[0] == 1;
  if (!ReadOZU(static_cast<std::uint16_t>(settings + 7), 1, b)) return FailOpen(err::Interface);
  if (b[0] != 1) return FailOpen(err::NoNetworkMode);
  if (!ReadOZU(static_cast<std::uint16_t>(settings + 1), 1, b)) return FailOpen(err::Interface);
  if (b[0] != 1) return FailOpen(err::NoSectionsMode);

  const bool mk = IsMKModel(ModelCode);
  // The limit is read as big-endian bytes, 4 of them or 5 for MK. MK values are divided by 100: 00
  // 00 00 27 10 is 10000, which gives 100.
  if (!ReadOZU(ctx_.MemoryMap.LimitAddr, mk ? 5 : 4, b)) return FailOpen(err::Interface);
  std::int64_t limit = 0;
  for (std::uint8_t byte : b) limit = limit * 256 + byte;
  if (mk) {
    limit /= 100;
    if (limit == 0) limit = kNoLimit;
  }
  MaxPurchaseCost = limit;
  if (ReceiptListener) ReceiptListener->OnIdentified();

  SetLinkMode(0);
  Connected = true;
  ctx_.LastErrorCode = err::Ok;
  return true;
}
