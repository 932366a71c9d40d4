// The clock the benchmarks that time a step themselves read: processor time of this thread, so
// that a shared machine's waits do not count (system time of file reads included).
#pragma once
#include <cstdlib>
#include <ctime>

inline double ThreadSeconds() {
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The C library merges the small blocks an earlier scheme freed at the next large allocation:
// that work belongs to neither of two timed subjects, so it is done before each.
inline void SettleHeap() {
  constexpr size_t kLargeRequest = 1 << 16;  // large enough to make the allocator merge freed blocks
  std::free(std::malloc(kLargeRequest));
}
