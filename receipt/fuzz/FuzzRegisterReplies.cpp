// The driver and the receipt engine fed with whatever a broken register sends: address answers,
// echoes and the replies of every command (status, memories, journal slots, the purchase buffer,
// the clock, the non-cash close, the discount), through whole receipts with their purchase
// requests. Nothing may crash, read out of bounds or run on: every operation ends within its
// time-outs. Input: one byte per operation chosen, then what the register answers, byte by byte.
#include "driver/DriverContext.h"
#include "driver/MemoryMap.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "receipt/CashRegister.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace {

// The register's side: it answers each address byte and each whole frame the driver writes with
// what the input says: the right answer with fuzzed data, raw bytes, a wrong echo, or nothing.
// When the input is used up the register falls silent, so every operation comes to an end.
class TFuzzPort : public ISerialPort {
 public:
  TFuzzPort(TVirtualClock& clock, const std::uint8_t* data, std::size_t size) : clock_(clock), data_(data), size_(size) {}

  int Take() { return at_ < size_ ? data_[at_++] : -1; }

  bool SetQueueSizes(std::uint32_t, std::uint32_t) override { return true; }
  bool GetLine(TLineSettings& line) override {
    line = line_;
    return true;
  }
  bool SetLine(const TLineSettings& line) override {
    line_ = line;
    return true;
  }
  bool GetTimeouts(TPortTimeouts& t) override {
    t = timeouts_;
    return true;
  }
  bool SetTimeouts(const TPortTimeouts& t) override {
    timeouts_ = t;
    return true;
  }
  bool Purge(bool) override {
    queue_.clear();
    return true;
  }
  bool ClearDtr() override { return true; }
  std::uint32_t InputCount() override { return static_cast<std::uint32_t>(queue_.size()); }
  std::uint32_t WaitInput(std::uint32_t count, std::uint32_t timeoutMs) override {
    if (queue_.size() < count) clock_.Advance(timeoutMs);
    else clock_.Advance(1 + queue_.size() / 8);  // about the line time of the bytes
    return static_cast<std::uint32_t>(queue_.size());
  }
  std::size_t Read(std::uint8_t* data, std::size_t size) override {
    const std::size_t n = std::min(size, queue_.size());
    for (std::size_t i = 0; i < n; ++i) {
      data[i] = queue_.front();
      queue_.pop_front();
    }
    if (n < size) clock_.Advance(timeouts_.ReadConstantMs + timeouts_.ReadPerByteMs * static_cast<std::uint32_t>(size));
    return n;
  }
  std::size_t Write(const std::uint8_t* data, std::size_t size) override {
    for (std::size_t i = 0; i < size; ++i) {
      if (line_.Parity == TParity::Mark) {
        frame_.clear();
        AnswerAddress();
      } else {
        frame_.push_back(data[i]);
        if (frame_.size() == static_cast<std::size_t>(frame_[0]) + 2) {
          AnswerFrame();
          frame_.clear();
        }
      }
    }
    return size;
  }
  bool Close() override { return true; }

 private:
  void AnswerAddress() {
    const int mode = Take();
    if (mode < 0 || mode >= 250) return;  // silence
    if (mode < 180) queue_.push_back(0);  // register 0, ready
    else if (mode < 200) queue_.push_back(0x40);
    else if (mode < 215) queue_.push_back(0x80);
    else queue_.push_back(static_cast<std::uint8_t>(std::max(Take(), 0)));
  }

  void AnswerFrame() {
    unsigned sum = 0;
    for (std::size_t i = 0; i + 1 < frame_.size(); ++i) sum += frame_[i];
    const std::uint8_t check = static_cast<std::uint8_t>(0xFF - (sum & 0xFF));
    const int mode = Take();
    if (mode < 0) return;
    switch (mode % 8) {
      case 0: case 1: case 2: case 3: {  // the echo and a well-formed reply of fuzzed data
        queue_.push_back(check);
        const int n = std::max(Take(), 0);
        std::vector<std::uint8_t> reply{static_cast<std::uint8_t>(n)};
        for (int i = 0; i < n; ++i) reply.push_back(static_cast<std::uint8_t>(std::max(Take(), 0)));
        unsigned s = 0;
        for (std::uint8_t b : reply) s += b;
        reply.push_back(static_cast<std::uint8_t>(0xFF - (s & 0xFF)));
        queue_.insert(queue_.end(), reply.begin(), reply.end());
        break;
      }
      case 4: {  // the echo, then raw bytes
        queue_.push_back(check);
        const int n = std::max(Take(), 0) % 40;
        for (int i = 0; i < n; ++i) queue_.push_back(static_cast<std::uint8_t>(std::max(Take(), 0)));
        break;
      }
      case 5: queue_.push_back(check); break;
      case 6: queue_.push_back(static_cast<std::uint8_t>(check ^ std::max(Take(), 1))); break;
      default: break;  // silence
    }
  }

  TVirtualClock& clock_;
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
  TLineSettings line_;
  TPortTimeouts timeouts_;
  std::deque<std::uint8_t> queue_;
  std::vector<std::uint8_t> frame_;
};

// A small receipt whose values come from the input.
void FillReceipt(TFuzzPort& port, TCheck& r) {
  r.ClearSales();
  r.ClearHeader();
  r.ClearFooter();
  const int sales = 1 + std::max(port.Take(), 0) % 3;
  for (int i = 0; i < sales; ++i) {
    const std::int64_t price = (1 + std::max(port.Take(), 0)) * 10000;
    const std::int64_t quantity = (1 + std::max(port.Take(), 0) % 4) * 5000;
    r.AddSale({A("Товар"), price, quantity, 1 + std::max(port.Take(), 0) % 8});
  }
  r.AddHeaderLine(A("МАГАЗИН"));
  r.AddFooterLine(A("СПАСИБО"));
  const int flags = std::max(port.Take(), 0);
  r.SetDiscount((flags & 1) ? -10 : 0);
  r.NonCash = (flags & 2) != 0;
  r.SetReturn((flags & 4) != 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TVirtualClock clock;
  TDriverContext ctx(clock);
  ctx.TraceEnabled = false;
  ctx.Formats = TLocaleFormats{};
  auto owned = std::make_unique<TFuzzPort>(clock, data, size);
  TFuzzPort& port = *owned;
  ctx.Port = std::move(owned);
  TCashRegister d(ctx);
  // A register already identified, of the model and layout the input names.
  const int model = std::max(port.Take(), 0);
  d.ModelCode = static_cast<std::uint8_t>(1 + model % 11);
  d.FirmwareId = (model & 0x80) ? 0x1001 : 0x1002;
  d.NetworkNumber = 0;
  d.Connected = true;
  d.DiscountMode = (model & 0x40) != 0;
  d.MaxPurchaseCost = 100000;
  SelectMemoryMap(ctx, 1 + model % 5);

  // Every operation ends within its time-outs: a whole receipt in minutes, the rest in seconds.
  constexpr std::uint64_t kReceiptLimitMs = 4 * 3600 * 1000ull, kCommandLimitMs = 600 * 1000ull;
  for (int op = 0; op < 12; ++op) {
    const int which = port.Take();
    if (which < 0) break;
    const std::uint64_t start = clock.TickMs();
    std::uint64_t limit = kCommandLimitMs;
    std::vector<std::uint8_t> bytes;
    TKKMStatus status;
    TSlotEJ slot;
    std::vector<TPurchaseRecord> purchases;
    std::int32_t n = 0;
    std::int64_t serial = 0;
    double cash = 0;
    std::uint8_t reply = 0;
    int y = 0, mo = 0, da = 0, h = 0, mi = 0, s = 0;
    switch (which % 14) {
      case 0: d.GetKKMStatus(status); break;
      case 1: d.ReadSlotEJ(1 + std::max(port.Take(), 0) * 8, slot); break;
      case 2: d.FindFreeSlotEJ(n); break;
      case 3: d.ReadPurchaseBuffer(purchases); break;
      case 4: d.GetCashInDrawer(cash); d.GetSerialNumber(serial); break;
      case 5: d.GetShiftNumber(n); d.GetCheckNumber(n); d.CheckCashMode(); break;
      case 6: d.ReadClock(y, mo, da, h, mi, s); break;
      case 7: d.CloseCreditCheck(); break;
      case 8: d.SendDiscount(15, true, reply); break;
      case 9: d.PressKeys(A("СБ,НЛ,=,ВВ")); break;
      case 10: d.ReadPZU(0xFFE1, 31, bytes); break;
      case 11: d.WaitForState(2, 5000); break;
      default:
        // A whole receipt, and what the next one makes of a close it never saw reported.
        limit = kReceiptLimitMs;
        FillReceipt(port, *d.Receipt);
        d.Receipt->Execute(true);
        d.Receipt->CheckEarlierClose();
        break;
    }
    if (clock.TickMs() - start > limit) __builtin_trap();  // an operation ran beyond its time-outs
  }
  ctx.Port.reset();
  return 0;
}
