/*
 * Builds one trace line: a fixed error text, the register address from HexAddress, then each byte
 * as a space and two uppercase hex digits.
 */
#include "BadData.h"

#include "Decoding.h"
#include "context/Trace.h"
#include "platform/CodePage.h"

#include <cstdio>

void TraceBadData(TContext& ctx, std::uint16_t address, const std::uint8_t* bytes, std::size_t count) {
  std::string line = A("ERROR Недопустимые данные ККМ ") + HexAddress(address) + ":";
  for (std::size_t i = 0; i < count; ++i) {
    char hex[4];
    std::snprintf(hex, sizeof hex, " %02X", bytes[i]);
    line += hex;
  }
  WriteTrace(ctx, line);
}
