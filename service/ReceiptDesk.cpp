/*
 * Runs printing requests on one worker thread and records each key's course in the journal so that
 * a restart can tell what was printed. Submit writes a "begin" record, queues a job and blocks the
 * HTTP thread until the worker's result arrives. The worker writes "start" when the register's
 * counters are read and "done" with the stored answer, or leaves the key Unresolved when the
 * outcome is not yet known. Load replays the records, ResolveUnfinished settles what a restart
 * left open, and Start must run for any queued job to be served. mutex_ guards the entries, queue,
 * recent list and counters.
 */
#include "ReceiptDesk.h"

#include "platform/Clock.h"

#include <cstdio>
#include <cstdlib>

namespace svc {
namespace {

using json = nlohmann::json;

// The Retry-After seconds for a full queue or a stopping service, and for an outcome still
// pending.
constexpr int kBusyRetrySeconds = 2;
constexpr int kPendingRetrySeconds = 5;

// The status word used both in answers and as the metrics label. Unknown maps to "pending" and
// Ambiguous to "unknown".
std::string StatusOf(const TOutcome& o) {
  switch (o.Result) {
    case TOutcome::TResult::Printed: return "printed";
    case TOutcome::TResult::Refused: return "refused";
    case TOutcome::TResult::Failed: return "failed";
    case TOutcome::TResult::Unknown: return "pending";
    case TOutcome::TResult::Ambiguous: return "unknown";
  }
  return "unknown";
}

// The local time as the status page shows it.
std::string NowText() {
  const TDateTime now = SystemClock().Now();
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", now.Year, now.Month, now.Day, now.Hour, now.Minute,
                now.Second);
  return text;
}

TAnswer Json(int http, const json& body, int retryAfter = 0) {
  return TAnswer{http, body.dump(-1, ' ', false, json::error_handler_t::replace), retryAfter};
}

}  // namespace

TReceiptDesk::TReceiptDesk(TRegisterDesk& reg, TJournal& journal, std::size_t queueLimit)
    : reg_(reg), journal_(journal), queueLimit_(queueLimit) {
  // Lets an OnStep observer see the moment the purchases have been sent.
  reg_.OnPurchasesSent = [this] { Step("sent"); };
}

TReceiptDesk::~TReceiptDesk() { Stop(); }

// Strict dumping: a record that is not valid UTF-8 throws rather than being stored altered.
bool TReceiptDesk::Write(const json& record) {
  if (journal_.Append(record.dump(-1, ' ', false, json::error_handler_t::strict))) return true;
  // Without its journal the service cannot keep its promise for the next receipt, nor say what
  // became of this one: it stops, and its next start settles what the journal holds.
  std::fputs("ztv-service: the journal cannot be written; stopping\n", stderr);
  // Ends the process at once, without unwinding or running destructors, so nothing runs on after a
  // record that was not stored.
  std::_Exit(75);
}

// Replays records in file order, so later records override earlier ones for a key. A drop then a
// begin restarts the key, while start and done need an earlier begin still standing.
bool TReceiptDesk::Load(const std::vector<std::string>& records, std::string& error) {
  for (std::size_t n = 0; n < records.size(); ++n) {
    // Parses without exceptions; a bad record becomes a non-object and is reported below.
    const json r = json::parse(records[n], nullptr, false);
    if (!r.is_object() || !r.contains("t") || !r.contains("key") || !r["t"].is_string() || !r["key"].is_string()) {
      error = "journal record " + std::to_string(n + 1) + " is not one of the service's";
      return false;
    }
    const std::string t = r["t"], key = r["key"];
    try {
      if (t == "begin") {
        TEntry e;
        e.Canonical = r.at("request").get<std::string>();
        entries_[key] = e;
      } else if (t == "drop") {
        entries_.erase(key);
      } else if (entries_.count(key) == 0) {
        error = "journal record " + std::to_string(n + 1) + " follows no begun receipt";
        return false;
      } else if (t == "start") {
        TEntry& e = entries_[key];
        e.State = TEntry::TState::Started;
        e.Before = TCounters{true, r.at("shift").get<std::int32_t>(), r.at("number").get<std::int32_t>()};
      } else if (t == "done") {
        TEntry& e = entries_[key];
        e.State = TEntry::TState::Done;
        e.Answer = TAnswer{r.at("http").get<int>(), r.at("body").get<std::string>(), 0};
        // Restored answers get no trace and an empty time, which Status shows as null.
        Remember(key, e.Answer, {}, {});  // their trace is in the trace files of their day
      } else {
        error = "journal record " + std::to_string(n + 1) + " has an unknown type";
        return false;
      }
    } catch (const json::exception&) {
      error = "journal record " + std::to_string(n + 1) + " lacks a field";
      return false;
    }
  }
  return true;
}

// Meant for startup, after Load. A key only begun has nothing at the register and is dropped. A
// key started may have printed and becomes Unresolved for the register to settle.
void TReceiptDesk::ResolveUnfinished() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [key, e] : entries_) {
      if (e.State == TEntry::TState::Begun) {
        // It never reached the register: the counters were not even read for it. A retry prints it.
        Write(json{{"t", "drop"}, {"key", key}});
        ++resolved_["not_printed"];
      } else if (e.State == TEntry::TState::Started) {
        e.State = TEntry::TState::Unresolved;
      }
    }
    // Erased after the loop, since erasing inside the structured-binding loop would invalidate its
    // iterator.
    for (auto it = entries_.begin(); it != entries_.end();)
      it = it->second.State == TEntry::TState::Begun ? entries_.erase(it) : std::next(it);
  }
  // Called without the lock, since it takes the lock itself between calls to the register.
  SettleUnresolved();
}

// Asks the register about each Unresolved key and returns false while any of them stays Unknown.
// Keys are copied under the lock, and Resolve runs without it, so HTTP threads are not held up
// during the exchange with the register.
bool TReceiptDesk::SettleUnresolved() {
  std::vector<std::pair<std::string, TEntry>> open;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [key, e] : entries_)
      if (e.State == TEntry::TState::Unresolved) open.emplace_back(key, e);
  }
  bool all = true;
  for (const auto& [key, e] : open) {
    TReceiptRequest request;
    std::string why;
    if (!ParseReceiptRequest(e.Canonical, request, why)) continue;  // cannot be: it was read once
    const TOutcome o = reg_.Resolve(request, e.Before);
    std::lock_guard<std::mutex> lock(mutex_);
    TEntry& entry = entries_[key];
    switch (o.Result) {
      case TOutcome::TResult::Unknown:
        all = false;
        break;
      case TOutcome::TResult::Printed:
      case TOutcome::TResult::Ambiguous:
        ++resolved_[o.Result == TOutcome::TResult::Printed ? "printed" : "unknown"];
        // Finish writes the done record and stores the answer for later lookups, stamped with the
        // time it was settled.
        Remember(key, Finish(key, o, true), {}, NowText());
        break;
      case TOutcome::TResult::Refused:
      case TOutcome::TResult::Failed:
        // Not printed: the key is free again, and a client waiting on it has it printed now.
        ++resolved_["not_printed"];
        Write(json{{"t", "drop"}, {"key", key}});
        // A client still waiting has its job in the queue; a new begin makes that job print the
        // receipt afresh.
        if (entry.Waiting) {
          Write(json{{"t", "begin"}, {"key", key}, {"request", entry.Canonical}});
          entry.State = TEntry::TState::Begun;
        } else {
          entries_.erase(key);
        }
        break;
    }
  }
  return all;
}

// Called with the mutex held.
TAnswer TReceiptDesk::Finish(const std::string& key, const TOutcome& o, bool) {
  TEntry& e = entries_[key];
  json body{{"key", key}, {"status", StatusOf(o)}};
  int http = 200;
  switch (o.Result) {
    case TOutcome::TResult::Printed:
      body["shift"] = o.After.Shift;
      body["number"] = o.After.Number;
      body["total"] = static_cast<double>(o.Total) / 100.0;
      break;
    case TOutcome::TResult::Refused: http = 422; break;
    case TOutcome::TResult::Failed: http = 502; break;
    case TOutcome::TResult::Ambiguous: http = 500; break;
    case TOutcome::TResult::Unknown: http = 503; break;
  }
  if (o.Result != TOutcome::TResult::Printed) {
    body["code"] = o.Code;
    body["message"] = o.Message;
  }
  ++byStatus_[StatusOf(o)];
  // No done record is written, so the key can still be resolved later and its answer replaced.
  if (o.Result == TOutcome::TResult::Unknown) {
    // Not an outcome: the register holds its record of the close, and the retry asks it again.
    e.State = TEntry::TState::Unresolved;
    return Json(http, body, kPendingRetrySeconds);
  }
  TAnswer a = Json(http, body);
  Write(json{{"t", "done"}, {"key", key}, {"http", a.Http}, {"body", a.Body}});
  e.State = TEntry::TState::Done;
  e.Answer = a;
  return a;
}

void TReceiptDesk::Step(const char* step) {
  if (OnStep) OnStep(step);
}

void TReceiptDesk::Start() {
  // The register state is read once before the worker starts, so Status has it before the first
  // job.
  registerState_ = reg_.State();
  worker_ = std::thread([this] { Work(); });
}

// Keeps a most-recent-first list of answers for the status page. An older copy of the key is
// removed first, and the list is cut to RecentKept.
void TReceiptDesk::Remember(const std::string& key, const TAnswer& answer, std::vector<std::string> trace,
                            const std::string& time) {
  for (auto it = recent_.begin(); it != recent_.end(); ++it) {
    if (it->Key == key) {
      recent_.erase(it);
      break;
    }
  }
  auto e = entries_.find(key);
  recent_.push_front(TRecent{key, e == entries_.end() ? std::string() : e->second.Canonical, time, answer, std::move(trace)});
  if (recent_.size() > RecentKept) recent_.pop_back();
}

// Wakes the worker and every blocked Submit; those waiters return 503 "stopping". Jobs still
// queued are left unserved.
void TReceiptDesk::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  workReady_.notify_all();
  resultReady_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void TReceiptDesk::Work() {
  for (;;) {
    TJob job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      workReady_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      job = std::move(queue_.front());
      queue_.pop_front();
      queueWait_.Add(std::chrono::duration<double>(std::chrono::steady_clock::now() - job.Queued).count());
    }
    TAnswer answer;
    std::vector<std::string> trace;
    // An empty key marks the register-information job queued by RegisterInfo.
    if (job.Key.empty()) {
      json info;
      std::int32_t code = 0;
      std::string message;
      answer = reg_.Info(info, code, message) ? Json(200, info)
                                               : Json(502, json{{"status", "failed"}, {"code", code}, {"message", message}});
    } else {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        atRegister_ = job.Key;
      }
      // MarkTrace and TraceSinceMark bracket the receipt so that its own trace lines go with its
      // answer.
      reg_.MarkTrace();
      answer = RunReceipt(job.Key);
      trace = reg_.TraceSinceMark();
    }
    const std::string time = NowText();
    std::lock_guard<std::mutex> lock(mutex_);
    job.Result->Answer = answer;
    job.Result->Done = true;
    if (!job.Key.empty()) {
      // The result is released so that a later Submit on the key reads the entry's state instead
      // of waiting on a finished result.
      entries_[job.Key].Waiting.reset();
      Remember(job.Key, answer, std::move(trace), time);
      atRegister_.clear();
    }
    registerState_ = reg_.State();
    resultReady_.notify_all();
  }
}

// Earlier unresolved receipts are settled first, so that a new receipt does not move the counters
// that their resolution relies on.
TAnswer TReceiptDesk::RunReceipt(const std::string& key) {
  const bool settled = SettleUnresolved();
  std::string canonical;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    TEntry& e = entries_[key];
    if (e.State == TEntry::TState::Done) return e.Answer;  // settled just now as printed
    if (!settled) {
      const json body{{"key", key},
                      {"status", "pending"},
                      {"code", 2},
                      {"message", "the register has not yet said whether an earlier receipt was printed"}};
      // An Unresolved key keeps its record, since its earlier attempt may have printed. Any other
      // key is dropped so that the client's retry begins it again.
      if (e.State != TEntry::TState::Unresolved) {
        // Nothing of this one went to the register: the key is free for the retry.
        Write(json{{"t", "drop"}, {"key", key}});
        entries_.erase(key);
      }
      return Json(503, body, kPendingRetrySeconds);
    }
    canonical = e.Canonical;
  }
  TReceiptRequest request;
  std::string why;
  ParseReceiptRequest(canonical, request, why);
  // The callback writes the start record with the counters read before printing. That record is
  // what lets Resolve judge the receipt after a crash or a lost answer.
  const TOutcome o = reg_.Print(request, [&](const TCounters& before) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      TEntry& e = entries_[key];
      Write(json{{"t", "start"}, {"key", key}, {"shift", before.Shift}, {"number", before.Number}});
      e.State = TEntry::TState::Started;
      e.Before = before;
    }
    Step("started");
    return true;
  });
  Step("printed");
  TAnswer a;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    a = Finish(key, o, false);
  }
  Step("done");
  return a;
}

// Releases the lock while waiting and returns with it held again.
TAnswer TReceiptDesk::Wait(std::unique_lock<std::mutex>& lock, const std::shared_ptr<TResult>& result) {
  resultReady_.wait(lock, [&] { return result->Done || stopping_; });
  if (!result->Done) return Json(503, json{{"status", "stopping"}}, kBusyRetrySeconds);
  return result->Answer;
}

// Submits are idempotent per key. The same key with a different request gets 409, a finished key
// gets its stored answer, and a key whose job is in flight joins that job's result.
TAnswer TReceiptDesk::Submit(const std::string& key, const TReceiptRequest& request) {
  const std::string canonical = CanonicalRequest(request);
  std::unique_lock<std::mutex> lock(mutex_);
  auto it = entries_.find(key);
  if (it != entries_.end()) {
    TEntry& e = it->second;
    if (e.Canonical != canonical)
      return Json(409, json{{"key", key}, {"status", "conflict"},
                            {"message", "this key was used for another receipt"}});
    if (e.State == TEntry::TState::Done) return e.Answer;
    if (e.Waiting) return Wait(lock, e.Waiting);
  }
  // The limit counts queued jobs, not the one at the register.
  if (queue_.size() >= queueLimit_) {
    ++busy_;
    return Json(503, json{{"key", key}, {"status", "busy"}, {"message", "the queue of the register is full"}},
                kBusyRetrySeconds);
  }
  // A known key that is neither done nor waiting, such as an Unresolved one, is queued again
  // without a new begin.
  if (it == entries_.end()) {
    Write(json{{"t", "begin"}, {"key", key}, {"request", canonical}});
    TEntry e;
    e.Canonical = canonical;
    it = entries_.emplace(key, e).first;
    Step("begun");
  }
  auto result = std::make_shared<TResult>();
  it->second.Waiting = result;
  queue_.push_back(TJob{key, result});
  workReady_.notify_one();
  return Wait(lock, result);
}

TAnswer TReceiptDesk::Lookup(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = entries_.find(key);
  if (it == entries_.end()) return Json(404, json{{"key", key}, {"status", "unknown key"}});
  // Keys not yet done are reported 202: Unresolved ones as "pending", all others as "queued".
  if (it->second.State == TEntry::TState::Done) return it->second.Answer;
  return Json(202, json{{"key", key}, {"status", it->second.State == TEntry::TState::Unresolved ? "pending" : "queued"}});
}

// Goes through the queue like a receipt, so information requests never talk to the register while
// a receipt is being printed.
TAnswer TReceiptDesk::RegisterInfo() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (queue_.size() >= queueLimit_) {
    ++busy_;
    return Json(503, json{{"status", "busy"}}, kBusyRetrySeconds);
  }
  auto result = std::make_shared<TResult>();
  queue_.push_back(TJob{{}, result});
  workReady_.notify_one();
  return Wait(lock, result);
}

std::string TReceiptDesk::Metrics() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string out;
  out += "# HELP ztv_receipts_total Receipts answered, by status.\n# TYPE ztv_receipts_total counter\n";
  // Every status is written even at zero, so each series exists from the first scrape.
  for (const char* s : {"printed", "refused", "failed", "pending", "unknown"}) {
    auto it = byStatus_.find(s);
    out += std::string("ztv_receipts_total{status=\"") + s + "\"} " +
           std::to_string(it == byStatus_.end() ? 0 : it->second) + "\n";
  }
  out += "# HELP ztv_queue_length Requests waiting for the register.\n# TYPE ztv_queue_length gauge\n";
  out += "ztv_queue_length " + std::to_string(queue_.size()) + "\n";
  out += queueWait_.Text("ztv_queue_wait_seconds", "Time a request waited in the queue before the register took it.");
  out += "# HELP ztv_queue_full_total Requests turned away with 503 because the queue was full.\n";
  out += "# TYPE ztv_queue_full_total counter\nztv_queue_full_total " + std::to_string(busy_) + "\n";
  out += "# HELP ztv_line_errors_total Link failures with the register.\n# TYPE ztv_line_errors_total counter\n";
  out += "ztv_line_errors_total " + std::to_string(reg_.LineErrors()) + "\n";
  out += "# HELP ztv_resolved_after_restart_total Receipts whose outcome was settled after a restart or a "
         "lost answer.\n# TYPE ztv_resolved_after_restart_total counter\n";
  for (const char* s : {"printed", "not_printed", "unknown"}) {
    auto it = resolved_.find(s);
    out += std::string("ztv_resolved_after_restart_total{outcome=\"") + s + "\"} " +
           std::to_string(it == resolved_.end() ? 0 : it->second) + "\n";
  }
  return out;
}

std::string TReceiptDesk::Status() {
  std::lock_guard<std::mutex> lock(mutex_);
  json waiting = json::array();
  // A queued information job, which has no key, shows as null.
  for (const TJob& job : queue_) waiting.push_back(job.Key.empty() ? json(nullptr) : json(job.Key));
  json receipts = json::array();
  for (const TRecent& r : recent_) {
    receipts.push_back(json{{"key", r.Key},
                            {"time", r.Time.empty() ? json(nullptr) : json(r.Time)},
                            {"http", r.Answer.Http},
                            {"answer", json::parse(r.Answer.Body, nullptr, false)},
                            {"request", json::parse(r.Canonical, nullptr, false)},
                            {"trace", r.Trace}});
  }
  const json status{{"register", registerState_},
                    {"queue", {{"length", queue_.size()},
                               {"limit", queueLimit_},
                               {"atRegister", atRegister_.empty() ? json(nullptr) : json(atRegister_)},
                               {"waiting", waiting}}},
                    {"receipts", receipts}};
  return status.dump(-1, ' ', false, json::error_handler_t::replace);
}

bool TReceiptDesk::RequestOf(const std::string& key, std::string& canonical) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = entries_.find(key);
  if (it == entries_.end()) return false;
  canonical = it->second.Canonical;
  return true;
}

}  // namespace svc
