/*
 * Holds the window's texts and its tool bar table, and runs the read and write commands on a
 * TLineAddrLink, reporting through IMainView. Each command opens the port, scans for the register,
 * makes its EEPROM transfers and closes the port again. Every failure after the port opens goes
 * through Fail, which closes the port before the warning box. Write clamps the number, stores it
 * with its complement and reads both back before it reports success.
 */
#include "LineAddrForm.h"

#include "platform/CodePage.h"

namespace lineaddr {

std::string MainCaption() { return A("Сетевой номер ККМ ЗТВ-100K"); }
std::string ApplicationTitle() { return A("Сетевой номер ККМ ЗТВ-200Ф"); }
std::string NetNumberLabel() { return A("Сетевой номер:"); }
std::string PortDialogCaption() { return A("Установка Com-порта"); }
std::string PortLabel() { return A("COM-порт"); }
std::string CloseButtonText() { return A("Закрыть"); }
std::string WarningCaption() { return A("Предупреждение"); }
std::string PortUnavailable() { return A("Выбранный COM-порт недоступен"); }
std::string NoLink() { return A("Нет связи с ККМ"); }
std::string ReadDone() { return A("Чтение завершено"); }
std::string WriteDone() { return A("Запись завершена"); }
std::string RestartReminder() { return A("Запись завершена. Необходимо перестартовать ККМ."); }

const std::array<TToolButtonInfo, 4>& ToolButtons() {
  // Built once, on the first call; the returned reference stays valid for the rest of the program.
  static const std::array<TToolButtonInfo, 4> buttons = {{
      {TToolButton::Connect, 0, A("Установка интерфейса с ККМ")},
      {TToolButton::Read, 1, A("Чтение сетевого номера ККМ")},
      {TToolButton::Write, 2, A("Запись сетевого номера в ККМ")},
      {TToolButton::Exit, 3, A("Выход")},
  }};
  return buttons;
}

void TMainForm::Click(TToolButton button) {
  switch (button) {
    case TToolButton::Connect: view_.ShowPortDialog(); break;
    case TToolButton::Read: tbReadClick(); break;
    case TToolButton::Write: tbWriteClick(); break;
    case TToolButton::Exit: view_.CloseMain(); break;
  }
}

// The port is closed first, so that it is no longer open when the box appears.
bool TMainForm::Fail(const std::string& text) {
  link_.ClosePort();
  view_.Warning(text);
  return false;
}

bool TMainForm::Connect() {
  if (!link_.OpenPort(ComNumber)) {
    // No Fail here: a port that did not open has nothing to close.
    view_.Warning(PortUnavailable());
    return false;
  }
  // FindRegister leaves link_.Station on the answering station, which the EEPROM transfers then
  // select.
  if (!link_.FindRegister()) return Fail(NoLink());
  return true;
}

bool TMainForm::tbReadClick() {
  if (!Connect()) return false;
  std::uint8_t value = 0;
  if (!link_.ReadRPZUByte(kNetNumberAddress, value)) return Fail(NoLink());
  // NetNumber and Status change only after a good read, so a failure leaves both as they were.
  NetNumber = value;
  Status = ReadDone();
  view_.Refresh();
  // Refresh comes before the close, so the result is shown even if closing fails.
  link_.ClosePort();
  return true;
}

bool TMainForm::tbWriteClick() {
  // The spin box never holds more than its range; neither does what goes into the EEPROM.
  if (NetNumber < kNetNumberMin) NetNumber = kNetNumberMin;
  if (NetNumber > kNetNumberMax) NetNumber = kNetNumberMax;
  const std::uint8_t number = static_cast<std::uint8_t>(NetNumber);
  // The two bytes always sum to 0xFF; for 3 the complement is 0xFC.
  const std::uint8_t complement = static_cast<std::uint8_t>(0xFF - number);
  if (!Connect()) return false;
  // Evaluation stops at the first failure, so the complement is not sent when the number byte
  // fails.
  if (!link_.WriteRPZUByte(kNetNumberAddress, number) || !link_.WriteRPZUByte(kComplementAddress, complement))
    return Fail(NoLink());
  // A pair the register did not keep whole would leave it without a valid number after its
  // restart: what it holds now is read back before the write is called done.
  std::uint8_t storedNumber = 0, storedComplement = 0;
  if (!link_.ReadRPZUByte(kNetNumberAddress, storedNumber) ||
      !link_.ReadRPZUByte(kComplementAddress, storedComplement) || storedNumber != number ||
      storedComplement != complement)
    return Fail(NoLink());
  Status = WriteDone();
  view_.Refresh();
  link_.ClosePort();
  // The reminder comes last, after the status is shown and the port is closed.
  view_.Warning(RestartReminder());
  return true;
}

// With no port open, ClosePort just returns false, so this is harmless after a finished command.
void TMainForm::FormDestroy() { link_.ClosePort(); }

}  // namespace lineaddr
