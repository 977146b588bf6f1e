/*
 * Counts waits into fixed buckets and writes them in the Prometheus text format. Add stores a
 * count per bound, and Text makes those counts cumulative when it writes them.
 */
#include "WaitHistogram.h"

#include <cstdio>

namespace svc {

void TWaitHistogram::Add(double seconds) {
  // A negative wait is clamped to zero so that it lands in the first bucket and cannot lower the
  // sum.
  if (seconds < 0) seconds = 0;
  for (std::size_t k = 0; k < Bounds.size(); ++k) {
    // A wait over 300 s fits no bound, but it still raises count_, which is the +Inf line.
    if (seconds <= Bounds[k]) {
      ++counts_[k];
      break;
    }
  }
  ++count_;
  sum_ += seconds;
}

std::string TWaitHistogram::Text(const std::string& name, const std::string& help) const {
  std::string out = "# HELP " + name + " " + help + "\n# TYPE " + name + " histogram\n";
  std::uint64_t cumulative = 0;
  char bound[32];
  for (std::size_t k = 0; k < Bounds.size(); ++k) {
    cumulative += counts_[k];
    std::snprintf(bound, sizeof bound, "%g", Bounds[k]);
    out += name + "_bucket{le=\"" + bound + "\"} " + std::to_string(cumulative) + "\n";
  }
  out += name + "_bucket{le=\"+Inf\"} " + std::to_string(count_) + "\n";
  char sum[48];
  std::snprintf(sum, sizeof sum, "%.6f", sum_);
  out += name + "_sum " + sum + "\n" + name + "_count " + std::to_string(count_) + "\n";
  return out;
}

}  // namespace svc
