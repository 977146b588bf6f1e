/*
 * Carries bytes between the computer's port and the attached register models on a virtual clock.
 * Transmit hands each written byte, after any line fault, to every model and queues their answers
 * with arrival times. Arrived, WaitFor and Take release queued bytes only once the clock has
 * reached them, and WaitFor moves the clock forward instead of sleeping. The port forwards to
 * these calls and becomes dead after Close.
 */
#include "EmulatedLine.h"

#include <algorithm>

namespace {

// The computer's end of an emulated line.
class TEmulatedPort : public ISerialPort {
 public:
  explicit TEmulatedPort(TEmulatedLine& line) : line_(&line) {}
  ~TEmulatedPort() override { Close(); }

  // After Close line_ is null, so every call fails or returns zero.
  bool SetQueueSizes(std::uint32_t, std::uint32_t) override { return line_ != nullptr; }
  bool GetLine(TLineSettings& line) override {
    if (!line_) return false;
    line = settings_;
    return true;
  }
  bool SetLine(const TLineSettings& line) override {
    if (!line_) return false;
    settings_ = line;
    return true;
  }
  bool GetTimeouts(TPortTimeouts& timeouts) override {
    if (!line_) return false;
    timeouts = timeouts_;
    return true;
  }
  bool SetTimeouts(const TPortTimeouts& timeouts) override {
    if (!line_) return false;
    timeouts_ = timeouts;
    return true;
  }
  bool Purge(bool) override {
    if (!line_) return false;
    line_->DiscardArrived();
    return true;
  }
  bool ClearDtr() override { return line_ != nullptr; }
  std::uint32_t InputCount() override { return line_ ? line_->Arrived() : 0; }
  std::uint32_t WaitInput(std::uint32_t count, std::uint32_t timeoutMs) override {
    return line_ ? line_->WaitFor(count, timeoutMs) : 0;
  }
  std::size_t Read(std::uint8_t* data, std::size_t size) override {
    if (!line_) return 0;
    // A read waits for missing bytes within its total time-out, as a Windows port does.
    if (line_->Arrived() < size)
      line_->WaitFor(static_cast<std::uint32_t>(size), timeouts_.ReadPerByteMs * static_cast<std::uint32_t>(size) + timeouts_.ReadConstantMs);
    // With 10 ms per byte and 50 ms constant, four bytes wait up to 90 ms. Take may still return
    // fewer than asked.
    return line_->Take(data, size);
  }
  std::size_t Write(const std::uint8_t* data, std::size_t size) override {
    if (!line_) return 0;
    line_->Transmit(data, size, settings_.Parity);
    return size;
  }
  bool Close() override {
    if (!line_) return false;
    line_->Closed();
    line_ = nullptr;
    return true;
  }

 private:
  TEmulatedLine* line_;
  TLineSettings settings_;
  TPortTimeouts timeouts_;
};

// Odd parity sets the ninth bit when the data holds an even number of ones, so all nine bits
// together are odd: 0x03 has two ones, giving true. Even parity does the reverse, and mark is
// always set.
bool NinthBit(std::uint8_t byte, TParity parity) {
  int ones = 0;
  for (int i = 0; i < 8; ++i) ones += (byte >> i) & 1;
  switch (parity) {
    case TParity::Mark: return true;
    case TParity::Odd: return ones % 2 == 0;
    case TParity::Even: return ones % 2 == 1;
    default: return false;  // space, or no ninth bit at all
  }
}

}  // namespace

TEmulatedLine::TEmulatedLine(TVirtualClock& clock) : clock_(clock) {}

void TEmulatedLine::Attach(TRegisterModel& model) { models_.push_back(&model); }

std::unique_ptr<ISerialPort> TEmulatedLine::Open(std::string& errorText) {
  // Only one port may be open at a time. OpenCount counts only the opens that succeeded.
  if (open_) {
    errorText = "Access is denied.";
    return nullptr;
  }
  open_ = true;
  ++OpenCount;
  return std::make_unique<TEmulatedPort>(*this);
}

std::function<std::unique_ptr<ISerialPort>(std::int32_t, std::string&)> TEmulatedLine::Opener() {
  return [this](std::int32_t, std::string& errorText) { return Open(errorText); };
}

std::vector<std::uint8_t> TEmulatedLine::DataSent(std::size_t from) const {
  std::vector<std::uint8_t> out;
  for (std::size_t i = from; i < Sent.size(); ++i)
    if (!Sent[i].Mark) out.push_back(Sent[i].Byte);
  return out;
}

const TEmulatedLine::TLineFault* TEmulatedLine::FaultAt(bool toRegister, std::uint64_t index) const {
  // The first fault matching the direction and byte number wins, so a duplicate for the same byte
  // is never applied.
  for (const TLineFault& f : LineFaults)
    if (f.ToRegister == toRegister && f.AtByte == index) return &f;
  return nullptr;
}

void TEmulatedLine::Transmit(const std::uint8_t* data, std::size_t size, TParity parity) {
  // Writes queue behind each other: a write starts when the previous one has left, if that is
  // later than now.
  std::uint64_t t = std::max(NowUs(), txFreeUs_);
  std::vector<std::uint8_t> answer;
  for (std::size_t i = 0; i < size; ++i) {
    t += ByteUs;
    const bool mark = NinthBit(data[i], parity);
    if (KeepSent) Sent.push_back({data[i], mark});
    // What reaches the registers of this byte: itself, nothing, garbled, or it and one more.
    std::uint8_t heard[2] = {data[i], 0};
    std::size_t count = 1;
    // The counter advances for every byte that set out, lost ones included, so fault numbers stay
    // fixed.
    if (const TLineFault* f = FaultAt(true, BytesToRegister++)) {
      if (f->Kind == TLineFault::TKind::Lose) count = 0;
      if (f->Kind == TLineFault::TKind::Garble) heard[0] = static_cast<std::uint8_t>(heard[0] ^ f->Value);
      if (f->Kind == TLineFault::TKind::Add) heard[count++] = f->Value;
    }
    for (std::size_t h = 0; h < count; ++h) {
      // A byte added by a fault reaches the registers one byte time after the real one.
      if (h > 0) t += ByteUs;
      for (TRegisterModel* model : models_) {
        answer.clear();
        model->Hear(heard[h], mark, answer);
        if (answer.empty()) continue;
        // An answer starts after the register's reaction time but never before the previous answer
        // has finished, so answers do not overlap on the line.
        std::uint64_t at = std::max(t + model->ReactionUs, rxFreeUs_);
        for (std::uint8_t b : answer) {
          const TLineFault* f = FaultAt(false, BytesToComputer++);
          // A lost answer byte takes no line time and is not counted in Received, but it still
          // uses up its number in BytesToComputer.
          if (f && f->Kind == TLineFault::TKind::Lose) continue;
          at += ByteUs;
          incoming_.push_back({at, f && f->Kind == TLineFault::TKind::Garble ? static_cast<std::uint8_t>(b ^ f->Value) : b});
          ++Received;
          if (f && f->Kind == TLineFault::TKind::Add) {
            at += ByteUs;
            incoming_.push_back({at, f->Value});
            ++Received;
          }
        }
        rxFreeUs_ = at;
      }
    }
  }
  txFreeUs_ = t;
}

std::uint32_t TEmulatedLine::Arrived() const {
  const std::uint64_t now = NowUs();
  std::uint32_t n = 0;
  for (const TTimed& b : incoming_) {
    // Each byte is timed no earlier than the one before it, so incoming_ stays in arrival order
    // and counting can stop at the first byte still on its way.
    if (b.AtUs > now) break;
    ++n;
  }
  return n;
}

std::uint32_t TEmulatedLine::WaitFor(std::uint32_t count, std::uint32_t timeoutMs) {
  if (Arrived() >= count) return Arrived();
  const std::uint64_t now = NowUs();
  const std::uint64_t deadline = now + static_cast<std::uint64_t>(timeoutMs) * 1000;
  // If the count-th byte is queued and due before the deadline, the clock moves to its arrival,
  // rounded up to whole milliseconds: a byte due 5,300 us from now advances the clock 6 ms.
  // Otherwise the whole time-out passes.
  if (count > 0 && incoming_.size() >= count && incoming_[count - 1].AtUs <= deadline) {
    const std::uint64_t at = incoming_[count - 1].AtUs;
    if (at > now) clock_.Advance((at - now + 999) / 1000);
  } else {
    clock_.Advance(timeoutMs);
  }
  return Arrived();
}

std::size_t TEmulatedLine::Take(std::uint8_t* data, std::size_t size) {
  const std::size_t n = std::min<std::size_t>(size, Arrived());
  for (std::size_t i = 0; i < n; ++i) {
    data[i] = incoming_.front().Byte;
    incoming_.pop_front();
  }
  return n;
}

void TEmulatedLine::DiscardArrived() {
  const std::uint64_t now = NowUs();
  while (!incoming_.empty() && incoming_.front().AtUs <= now) incoming_.pop_front();
}
