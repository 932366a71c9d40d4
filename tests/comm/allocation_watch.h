// A watch on the heap for the record tests: while one is alive, the bytes asked of operator new
// are added up, and a request beyond the watch's budget is refused (std::bad_alloc, or null from
// the nothrow forms). A count from a damaged record that reaches an allocation before it is
// checked then fails its test at once instead of taking gigabytes that would go unseen.
#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <new>

// The heap a hostile record of a few dozen bytes may take while it fails.
constexpr size_t kHostileRecordHeapBudget = 1 << 20;

class AllocationWatch {
 public:
  explicit AllocationWatch(size_t budget);
  ~AllocationWatch();
  AllocationWatch(const AllocationWatch&) = delete;
  AllocationWatch& operator=(const AllocationWatch&) = delete;

  // Whether a request was refused.
  bool Exceeded() const;
};

// Whether `load` gives false without throwing and without asking the heap for more than `budget`
// bytes in all: the shape of a damaged record's clean failure.
template <typename Load>
::testing::AssertionResult FailsWithinHeap(size_t budget, Load load) {
  bool loaded = false, threw = false, exceeded = false;
  {
    AllocationWatch watch(budget);
    try {
      loaded = load();
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    exceeded = watch.Exceeded();
  }
  if (exceeded || threw)
    return ::testing::AssertionFailure() << "asked the heap for more than " << budget << " bytes";
  if (loaded) return ::testing::AssertionFailure() << "loaded";
  return ::testing::AssertionSuccess();
}
