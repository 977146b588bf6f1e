// Reading the electronic journal: one slot, the first free slot, and the purchase buffer of
// the receipt being built.
#include "ZTV100KClass.h"

#include "BadData.h"
#include "DeviceErrors.h"
#include "MemoryMap.h"
#include "driver/DriverContext.h"
#include "context/Trace.h"
#include "platform/CodePage.h"
#include "platform/LocaleFormats.h"

#include <cstdio>
#include <string>

namespace {

constexpr int kSlotReads = 3;  // reads of a slot whose checksum keeps failing

}  // namespace

bool TZTV100K::ReadSlotEJ(std::int32_t slot, TSlotEJ& out) {
  // A number outside the journal would read memory past it and decode whatever is there.
  if (slot < 1 || slot > JournalSlots) {
    WriteTrace(ctx_, A("ERROR Слота ЭЖ с номером ") + std::to_string(slot) + A(" нет"));
    ctx_.LastErrorCode = err::NoSuchPurchase;
    return false;
  }
  const std::uint16_t address = SlotAddress(slot);
  for (int read = 0; read < kSlotReads; ++read) {
    std::vector<std::uint8_t> b;
    if (!ReadRPZU(address, JournalSlotSize, b)) {
      ReportError();
      return false;
    }
    TSlotEJ decoded = out;
    switch (DecodeSlotEJ(b.data(), decoded)) {
      case TSlotDecode::Empty:
        ctx_.LastErrorCode = err::NoSuchPurchase;
        return false;
      case TSlotDecode::BadChecksum:
        continue;
      case TSlotDecode::BadTime:
        TraceBadData(ctx_, address, b.data(), b.size());
        ctx_.LastErrorCode = err::Interface;
        ReportError();
        return false;
      case TSlotDecode::Ok:
        break;
    }
    out = decoded;
    WriteTrace(ctx_, "Slot" + std::to_string(slot) + ":Time=" + std::to_string(out.Hour) + ":" +
                         std::to_string(out.Minute) + " Oper=" + std::to_string(out.Oper) +
                         " Cashier=" + std::to_string(out.Cashier) + " Credit=" + std::to_string(out.Credit) +
                         " Section=" + std::to_string(out.Section) +
                         " Sum=" + FormatDecimal(out.Sum, 2, ctx_.Formats.DecimalSeparator) + " Disc=" + std::to_string(out.Disc));
    return true;
  }
  ctx_.LastErrorCode = err::Interface;
  ReportError();
  return false;
}

bool TZTV100K::FindFreeSlotEJ(std::int32_t& number) {
  std::vector<std::uint8_t> b;
  // One probe per block of 40 slots (the first slot of blocks 1..50), then a scan of the block
  // before the first empty probe.
  int k = 1;
  for (; k <= JournalBlocks; ++k) {
    if (!ReadRPZU(SlotAddress(JournalBlockSlots * k + 1), 1, b)) {
      ReportError();
      return false;
    }
    if (b[0] == 0xFF) break;
  }
  if (k > JournalBlocks) {
    number = JournalSlots + 1;
    return true;
  }
  int j = 0;
  for (; j < JournalBlockSlots; ++j) {
    if (!ReadRPZU(SlotAddress(JournalBlockSlots * (k - 1) + j + 1), 1, b)) {
      ReportError();
      return false;
    }
    if (b[0] == 0xFF) break;
  }
  number = JournalBlockSlots * (k - 1) + j + 1;
  return true;
}

bool TZTV100K::ReadPurchaseCount(int& count) {
  std::vector<std::uint8_t> b;
  if (!ReadOZU(PurchaseCountAddr, 1, b)) {
    ReportError();
    return false;
  }
  count = b[0];
  return true;
}

bool TZTV100K::ReadPurchaseRecords(int count, std::vector<TPurchaseRecord>& purchases, std::vector<std::uint8_t>* raw) {
  // The copy is sized by the register's count (one byte, so 64 chunks at most), not by the 40
  // records a receipt usually holds: every purchase the register took is looked at.
  if (count < 0 || count > PurchaseCountMax) return false;
  std::vector<std::uint8_t> records, b;
  constexpr int chunk = PurchaseChunkRecords * PurchaseRecordSize;
  for (int offset = 0; offset < count * PurchaseRecordSize; offset += chunk) {
    if (!ReadOZU(static_cast<std::uint16_t>(PurchaseRecordsAddr + offset), chunk, b)) {
      ReportError();
      return false;
    }
    records.insert(records.end(), b.begin(), b.end());
  }
  std::vector<TPurchaseRecord> out;
  for (int i = 0; i < count; ++i) out.push_back(DecodePurchaseRecord(&records[static_cast<std::size_t>(i) * PurchaseRecordSize]));
  purchases = std::move(out);
  if (raw) raw->assign(records.begin(), records.begin() + count * PurchaseRecordSize);
  return true;
}

bool TZTV100K::ReadPurchaseBuffer(std::vector<TPurchaseRecord>& purchases) {
  int count = 0;
  return ReadPurchaseCount(count) && ReadPurchaseRecords(count, purchases);
}
