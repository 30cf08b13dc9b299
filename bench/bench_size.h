#pragma once
// The sizes of the benchmarks' data. A smoke run (--smoke, as CI runs the benchmark program) gives
// every benchmark small data, so that each runs its whole path in a short time and a benchmark
// that no longer runs to its end fails the run; its times mean nothing.
#include <algorithm>

namespace BenchSize {

inline bool& smoke()
{
    static bool on = false;
    return on;
}

// n in a real run, at most small in a smoke run.
inline int of(int n, int small)
{
    return smoke() ? std::min(n, small) : n;
}

}  // namespace BenchSize
