#pragma once
// What the report benchmarks compare against: the same spin count done by awk over the day
// files as text, and the median of repeated timings.
#include <algorithm>
#include <vector>

namespace qv::bench {

// The same count in awk: title between "] " after the duration and the first "(".
inline const char *const kAwk = R"AWK(
{
  p = index($0, "[")
  if (p == 0) next
  tag = substr($0, p + 1, 3)
  if (tag != "CH1" && tag != "CH2") next
  rest = substr($0, p + 6, length($0) - p - 6)
  b1 = index(rest, "["); b2 = index(rest, "]"); o = index(rest, "(")
  if (b1 == 0 || b2 == b1 + 1) next
  t = substr(rest, b2 + 2, o - b2 - 2)
  gsub(/^[ \t]+|[ \t]+$/, "", t)
  if (t == "") next
  n[t]++; d[t] = substr(rest, b1 + 1, 5)
}
END { for (t in n) print t "\t" d[t] "\t" n[t] }
)AWK";

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace qv::bench
