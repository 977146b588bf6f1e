#pragma once
// TZTV100K: the driver object for one register of the ЗТВ family on a serial line. It owns no
// port: the port, its attempt count, the error code and the memory map live in the library's
// context and are shared by every driver object. Operations return a success flag; the reason
// for a false result is the context's LastErrorCode (driver/DeviceErrors.h).
//
//   TZTV100K driver(ctx);      // not connected, ComNumber 1, LastErrorCode 0
//   driver.ComNumber = 3;
//   if (driver.OpenDevice()) { ... driver.CloseDevice(); }
#include "driver/CommandTable.h"
#include "driver/Journal.h"
#include "driver/PurchaseBuffer.h"
#include "driver/Status.h"
#include "platform/SerialPort.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct TDriverContext;
struct TSaleSlot;

// What the receipt prepared for a register must hear from its driver. The receipt engine
// implements it and attaches itself to the driver; the driver never knows the receipt's type.
class IReceiptListener {
 public:
  // The register was identified: its discount mode and purchase limit may have changed.
  virtual void OnIdentified() = 0;

 protected:
  ~IReceiptListener() = default;
};

class TZTV100K {
 public:
  // Clears the context's LastErrorCode; leaves the port as it is.
  explicit TZTV100K(TDriverContext& ctx);
  // Leaves the port open: it belongs to the library, not to this object.
  ~TZTV100K();
  TZTV100K(const TZTV100K&) = delete;
  TZTV100K& operator=(const TZTV100K&) = delete;

  // ---- Link ----
  std::int32_t ComNumber = 1;        // n of COMn
  std::uint8_t NetworkNumber = 255;  // 255 until the first address phase finds the register
  bool Connected = false;
  // The last exchange read an echo other than its frame's check byte on some attempt: the
  // register took a frame, possibly one the line had changed, before the frame was sent again.
  bool EchoMismatchSeen = false;

  // ---- Identification and register settings (kept while not connected) ----
  std::uint8_t ModelCode = 0;  // 1..11, 0 = not identified
  std::string ModelName;       // Windows-1251
  std::uint16_t FirmwareId = 0;
  bool DiscountMode = false;
  std::int64_t MaxPurchaseCost = 0;  // whole currency units

  // Optional notifications: after an error report, and while a receipt runs (0..100).
  std::function<void(TZTV100K&)> OnError;
  std::function<void(TZTV100K&, int)> OnProgress;

  // The receipt being prepared for this register, when one is attached (receipt/CashRegister.h
  // makes the pair); not owned.
  IReceiptListener* ReceiptListener = nullptr;

  TDriverContext& Context() { return ctx_; }

  // Opens port ComNumber and identifies the register. On failure sets LastErrorCode to 1 (port),
  // 2 (no answer), 3 (firmware not supported), 26 (network mode off) or 35 (departments off),
  // reports it, leaves the port closed and returns false.
  bool OpenDevice();
  // Closes the library's port, if open, and clears Connected.
  void CloseDevice();
  // Replaces only the parity of the port's line settings; system failures are ignored.
  void SetParity(TParity mode);
  // Waits until `count` bytes are in the input queue or more than `timeoutMs` ms have passed;
  // returns the count seen last (0 with the port closed).
  std::uint32_t WaitInput(std::uint32_t count, std::uint32_t timeoutMs);
  // The address phase: 1 the register is selected (line in data mode), 0 it refused, -1 no
  // register, the wrong one, or busy fifty times.
  int SelectRegister();
  // Selects the register again and again until it answers (true) or more than `timeoutMs` ms
  // have passed (false).
  bool WaitSelectable(std::uint32_t timeoutMs);
  // One command transaction with the row's link parameters: the frame of `command` and
  // `payload`, the echo, and the reply into `reply` (the data bytes only; `dataCount` of them
  // for a sized reply). True when an attempt succeeded; sets no error code.
  bool Exchange(const TCommandSpec& command, const std::vector<std::uint8_t>& payload,
                std::vector<std::uint8_t>* reply = nullptr, std::size_t dataCount = 0);
  // Writes "ERROR (code) message" to the trace, then calls OnError.
  void ReportError();

  // ---- Memory reads: LastErrorCode 0 on success, 2 on failure (no report) ----
  // `count` is 1..255; the buffer is resized to the bytes read. ReadPZU makes at most three
  // attempts and takes as many bytes as the register's length byte says, never more than count.
  bool ReadRPZU(std::uint16_t address, std::uint16_t count, std::vector<std::uint8_t>& buffer);
  bool ReadPZU(std::uint16_t address, std::uint16_t count, std::vector<std::uint8_t>& buffer);
  bool ReadOZU(std::uint16_t address, std::uint16_t count, std::vector<std::uint8_t>& buffer);

  // ---- Counters and register state (report their failures; outputs untouched on failure) ----
  // The serial number; false with code 2 also when its BCD holds a nibble above 9.
  bool GetSerialNumber(std::int64_t& number);
  bool GetShiftNumber(std::int32_t& number);
  bool GetCheckNumber(std::int32_t& number);
  // True when the register is in the initial state of its cash mode; otherwise code 6 (after
  // switching online mode off), or 2 when the read fails (not reported).
  bool CheckCashMode();
  bool GetCashInDrawer(double& sum);

  // ---- Electronic journal ----
  // Reads, decodes and logs slot 1..2000. False with code 11 for an empty slot or a number
  // outside 1..2000 (nothing is read then), 2 for a read failure, a slot that fails its checksum
  // three times, or a time that is not BCD.
  bool ReadSlotEJ(std::int32_t slot, TSlotEJ& out);
  // The first empty slot, 2001 when none is found. False (reported) when a read fails.
  bool FindFreeSlotEJ(std::int32_t& number);
  // The purchases of the register's receipt buffer (firmware 0x1001), as many as its count
  // byte says. False (reported, code 2) when a read fails.
  bool ReadPurchaseBuffer(std::vector<TPurchaseRecord>& purchases);
  // Its parts: the count byte, and `count` records (0..255) with their 30 bytes each in `raw`
  // when given. False (reported, code 2) when a read fails; outputs untouched then.
  bool ReadPurchaseCount(int& count);
  bool ReadPurchaseRecords(int count, std::vector<TPurchaseRecord>& purchases, std::vector<std::uint8_t>* raw = nullptr);

  // ---- Register commands ----
  // False with the line "ERROR GetKKMStatus ошибка вызова ф-ции", LastErrorCode unchanged.
  bool GetKKMStatus(TKKMStatus& status);
  // False with the line "ERROR SanctionOfWork ошибка вызова ф-ции", LastErrorCode unchanged.
  bool SanctionOfWork();
  // False with code 2, reported.
  bool LockRegister();
  bool UnlockRegister();
  // 2: the computer drives the register (online mode); 0: back to the keyboard. No error code.
  bool SetLinkMode(std::uint8_t mode);
  // The register's clock; year 0..99. Code 0 on success, 2 on failure (not reported).
  bool ReadClock(int& year, int& month, int& day, int& hour, int& minute, int& second);
  // Reads the status again and again, without pause, until it shows `state` (true) or more than
  // `timeoutMs` ms have passed (false, no error code).
  bool WaitForState(std::uint8_t state, std::uint32_t timeoutMs);

  // ---- Online-receipt commands (MK models take the wider forms under the same names) ----
  // True when the register acknowledged. On exhaustion they write "ERROR <name> ошибка вызова
  // ф-ции" (TransitPLUWithKeyPair writes nothing) and leave LastErrorCode alone.
  // The PLU code, padded on the left with "0" or cut to 12 characters.
  bool ReturnPLU(const std::string& code);
  // A purchase of quantity 1 / with its quantity; the frame goes to the trace first.
  bool AnswerOnPLU(const TSaleSlot& slot);
  bool AnswerOnPLUQTY(const TSaleSlot& slot);
  bool AnswerOnPLUMK(const TSaleSlot& slot);
  bool AnswerOnPLUQTYMK(const TSaleSlot& slot);
  bool TransitPLU();
  bool TransitPLUWithKey(std::uint8_t key);
  bool TransitPLUWithKeyPair(std::uint8_t key1, std::uint8_t key2);
  // Discount (or markup) in whole percent 0..99; `reply` gets the middle byte of the answer.
  bool SendDiscount(std::uint8_t percent, bool isDiscount, std::uint8_t& reply);
  // The first headerCount header texts and footerCount end texts (each count 0..3); false
  // without sending for a count outside 0..3.
  bool SendTitleBottom(int headerCount, int footerCount, const std::string& header1, const std::string& header2,
                       const std::string& header3, const std::string& footer1, const std::string& footer2,
                       const std::string& footer3);
  bool SendTitleBottomMK(int headerCount, int footerCount, const std::string& header1, const std::string& header2,
                         const std::string& header3, const std::string& footer1, const std::string& footer2,
                         const std::string& footer3);
  // Closes the receipt as a non-cash receipt. False with code 10 when the register refuses
  // (no further attempt, no report), with code 2 (reported) after all attempts failed.
  bool CloseCreditCheck();
  // After success, lets the register go on when it waits for the sanction (state 8).
  bool CloseCreditCheckMK();

  // ---- Keyboard emulation ----
  // The code of a key name ("СБ", "=", "0", ... in Windows-1251); 255 when there is no such key.
  static std::uint8_t KeyCode(const std::string& name);
  // Presses the keys of a comma-separated list in turn. False at the first failure: code 34
  // for an unknown name, 2 for a link failure (online mode then switched off); reported.
  bool PressKeys(const std::string& keys);

  // ---- Print-out (text lines, a QR code, a 64-byte block) ----
  // One attempt each: true when the register echoed the frame and answered; `accepted` then
  // holds its verdict. False on a failed selection, a missing or wrong echo or silence; no trace
  // line and LastErrorCode unchanged. Texts are sent as they are, cut to 200 characters.
  bool PrintEnd(std::uint8_t mode, bool& accepted);
  bool PrintTextLine(const std::string& text, bool& accepted);
  // Writes the whole text to the trace first.
  bool PrintText(const std::string& text, bool& accepted);
  bool PrintQRCode(std::uint8_t modules, const std::vector<std::uint8_t>& bitmap, bool& accepted);
  // `hex`: up to 128 hexadecimal digits, padded on the left with '0'. A text holding any other
  // character is refused before anything is sent: false and a trace line.
  bool PrintHexBlock(const std::string& hex, bool& accepted);
  // The QR bitmap of a text (Windows-1251) for PrintQRCode: 6 bytes per row of `modules`. False
  // with the reason in `errorText` when the text fits no symbol the register prints.
  static bool BuildQR(const std::string& text, std::uint8_t& modules, std::string& errorText,
                      std::vector<std::uint8_t>& bitmap);

 private:
  ISerialPort& Port();
  bool ReadMemory(cmd::Id command, const char* whatUtf8, std::uint16_t address, std::uint16_t count,
                  std::vector<std::uint8_t>& buffer);
  bool ReadCounter16(std::uint16_t address, std::int32_t& number);
  bool IdentifyAndCheck();
  bool FailOpen(std::int32_t code);
  bool ExchangeAttempt(const TCommandSpec& command, const std::vector<std::uint8_t>& frame,
                       std::vector<std::uint8_t>* reply, std::size_t dataCount);
  void TraceCallFailure(const char* name);
  bool PurchaseAnswer(cmd::Id command, const TSaleSlot& slot, bool mk, bool withQuantity);
  bool TitleBottom(cmd::Id command, std::size_t width, int headerCount, int footerCount,
                   const std::string* const lines[6]);
  bool CloseCredit(cmd::Id command, const std::vector<std::uint8_t>& payload);
  bool PressKey(std::uint8_t code, const std::string* next);
  bool AbandonKeys();
  bool PrintCommand(std::uint8_t subCommand, const std::vector<std::uint8_t>& data, bool& accepted);

  TDriverContext& ctx_;
  // Stands in for the port while it is closed: every call fails and waits time out.
  std::unique_ptr<ISerialPort> closedPort_;
};
