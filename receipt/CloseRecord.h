#pragma once
// The record of a receipt whose close went to the register before its outcome was seen: what the
// register's counters said just before the close, and the receipt itself. It is written into the
// data folder, one file per register (named by its serial number, so that it is never applied to
// another register), before the close is sent, and removed once the outcome is known. An object
// of either kind, in this process or in one started after a crash, finds it there and asks the
// register whether that receipt was printed before anything goes to the register again.
#include "driver/SaleSlot.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct TCloseRecord {
  std::int32_t ReceiptNumber = 0;  // the register's receipt counter just before the close
  std::int32_t FirstFreeSlot = 0;  // its first free journal slot then (0: not known)
  std::vector<TSaleSlot> Sales;
  std::array<std::string, 3> Header{}, Footer{};
  int HeaderCount = 0, FooterCount = 0;
  int DiscountPercent = 0;
  bool NonCash = false, IsReturn = false;
  std::int64_t WrittenMs = 0;  // local time of the record, milliseconds since 1970-01-01

  // The same receipt: lines, sales, discount and the two flags (the counters and time aside).
  bool SameReceipt(const TCloseRecord& other) const;
};

// The record as the text kept in its file, and back. Parse is false for a text that is not a
// whole record of this format.
std::string FormatCloseRecord(const TCloseRecord& record, std::int64_t serial);
bool ParseCloseRecord(const std::string& text, std::int64_t serial, TCloseRecord& record);

// The file of the register's record: "Receipts" in the data folder, the serial number as its
// name. Empty when there is no data folder.
std::string CloseRecordPath(const std::string& dataFolder, std::int64_t serial);

enum class TRecordLoad { None, Loaded, Damaged };
// Writes the record as one step (a reader finds the old file or the new one), flushed to the disk
// before it returns true.
bool SaveCloseRecord(const std::string& path, std::int64_t serial, const TCloseRecord& record);
TRecordLoad LoadCloseRecord(const std::string& path, std::int64_t serial, TCloseRecord& record);
bool RemoveCloseRecord(const std::string& path);
