/*
 * Decodes the ROM identification block into a format flag, a firmware word and a checksum text,
 * and finds the model by format and firmware in a fixed table. It then maps model and firmware to
 * a memory-layout variant. The model code from DecodeIdBlock is what MemoryVariantFor, IsMKModel
 * and IsReceiptOnlineModel work from.
 */
#include "Identification.h"

#include "platform/CodePage.h"

#include <array>
#include <cstdio>

namespace {

struct TModelRow {
  bool FormatA;
  std::uint16_t FirmwareId;
  std::uint8_t ModelCode;
  const char* NameUtf8;
};

constexpr std::array<TModelRow, 15> kModels = {{
    {true, 0x1000, 5, "ККМ ЗТВ-100МК"},
    {true, 0x1007, 10, "КМ ЗТВ-100М"},
    {true, 0x1017, 11, "КМ ЗТВ-100М-01"},
    {true, 0x1100, 6, "ККМ ЗТВ-100МК-01"},
    {false, 0x1000, 3, "ККМ ЗТВ-МИНИ-100К"},
    {false, 0x1001, 2, "ККМ ЗТВ-100К"},
    {false, 0x1002, 2, "ККМ ЗТВ-100К"},
    {false, 0x1005, 7, "КМ ЗТВ-100"},
    {false, 0x1006, 8, "КМ ЗТВ-МИНИ-100М"},
    {false, 0x1010, 4, "ККМ ЗТВ-МИНИ-100К-01"},
    {false, 0x1016, 9, "КМ ЗТВ-МИНИ-100М-01"},
    {false, 0x1100, 2, "ККМ ЗТВ-100К"},
    {false, 0x1101, 2, "ККМ ЗТВ-100К"},
    {false, 0x1301, 2, "ККМ ЗТВ-100К (АЛКО)"},
    {false, 0x3000, 1, "ККМ ЗТВ-100Ф"},
}};

}  // namespace

TIdentification DecodeIdBlock(const std::uint8_t* block, std::size_t size) {
  TIdentification id;
  if (size < IdBlockSize) return id;
  // When byte 26 is 0xFF, the firmware word sits at bytes 21-22 and the checksum at 23-24.
  // Otherwise they sit at 27-28 and 29-30, the last bytes of the 31-byte block.
  id.FormatA = block[26] == 0xFF;
  const std::size_t word = id.FormatA ? 21 : 27;
  const std::size_t sum = id.FormatA ? 23 : 29;
  id.FirmwareId = static_cast<std::uint16_t>(block[word] << 8 | block[word + 1]);
  char text[8];
  std::snprintf(text, sizeof text, "%02X%02X", block[sum], block[sum + 1]);
  id.ChecksumText = text;
  // One firmware word can name different models in the two formats: 0x1000 is model 5 with format
  // A and model 3 without it. Both must match, and the first matching row wins. An unmatched block
  // keeps code 0 and an empty name.
  for (const TModelRow& row : kModels) {
    if (row.FormatA == id.FormatA && row.FirmwareId == id.FirmwareId) {
      id.ModelCode = row.ModelCode;
      id.ModelName = A(row.NameUtf8);
      break;
    }
  }
  return id;
}

int MemoryVariantFor(const TIdentification& id) {
  switch (id.ModelCode) {
    case 1: return 1;
    case 2:
      // For model 2 the layout also depends on the checksum. Firmware 0x1001 with checksum 5469
      // uses variant 1, while any other 0x1001 checksum gives 0.
      if ((id.FirmwareId == 0x1001 && id.ChecksumText == "5469") ||
          ((id.FirmwareId == 0x1100 || id.FirmwareId == 0x1101) && id.ChecksumText == "419A"))
        return 1;
      if (id.FirmwareId == 0x1002 || id.FirmwareId == 0x1301) return 2;
      return 0;
    case 3: case 4: case 8: case 9: return 3;
    case 5: case 10: return 4;
    case 6: case 11: return 5;
    case 7: return 2;
    default: return 0;
  }
}

bool IsMKModel(std::uint8_t modelCode) {
  return modelCode == 5 || modelCode == 6 || modelCode == 10 || modelCode == 11;
}

bool IsReceiptOnlineModel(std::uint8_t modelCode) { return modelCode >= 1 && modelCode <= 6; }
