#include "Deadline.h"

#include <limits>

TDeadline::TDeadline(IClock& clock, std::uint32_t limitMs, TDeadlineEnd end)
    : clock_(clock), start_(clock.TickMs()), limitMs_(limitMs), end_(end) {}

std::uint32_t TDeadline::RemainingMs() const {
  const std::uint64_t elapsed = clock_.TickMs() - start_;
  // The first tick, counted from the start, at which the wait is over: T for a wait up to T ms,
  // T + 1 for one that ends only past T.
  const std::uint64_t endTick = end_ == TDeadlineEnd::PastLimit ? std::uint64_t{limitMs_} + 1 : limitMs_;
  if (elapsed >= endTick) return 0;
  const std::uint64_t rest = endTick - elapsed;
  // Only a limit of 2^32 - 1 ms waited past its end leaves more than one call can be given.
  return rest > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                           : static_cast<std::uint32_t>(rest);
}
