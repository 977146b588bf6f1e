// The queue-wait histogram as Prometheus reads it: cumulative buckets, a wait on a bound counted
// in that bound's bucket, the sum and the count.
#include "service/WaitHistogram.h"

#include <gtest/gtest.h>

namespace {

std::string Line(const std::string& text, const std::string& start) {
  const std::size_t at = text.find("\n" + start);
  if (at == std::string::npos) return {};
  const std::size_t end = text.find('\n', at + 1);
  return text.substr(at + 1, end - at - 1);
}

TEST(WaitHistogram, BucketsAreCumulativeAndBoundsInclusive) {
  svc::TWaitHistogram h;
  for (double s : {0.0, 0.005, 0.0051, 0.3, 0.3, 7.0, 1000.0, -1.0}) h.Add(s);
  const std::string t = h.Text("w", "Waits.");
  EXPECT_EQ(t.rfind("# HELP w Waits.\n# TYPE w histogram\n", 0), 0u) << t;
  const struct {
    const char* line;
  } expected[] = {
      {"w_bucket{le=\"0.005\"} 3"},  // 0, 0.005 and the negative, taken as 0
      {"w_bucket{le=\"0.01\"} 4"},   {"w_bucket{le=\"0.25\"} 4"}, {"w_bucket{le=\"0.5\"} 6"},
      {"w_bucket{le=\"5\"} 6"},      {"w_bucket{le=\"10\"} 7"},   {"w_bucket{le=\"300\"} 7"},
      {"w_bucket{le=\"+Inf\"} 8"},   {"w_sum 1007.610100"},       {"w_count 8"},
  };
  for (const auto& e : expected) {
    const std::string line = e.line;
    EXPECT_EQ(Line(t, line.substr(0, line.rfind(' ') + 1)), line) << t;
  }
  EXPECT_EQ(t.back(), '\n');
}

}  // namespace
