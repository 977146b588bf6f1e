#pragma once
// Which model of the family and which firmware answers: the ROM identification block, the model
// table, and the memory layout each model and firmware uses.
#include <cstdint>
#include <string>

// The block is read from ROM at this address.
constexpr std::uint16_t IdBlockAddress = 0xFFE1;
constexpr std::uint16_t IdBlockSize = 31;

struct TIdentification {
  bool FormatA = false;            // byte 26 is 0xFF
  std::uint16_t FirmwareId = 0;
  std::string ChecksumText;        // the program checksum as four upper-case hex digits
  std::uint8_t ModelCode = 0;      // 0: not in the model table
  std::string ModelName;           // Windows-1251; empty when not in the table
};

// Decodes a block of IdBlockSize bytes. A block shorter than that decodes as an unknown model.
TIdentification DecodeIdBlock(const std::uint8_t* block, std::size_t size);

// The memory layout variant 1..5 of the model and firmware, or 0 when none applies (the map
// selected before then stays).
int MemoryVariantFor(const TIdentification& id);

// The models that take the wider frames and store the purchase limit in five bytes.
bool IsMKModel(std::uint8_t modelCode);

// The cash registers (models 1 to 6), which have the receipt-online mode a computer prints
// through; the others identify, but no receipt can be printed on them from here.
bool IsReceiptOnlineModel(std::uint8_t modelCode);
