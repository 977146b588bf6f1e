#pragma once
// The register's buffer of the purchases of the receipt being built (firmware 0x1001): a count
// byte and 30-byte records in external RAM.
#include <cstdint>

constexpr int PurchaseRecordSize = 30;
constexpr int PurchaseCountMax = 255;     // the count is one byte
constexpr int PurchaseChunkRecords = 4;   // records per read

struct TPurchaseRecord {
  std::int64_t Price = 0;     // ten-thousandths
  std::int64_t Quantity = 0;  // ten-thousandths
};

// Decodes one 30-byte record.
TPurchaseRecord DecodePurchaseRecord(const std::uint8_t* record);
