#pragma once
// The fiscal-register add-in object: 1C:Enterprise's generic fiscal-driver method set on a ЗТВ
// register in receipt-online mode, in plain C++ (the COM layer only translates values). The host
// opens a device with its parameter list and names it by the identifier Open returns; receipts
// are built line by line in the driver's receipt and closed in cash, by card or both; the
// ЕГАИС print-out (heading, QR code of a link, the link, a signature block) follows a receipt.
// Every add-in answer is 0 (S_OK) or 1 (S_FALSE); device methods answer true or false and leave
// an error code for GetLastError.
#include "DeviceParams.h"
#include "FiscalErrors.h"
#include "VovedItem.h"
#include "hostapi/AddInObject.h"

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

struct TDriverContext;
class TCashRegister;
class TReceiptSession;

class Truvivuzer0282 : public TAddInObject {
 public:
  // `texts`: the library's one table of the codes 301 to 331.
  Truvivuzer0282(TDriverContext& ctx, fiscal::TFiscalErrorTable& texts);
  ~Truvivuzer0282();
  Truvivuzer0282(const Truvivuzer0282&) = delete;
  Truvivuzer0282& operator=(const Truvivuzer0282&) = delete;

  // Lifecycle. Init returns 0, or 1 after showing why it failed; Done always 0.
  int Init(IHostConnection* connection);
  int Done();

  // Language extension: fourteen methods (their names from TAddInObject), no properties.
  int GetNParams(std::int32_t number, std::int32_t& count);
  int HasRetVal(std::int32_t number, std::int32_t& flag);
  int CallAsProc(std::int32_t number, IParams& params);
  // Runs the method with the trace folder as the current folder, and brings the caller's
  // current folder back on every path.
  int CallAsFunc(std::int32_t number, TValue& result, IParams& params);

  // The error state GetLastError reports.
  std::int32_t ErrorCode() const { return errorCode_; }
  // "(code) text" as GetLastError renders it (Windows-1251).
  std::string ErrorDescription() const;

  // The object's device driver, made by Init (null before and after Done).
  TCashRegister* Driver();
  // The opened devices, in the order of their Open.
  const std::list<TVovedItem>& Devices() const { return devices_; }

 private:
  TValue RunFunction(std::int32_t number, IParams& params);
  // The register session Init made; throws before Init and after Done.
  TReceiptSession& Session();
  TCashRegister& Device();
  void SetError(std::int32_t code, const std::string& text = std::string());
  // The driver's code (FailureCode) and text.
  bool FailWithDriverError();
  // What a method that met an exception leaves: code 330 and a text naming the method and why.
  std::function<void(const std::string&)> CallFailure(std::int32_t method);
  // The device of the identifier in parameter 0; null with 314 when none has it (or, with
  // `opened`, when it is not in the opened state).
  TVovedItem* FindDevice(const IParams& params, bool opened);

  // Devices (Open, DeviceTest, Close, GetLastError).
  bool Open(IParams& params);
  bool DeviceTest(IParams& params);
  bool Close(IParams& params);
  std::int32_t GetLastError(IParams& params);
  // How Open and DeviceTest begin: their output (parameter 1) emptied, the host's list in
  // parameter 0 checked and the check's code set. Throws what the host's list throws.
  fiscal::TDeviceParams CheckedList(IParams& params, std::shared_ptr<IParams>& list);
  // Steps shared by Open and DeviceTest: the session's connection, its outcome as this object's
  // error (the port closed when the model is not a receipt-online one).
  bool Connect(std::int32_t port);
  // DeviceTest leaves the port closed unless an opened device still needs it.
  void ReleasePortAfterTest(std::int32_t testedPort, bool succeeded);

  // Receipts and reports.
  bool OpenCheck(IParams& params);
  bool PrintFiscalString(IParams& params);
  bool CloseCheck(IParams& params);
  bool CancelCheck(IParams& params);
  bool PrintNonFiscalString(IParams& params);
  // PrintXReport, PrintZReport and CashInOutcome: true for a known device, nothing sent.
  bool NothingToSend(IParams& params, std::int32_t method, const char* whatUtf8);
  bool OpenMoneyBox(IParams& params);
  // The receipt of the device on the register; a mixed payment as two receipts.
  void PrintReceipt(TVovedItem& item, double cash, double nonCash);
  bool PrintMixedPayment(TVovedItem& item, double cash, double nonCash);
  // Whether the register takes both parts of a mixed payment as purchases; false with the
  // receipt's code. The receipt's lines are left alone.
  bool MixedPartsAccepted(const TMixedPayment& m);
  bool PrintSingleLine(std::int64_t cents, std::int32_t section, bool nonCash);
  // Runs the receipt held once (the session's earlier-close check first); false with 331 and the
  // driver's text of the failure in the table.
  bool RunReceiptOnce();
  // The ЕГАИС print-out of the device's link and signature, then the end of the print-out when
  // it printed. False with 99 or 38 (the link and the signature are kept then).
  bool PrintEgais(TVovedItem& item);
  bool PrintEgaisElements(TVovedItem& item, std::uint8_t modules, const std::vector<std::uint8_t>& bitmap);

  TDriverContext& ctx_;
  fiscal::TFiscalErrorTable& texts_;
  std::int32_t errorCode_ = 0;
  std::string errorText_;
  std::unique_ptr<TReceiptSession> session_;
  std::list<TVovedItem> devices_;
};
