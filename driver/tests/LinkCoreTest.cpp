// The link core: its one deadline at the boundary, for both ways a wait can end, the wait for
// input that runs on it, and answers that are counted but cannot be read, in virtual time against
// a port whose bytes arrive at chosen ticks.
#include "driver/Deadline.h"
#include "driver/RegisterLine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

// The longest limit a deadline takes, and the cap on any remaining time it reports.
constexpr std::uint32_t kMax32 = std::numeric_limits<std::uint32_t>::max();

const char* Name(TDeadlineEnd end) { return end == TDeadlineEnd::AtLimit ? "at limit" : "past limit"; }

// An AtLimit deadline has the limit minus the elapsed time left and is over once elapsed reaches
// the limit. A PastLimit deadline keeps one tick more: with limit 50 it still has 1 left after 50
// ms and is over only at 51. Elapsed time beyond the limit, up to 2^33, gives 0 and never wraps.
TEST(Deadline, RemainingTimeAtTheBoundary) {
  struct TCase {
    TDeadlineEnd End;
    std::uint64_t StartTick;
    std::uint32_t LimitMs;
    std::uint64_t ElapsedMs;
    std::uint32_t RemainingMs;  // 0: over
  };
  constexpr auto At = TDeadlineEnd::AtLimit;
  constexpr auto Past = TDeadlineEnd::PastLimit;
  // A start of 0xFFFFFFF0 with limit 50 crosses 2^32 after 16 ticks, and the results stay exact.
  // At the longest limit, PastLimit's exact remainder of kMax32 + 1 does not fit and is reported
  // as kMax32, reaching 0 only at elapsed kMax32 + 1.
  const TCase cases[] = {
      {At, 1000, 50, 0, 50},
      {At, 1000, 50, 49, 1},
      {At, 1000, 50, 50, 0},
      {At, 1000, 50, 51, 0},
      {Past, 1000, 50, 0, 51},
      {Past, 1000, 50, 49, 2},
      {Past, 1000, 50, 50, 1},
      {Past, 1000, 50, 51, 0},
      {At, 0, 0, 0, 0},
      {Past, 0, 0, 0, 1},
      {Past, 0, 0, 1, 0},
      // A start beyond 32 bits of ticks is kept whole.
      {At, 0xFFFFFFF0ull, 50, 49, 1},
      {Past, 0xFFFFFFF0ull, 50, 50, 1},
      {Past, 0xFFFFFFF0ull, 50, 51, 0},
      // The longest limit: what is left is capped at what one blocking call can be given.
      {At, 7, kMax32, 0, kMax32},
      {Past, 7, kMax32, 0, kMax32},
      {Past, 7, kMax32, kMax32, 1},
      {Past, 7, kMax32, std::uint64_t{kMax32} + 1, 0},
      {Past, 7, 50, 1ull << 33, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(Name(c.End)) + ", start " + std::to_string(c.StartTick) + ", limit " +
                 std::to_string(c.LimitMs) + ", elapsed " + std::to_string(c.ElapsedMs));
    // A fresh clock for each case, advanced to the start tick before the deadline is built, so the
    // deadline takes its start from the clock.
    TVirtualClock clock;
    clock.Advance(c.StartTick);
    const TDeadline deadline(clock, c.LimitMs, c.End);
    clock.Advance(c.ElapsedMs);
    EXPECT_EQ(deadline.RemainingMs(), c.RemainingMs);
    // Expired must agree with a zero remainder in every case.
    EXPECT_EQ(deadline.Expired(), c.RemainingMs == 0);
  }
}

// Bytes arrive at the given ticks. WaitInput wakes at every arrival, as a port woken by each
// received character does, or when its time-out runs out.
class TTimedPort : public ISerialPort {
 public:
  // A byte counts as received once the clock reaches its arrival tick, and no arrival is ever
  // removed.
  TTimedPort(IClock& clock, std::vector<std::uint64_t> arrivals) : clock_(clock), arrivals_(std::move(arrivals)) {}
  bool Unreadable = false;  // counted bytes that no read returns
  std::uint8_t Byte = 0x00;  // what every read returns

  bool SetQueueSizes(std::uint32_t, std::uint32_t) override { return true; }
  bool GetLine(TLineSettings&) override { return true; }
  bool SetLine(const TLineSettings&) override { return true; }
  bool GetTimeouts(TPortTimeouts&) override { return true; }
  bool SetTimeouts(const TPortTimeouts&) override { return true; }
  bool Purge(bool) override { return true; }
  bool ClearDtr() override { return true; }
  // Counts arrivals at or before the current tick. Reads do not lower this count, so it only grows
  // with time.
  std::uint32_t InputCount() override {
    std::uint32_t n = 0;
    for (std::uint64_t tick : arrivals_) n += tick <= clock_.TickMs() ? 1 : 0;
    return n;
  }
  // Sleeps until the earliest arrival strictly inside (now, now + timeout), or for the whole
  // time-out when there is none. With enough bytes already counted it returns at once. An arrival
  // exactly at now + timeout does not shorten the sleep, but it is counted when the sleep ends.
  std::uint32_t WaitInput(std::uint32_t count, std::uint32_t timeoutMs) override {
    ++Waits;
    const std::uint64_t now = clock_.TickMs();
    std::uint64_t wake = now + timeoutMs;
    if (InputCount() < count)
      for (std::uint64_t tick : arrivals_)
        if (tick > now && tick < wake) wake = tick;
    if (InputCount() < count) clock_.Sleep(static_cast<std::uint32_t>(wake - now));
    return InputCount();
  }
  // Returns at most one byte per call, always Byte. It returns nothing when Unreadable is set,
  // even though InputCount may be nonzero.
  std::size_t Read(std::uint8_t* data, std::size_t size) override {
    if (Unreadable || size == 0 || InputCount() == 0) return 0;
    data[0] = Byte;
    return 1;
  }
  // Records every byte and the number of calls, so a test can check that a frame went out in one
  // write.
  std::size_t Write(const std::uint8_t* data, std::size_t size) override {
    Written.insert(Written.end(), data, data + size);
    ++Writes;
    return size;
  }
  bool Close() override { return true; }

  // Number of blocking calls, which the wait test bounds.
  int Waits = 0;
  int Writes = 0;
  std::vector<std::uint8_t> Written;

 private:
  IClock& clock_;
  std::vector<std::uint64_t> arrivals_;
};

// The line's WaitInput ends where its deadline says. AtLimit stops at 50 ms and misses a byte at
// 51, PastLimit stops at 51 and sees it, and both miss a byte at 52. Each arrival wakes the port,
// so three bytes wanted and arriving at 10, 20 and 30 return at 30. If the third comes at 60
// instead, the wait ends at 50 and reports 2.
TEST(Deadline, WaitInputEndsWhereItsDeadlineSays) {
  struct TCase {
    const char* Name;
    TDeadlineEnd End;
    std::uint32_t Count;
    std::uint32_t TimeoutMs;
    std::vector<std::uint64_t> Arrivals;
    std::uint32_t Seen;
    std::uint64_t ElapsedMs;
  };
  constexpr auto At = TDeadlineEnd::AtLimit;
  constexpr auto Past = TDeadlineEnd::PastLimit;
  const TCase cases[] = {
      {"silence, up to the limit", At, 1, 50, {}, 0, 50},
      {"silence, past the limit", Past, 1, 50, {}, 0, 51},
      {"a byte one tick late for a wait up to the limit", At, 1, 50, {51}, 0, 50},
      {"the same byte within a wait past the limit", Past, 1, 50, {51}, 1, 51},
      {"a byte two ticks late", Past, 1, 50, {52}, 0, 51},
      {"three bytes, each waking the port", At, 3, 50, {10, 20, 30}, 3, 30},
      {"the third byte too late: the count seen last", At, 3, 50, {10, 20, 60}, 2, 50},
      {"no time at all", At, 1, 0, {}, 0, 0},
      {"no time, past the limit: one tick", Past, 1, 0, {}, 0, 1},
      {"already there: no wait", Past, 1, 50, {0}, 1, 0},
      {"more than asked for", At, 1, 50, {5, 5}, 2, 5},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Name) + ", " + Name(c.End));
    TVirtualClock clock;
    TTimedPort port(clock, c.Arrivals);
    TRegisterLine line(port, clock, c.End);
    // The count returned is whatever the port holds at the end, which can exceed the count asked
    // for, as with two bytes at tick 5.
    EXPECT_EQ(line.WaitInput(c.Count, c.TimeoutMs), c.Seen);
    EXPECT_EQ(clock.TickMs(), c.ElapsedMs);
    // At most one blocking call per arrival plus one for the time-out, so the line does not poll
    // in a loop.
    EXPECT_LE(port.Waits, static_cast<int>(c.Arrivals.size()) + 1) << "one blocking call per wake";
  }
}

// A byte counted at tick 1 that Read never returns must leave station 0 unselected at both
// deadline ends; once reads work, the same station is found. The port's answer byte stays 0, the
// probed number, so only readability decides the outcome.
TEST(AddressPhase, AByteCountedButNotReadIsNoAnswer) {
  for (TDeadlineEnd end : {TDeadlineEnd::AtLimit, TDeadlineEnd::PastLimit}) {
    SCOPED_TRACE(Name(end));
    TVirtualClock clock;
    TTimedPort port(clock, {1});
    port.Unreadable = true;
    TRegisterLine line(port, clock, end);
    EXPECT_FALSE(line.Probe(0)) << "an unread answer must not pass for station 0";
    EXPECT_EQ(line.Select(0).Result, TSelectResult::Silent);
    // The arrival at tick 1 remains counted, so the second pair of calls finds it readable.
    port.Unreadable = false;
    EXPECT_TRUE(line.Probe(0));
    EXPECT_EQ(line.Select(0).Result, TSelectResult::Selected);
  }
}

// SendFrame writes the frame once and sorts its one echo byte. An echo equal to the frame's last
// byte, 0xF0, is acknowledged, and any other byte is a wrong echo. A byte that is counted but
// cannot be read has its own outcome. A byte at 152 during a 150 ms wait is missed, with the wait
// ending at 151.
TEST(FrameAcknowledgement, Outcomes) {
  struct TCase {
    const char* Name;
    std::vector<std::uint64_t> Arrivals;
    bool Unreadable;
    std::uint8_t Echo;
    TAckResult Expected;
    std::uint64_t ElapsedMs;
  };
  const TCase cases[] = {
      {"the check byte", {3}, false, 0xF0, TAckResult::Acknowledged, 3},
      {"another byte", {3}, false, 0xF1, TAckResult::WrongEcho, 3},
      {"counted, not read", {3}, true, 0xF0, TAckResult::Unread, 3},
      {"nothing within 150 ms", {152}, false, 0xF0, TAckResult::NoEcho, 151},
  };
  // 0x01 + 0x0E + 0xF0 sums to 0xFF.
  const std::uint8_t status[] = {0x01, 0x0E, 0xF0};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TVirtualClock clock;
    TTimedPort port(clock, c.Arrivals);
    port.Unreadable = c.Unreadable;
    port.Byte = c.Echo;
    // kDriverWaitEnd ends this wait one tick past the limit, as the 151 ms case shows.
    TRegisterLine line(port, clock, kDriverWaitEnd);
    EXPECT_EQ(line.SendFrame(status, sizeof status, 150), c.Expected);
    EXPECT_EQ(port.Written, (std::vector<std::uint8_t>{0x01, 0x0E, 0xF0}));
    EXPECT_EQ(port.Writes, 1) << "the frame in one write";
    EXPECT_EQ(clock.TickMs(), c.ElapsedMs);
  }
}

}  // namespace
