#pragma once
// The receipt-online add-in object, as 1C:Enterprise sees it through its add-in interfaces, in
// plain C++: the COM layer only translates values. Every answer is 0 (S_OK) or 1 (S_FALSE).
#include "PelarcomNames.h"
#include "hostapi/AddInObject.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

struct TDriverContext;
class TTbDBF;
class TCashRegister;
class TReceiptSession;

class TPelarcomObject : public TAddInObject {
 public:
  explicit TPelarcomObject(TDriverContext& ctx);
  ~TPelarcomObject();
  TPelarcomObject(const TPelarcomObject&) = delete;
  TPelarcomObject& operator=(const TPelarcomObject&) = delete;

  // Where faults go besides the trace log; null (the default) shows Init's failure in a message
  // box. Not owned; it must outlive the object's calls.
  void SetFaultReport(IFaultReport* report) { faultReport_ = report; }

  // Lifecycle. Init returns 0, or 1 after showing why it failed; Done always 0.
  int Init(IHostConnection* connection);
  int Done();

  // Language extension (names, counts and flags from TAddInObject).
  int GetPropVal(std::int32_t number, TValue& value);
  int SetPropVal(std::int32_t number, const TValue& value);
  int GetNParams(std::int32_t number, std::int32_t& count);
  int HasRetVal(std::int32_t number, std::int32_t& flag);
  int CallAsProc(std::int32_t number, IParams& params);
  int CallAsFunc(std::int32_t number, TValue& result, IParams& params);

  // The error state GetFrErr and GetFrErrMsg report (Windows-1251 text).
  std::int32_t ErrorCode() const { return errorCode_; }
  const std::string& ErrorMessageText() const { return errorText_; }

  // The object's device driver, made by Init (null before).
  TCashRegister* Driver();

 private:
  void RefreshSettings();
  bool WriteSetting(std::int32_t number);
  void SetError(std::int32_t code, const std::string& text);
  // The exception wrapper of the calls: the trace line, and the host's fault report if it has one.
  void MethodFault(std::int32_t number, const std::exception& e);
  // The last trace line of a call says how it ended: `success`, or `failure` with the object's
  // error code and text. Returns the method's value, 1 or 0.
  int TraceOutcome(bool ok, const std::string& success, const std::string& failure);
  int TracePrintOutcome(bool ok);
  // The body of a value-returning method; throws on a fault the host must not see as a crash.
  TValue RunFunction(std::int32_t number, IParams& params);
  void RunProcedure(std::int32_t number);
  // The register session Init made; throws before Init.
  TReceiptSession& Session();
  TCashRegister& Device();
  // Copies the driver's error code (FailureCode) and text: the method fails with the driver's error.
  bool FailWithDriverError();
  bool FailWithDriverErrorAndClose();
  // For a step that sets no code of its own: code 2, reported, and the method fails with it.
  bool FailWithLinkError();
  // KLNum and CheckNum from the register, each read up to three times; false (the property
  // being read at 0) when one cannot be read.
  bool ReadCounters();
  bool TakePort();
  bool GetSlotEJ(IParams& params);
  bool GetTimeKKM(IParams& params);

  // Receipts from the receipt tables.
  bool PrnCheck(IParams& params);
  bool PrnVozv();
  bool PrnP();
  std::string TablesFolder() const;
  TTbDBF& Table();
  // Opens one receipt table of `folder`; false with the object's own code when it cannot be opened.
  bool OpenTable(const std::string& folder, const char* fileName, std::int32_t errorCode, const char* errorTextUtf8);
  // The live records of the sales table into the receipt; false when one is refused.
  bool ReadBody(const std::string& folder, bool traced);
  bool ReadLines(const std::string& folder, bool header);
  // Executes the receipt, unless the register printed it already for a call that failed after
  // the close; then reads the counters.
  bool ExecuteReceipt();
  // The counters after a printed receipt; true whether they can be read or not.
  bool FinishPrintedReceipt();

  TDriverContext& ctx_;
  IFaultReport* faultReport_ = nullptr;

  // Fields behind the properties (texts in Windows-1251).
  std::int32_t isEnabled_ = 0;
  std::int32_t portNumber_ = 0;
  std::string pathDBF_;
  std::int32_t errorCode_ = 0;
  std::string errorText_;
  std::int32_t discount_ = 0;
  std::int32_t credit_ = 0;
  std::int32_t kkmNumber_ = 0;
  std::int32_t linesCount_ = 0;
  std::string strForPrint_;
  std::int32_t netNum_ = 0;
  std::int32_t klNum_ = 0;
  std::int32_t checkNum_ = 0;

  std::unique_ptr<TReceiptSession> session_;
  std::unique_ptr<TTbDBF> table_;
};
