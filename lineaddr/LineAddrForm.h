#pragma once
// What lineaddr's window does, apart from drawing it: the port and network-number values of its
// two spin boxes, the status line, the four tool bar buttons with their hints, and the read and
// write commands with their warning boxes. The Win32 window and the Linux command only show it.
// Texts are Windows-1251.
#include "LineAddrLink.h"

#include <array>
#include <cstdint>
#include <string>

namespace lineaddr {

// The window's texts.
std::string MainCaption();        // "Сетевой номер ККМ ЗТВ-100K"
std::string ApplicationTitle();   // "Сетевой номер ККМ ЗТВ-200Ф"
std::string NetNumberLabel();     // "Сетевой номер:"
std::string PortDialogCaption();  // "Установка Com-порта"
std::string PortLabel();          // "COM-порт"
std::string CloseButtonText();    // "Закрыть"
std::string WarningCaption();     // "Предупреждение"
std::string PortUnavailable();    // "Выбранный COM-порт недоступен"
std::string NoLink();             // "Нет связи с ККМ"
std::string ReadDone();           // "Чтение завершено"
std::string WriteDone();          // "Запись завершена"
std::string RestartReminder();    // "Запись завершена. Необходимо перестартовать ККМ."

enum class TToolButton { Connect, Read, Write, Exit };

struct TToolButtonInfo {
  TToolButton Button;
  int Image;         // index into the tool bar's image list
  std::string Hint;  // shown as the button's tool tip
};
// tbConnect, tbRead, tbWrite, tbExit in tool bar order (dividers after Connect and Write).
const std::array<TToolButtonInfo, 4>& ToolButtons();

// Ranges and starting values of the two spin boxes.
constexpr int kNetNumberMin = 0, kNetNumberMax = 15, kNetNumberStart = 1;
constexpr int kComMin = TLineAddrLink::kFirstPort, kComMax = TLineAddrLink::kLastPort, kComStart = 1;
// The EEPROM bytes of the network number and its complement.
constexpr std::uint16_t kNetNumberAddress = 0x0133;
constexpr std::uint16_t kComplementAddress = 0x0134;

// What the form asks of the screen it is shown on.
class IMainView {
 public:
  virtual ~IMainView() = default;
  // A modal warning box with the caption WarningCaption() and the warning icon.
  virtual void Warning(const std::string& text) = 0;
  // NetNumber or Status changed: show them now (before any box that follows).
  virtual void Refresh() = 0;
  // tbConnect: shows the port dialog modally; tbExit: closes the main window.
  virtual void ShowPortDialog() = 0;
  virtual void CloseMain() = 0;
};

class TMainForm {
 public:
  TMainForm(TLineAddrLink& link, IMainView& view) : link_(link), view_(view) {}

  // The values of the port dialog's ComSpin and of NetNumSpinEdit, and the status line.
  int ComNumber = kComStart;
  int NetNumber = kNetNumberStart;
  std::string Status;

  // The tool bar buttons.
  void Click(TToolButton button);
  // Reads the network number into NetNumber; true when it was read. On failure a warning box
  // names the cause, NetNumber stays as it was, and the port is closed before the box.
  bool tbReadClick();
  // Writes NetNumber (held to 0..15 as its spin box holds it) and its complement, then reads
  // both back; true when the register holds the pair. Failures as for tbReadClick.
  bool tbWriteClick();
  // The window goes away: the port is closed if a command left it open.
  void FormDestroy();

 private:
  // Opens the port and finds the register, with the warning box when either fails.
  bool Connect();
  bool Fail(const std::string& text);

  TLineAddrLink& link_;
  IMainView& view_;
};

}  // namespace lineaddr
