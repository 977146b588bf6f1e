#pragma once
// The receipts by their keys, the queue in front of the register and its one worker. Every key
// and request is in the journal before the first byte of its receipt goes to the register, and
// every outcome before its answer goes to the client; a client that goes away does not stop a
// receipt begun (its answer waits for the retry).
//
//   TReceiptDesk desk(reg, journal, 32);
//   desk.Load(records, error);     // the journal as read at start
//   desk.ResolveUnfinished();      // before anything is served
//   desk.Start();
//   TAnswer a = desk.Submit(key, request);   // blocks until the receipt has its outcome
#include "Journal.h"
#include "RegisterDesk.h"
#include "ReceiptRequest.h"
#include "WaitHistogram.h"

#include <chrono>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace svc {

struct TAnswer {
  int Http = 200;
  std::string Body;         // JSON
  int RetryAfter = 0;       // seconds; 0: no Retry-After header
};

class TReceiptDesk {
 public:
  TReceiptDesk(TRegisterDesk& reg, TJournal& journal, std::size_t queueLimit);
  ~TReceiptDesk();

  // Takes the journal's records; false with a message for a record that is not one of ours.
  bool Load(const std::vector<std::string>& records, std::string& error);
  // Settles every receipt begun and not answered before the last stop, on the register.
  void ResolveUnfinished();
  void Start();
  void Stop();

  TAnswer Submit(const std::string& key, const TReceiptRequest& request);
  TAnswer Lookup(const std::string& key);
  TAnswer RegisterInfo();
  // Prometheus text format.
  std::string Metrics();
  // For the status page (JSON): the register as last seen, the queue, and the last receipts
  // answered, newest first, each with its request, its answer and the trace lines it left.
  std::string Status();
  // The request stored under the key, in its canonical form; false for a key not known.
  bool RequestOf(const std::string& key, std::string& canonical);

  static constexpr std::size_t RecentKept = 20;

  // Called at each durable step of a receipt: "begun" (key and request written), "started"
  // (counters written, nothing of the receipt sent yet), "sent" (the register holds the purchases
  // and the total, the close not yet sent), "printed" (the register answered, the outcome not yet
  // written), "done" (written, not yet answered). For fault tests; may not return.
  // "begun" is called with the desk locked: there it may only kill the process.
  std::function<void(const char* step)> OnStep;

 private:
  struct TResult {
    bool Done = false;
    TAnswer Answer;
  };
  struct TEntry {
    std::string Canonical;
    enum class TState { Begun, Started, Done, Unresolved } State = TState::Begun;
    TCounters Before;
    TAnswer Answer;
    std::shared_ptr<TResult> Waiting;  // while queued or running
  };
  struct TRecent {
    std::string Key, Canonical, Time;
    TAnswer Answer;
    std::vector<std::string> Trace;  // UTF-8
  };
  struct TJob {
    std::string Key;  // empty: the register's information
    std::shared_ptr<TResult> Result;
    std::chrono::steady_clock::time_point Queued = std::chrono::steady_clock::now();
  };

  void Step(const char* step);
  void Work();
  TAnswer RunReceipt(const std::string& key);
  TAnswer Finish(const std::string& key, const TOutcome& o, bool resolvedAfterRestart);
  // Settles the receipts whose outcome the register still holds; false when one stays unknown.
  bool SettleUnresolved();
  bool Write(const nlohmann::json& record);
  // Called with the mutex held.
  void Remember(const std::string& key, const TAnswer& answer, std::vector<std::string> trace, const std::string& time);
  TAnswer Wait(std::unique_lock<std::mutex>& lock, const std::shared_ptr<TResult>& result);

  TRegisterDesk& reg_;
  TJournal& journal_;
  const std::size_t queueLimit_;

  std::mutex mutex_;
  std::condition_variable workReady_, resultReady_;
  std::deque<TJob> queue_;
  std::map<std::string, TEntry> entries_;
  std::deque<TRecent> recent_;       // newest first
  std::string atRegister_;           // the key of the receipt the worker runs, if any
  nlohmann::json registerState_;     // as the worker last saw it
  bool stopping_ = false;
  std::thread worker_;

  // Metrics.
  std::map<std::string, std::uint64_t> byStatus_;     // printed, refused, failed, unknown
  std::map<std::string, std::uint64_t> resolved_;     // printed, not_printed, unknown
  std::uint64_t busy_ = 0;                            // 503 for a full queue
  TWaitHistogram queueWait_;                          // from the queue to the register
};

}  // namespace svc
