// The three memory reads of the register: EEPROM, ROM and external RAM.
#include "ZTV100KClass.h"

#include "Decoding.h"
#include "DeviceErrors.h"
#include "driver/DriverContext.h"
#include "context/Trace.h"
#include "platform/CodePage.h"

// The address goes low byte first and the count doubles as the reply length Exchange expects, so
// address 0x1234 with count 16 sends 34 12 10. On failure the trace names the read and its hex
// address, the code becomes Interface with no ReportError, and the caller's buffer keeps its old
// contents.
bool TZTV100K::ReadMemory(cmd::Id command, const char* whatUtf8, std::uint16_t address, std::uint16_t count,
                          std::vector<std::uint8_t>& buffer) {
  std::vector<std::uint8_t> data;
  // The count travels as one byte: a request outside 1..255 is never sent.
  const bool ok = count >= 1 && count <= 255 &&
                  Exchange(Command(command),
                           {static_cast<std::uint8_t>(address & 0xFF), static_cast<std::uint8_t>(address >> 8),
                            static_cast<std::uint8_t>(count)},
                           &data, count);
  if (!ok) {
    WriteTrace(ctx_, A(whatUtf8) + HexAddress(address));
    ctx_.LastErrorCode = err::Interface;
    return false;
  }
  // The buffer is replaced only here, after a successful exchange.
  buffer = std::move(data);
  ctx_.LastErrorCode = err::Ok;
  return true;
}

// The three reads differ only in the command and the trace text; all the checks are ReadMemory's.
bool TZTV100K::ReadRPZU(std::uint16_t address, std::uint16_t count, std::vector<std::uint8_t>& buffer) {
  return ReadMemory(cmd::ReadRPZU, "ERROR Ошибка чтения РПЗУ ", address, count, buffer);
}

bool TZTV100K::ReadPZU(std::uint16_t address, std::uint16_t count, std::vector<std::uint8_t>& buffer) {
  return ReadMemory(cmd::ReadPZU, "ERROR Ошибка чтения ПЗУ ", address, count, buffer);
}

bool TZTV100K::ReadOZU(std::uint16_t address, std::uint16_t count, std::vector<std::uint8_t>& buffer) {
  return ReadMemory(cmd::ReadOZU, "ERROR Ошибка чтения внешнего ОЗУ ", address, count, buffer);
}
