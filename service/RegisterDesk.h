#pragma once
// The one register the service owns, driven by the receipt engine exactly as the receipt-online
// object drives it (PrnCheck, PrnVozv, PrnP): the same order of calls, the same refusals with
// the same codes and texts. Only the service's worker thread calls it.
#include "ReceiptRequest.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct TDriverContext;
class TCashRegister;

namespace svc {

struct TCounters {
  bool Known = false;
  std::int32_t Shift = 0, Number = 0;
};

struct TOutcome {
  enum class TResult {
    Printed,    // the register counted it
    Refused,    // by the rules or the register: nothing printed (422)
    Failed,     // the link failed, and the register shows nothing was printed (502)
    Unknown,    // the register could not say; its record of the close stays for later
    Ambiguous,  // no record, and the counters moved by other than one: cannot be told
  } Result = TResult::Refused;
  std::int32_t Code = 0;
  std::string Message;  // UTF-8
  TCounters After;      // of a printed receipt (0 when they could not be read)
  std::int64_t Total = 0;  // hundredths, as the engine totals the receipt
};

// Whether a device error code means the link failed (502) rather than a refusal (422).
bool IsLinkFailure(std::int32_t code);

class TRegisterDesk {
 public:
  explicit TRegisterDesk(TDriverContext& ctx);
  ~TRegisterDesk();

  // Prints the receipt. `beforeClose` is called with the counters read just before the receipt
  // goes to the register (after the opening checks); it must make them durable and may refuse by
  // returning false, and then nothing is sent.
  TOutcome Print(const TReceiptRequest& request, const std::function<bool(const TCounters&)>& beforeClose);
  // Whether a receipt whose outcome went unseen was printed: the engine's record of the close
  // first, then the counters read before it went (`before`, when known).
  TOutcome Resolve(const TReceiptRequest& request, const TCounters& before);
  // Model, firmware, serial number, clock and counters, as the technician's command reads them.
  bool Info(nlohmann::json& out, std::int32_t& code, std::string& message);
  // Called when the register holds every purchase of the receipt and its total, the close not yet
  // sent. For fault tests; may not return.
  std::function<void()> OnPurchasesSent;
  // What the service knows of the register without asking it: whether its port is open, the
  // model found there, the last failure. For the status page.
  nlohmann::json State() const;
  // Marks the end of the trace as it is now; TraceSinceMark gives the entries written after it
  // (UTF-8, at most 500, the day's file changing at midnight followed).
  void MarkTrace();
  std::vector<std::string> TraceSinceMark() const;
  // The count of link failures (codes 1, 2, 7) seen.
  std::uint64_t LineErrors() const { return lineErrors_.load(); }

 private:
  bool Open(TOutcome& failure);
  bool Load(const TReceiptRequest& request, TOutcome& failure);
  bool ReadCounters(TCounters& c);
  TOutcome Fail(std::int32_t code, const std::string& message1251 = {});
  TOutcome Printed(std::int64_t total);

  TDriverContext& ctx_;
  std::unique_ptr<TCashRegister> reg_;
  TOutcome lastFailure_;            // Code 0: none yet
  std::string traceFile_;           // the day's trace file at the mark, as a system path
  std::uint64_t traceOffset_ = 0;
  std::atomic<std::uint64_t> lineErrors_{0};
};

}  // namespace svc
