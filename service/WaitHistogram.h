#pragma once
// How long requests waited in the queue before the register took them, as a Prometheus
// histogram with fixed bounds from 5 ms to 5 minutes (a receipt takes seconds; a long queue,
// minutes). Not locked: its owner holds its own lock around it.
//
//   TWaitHistogram h;
//   h.Add(0.042);
//   out += h.Text("ztv_queue_wait_seconds", "Time a request waited ...");
#include <array>
#include <cstdint>
#include <string>

namespace svc {

class TWaitHistogram {
 public:
  static constexpr std::array<double, 15> Bounds{0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1,
                                                 2.5,   5,    10,    25,   60,  120, 300};
  void Add(double seconds);
  // The HELP, TYPE, cumulative bucket, sum and count lines, each ending in a line feed.
  std::string Text(const std::string& name, const std::string& help) const;

 private:
  std::array<std::uint64_t, Bounds.size()> counts_{};  // per bound, not cumulative
  std::uint64_t count_ = 0;
  double sum_ = 0;
};

}  // namespace svc
