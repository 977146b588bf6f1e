/*
 * Provides a serial port that does nothing: each setting call reports failure, reads and writes
 * move no bytes, and InputCount is zero. Only WaitInput spends time, sleeping its full timeout on
 * the given clock before reporting no input, so a caller polling it waits as it would on a silent
 * line.
 */
#include "ClosedPort.h"

#include "platform/Clock.h"

namespace {

class TClosedPort : public ISerialPort {
 public:
  explicit TClosedPort(IClock& clock) : clock_(clock) {}
  bool SetQueueSizes(std::uint32_t, std::uint32_t) override { return false; }
  bool GetLine(TLineSettings&) override { return false; }
  bool SetLine(const TLineSettings&) override { return false; }
  bool GetTimeouts(TPortTimeouts&) override { return false; }
  bool SetTimeouts(const TPortTimeouts&) override { return false; }
  bool Purge(bool) override { return false; }
  bool ClearDtr() override { return false; }
  std::uint32_t InputCount() override { return 0; }
  std::uint32_t WaitInput(std::uint32_t, std::uint32_t timeoutMs) override {
    clock_.Sleep(timeoutMs);
    return 0;
  }
  std::size_t Read(std::uint8_t*, std::size_t) override { return 0; }
  std::size_t Write(const std::uint8_t*, std::size_t) override { return 0; }
  bool Close() override { return false; }

 private:
  IClock& clock_;
};

}  // namespace

std::unique_ptr<ISerialPort> MakeClosedPort(IClock& clock) { return std::make_unique<TClosedPort>(clock); }
