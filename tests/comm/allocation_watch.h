// A watch on the heap for the record tests: while one is alive, the bytes asked of operator new
// are added up, and a request beyond the watch's budget is refused (std::bad_alloc, or null from
// the nothrow forms). A count from a damaged record that reaches an allocation before it is
// checked then fails its test at once instead of taking gigabytes that would go unseen.
#pragma once
#include <cstddef>

class AllocationWatch {
 public:
  explicit AllocationWatch(size_t budget);
  ~AllocationWatch();
  AllocationWatch(const AllocationWatch&) = delete;
  AllocationWatch& operator=(const AllocationWatch&) = delete;

  // Whether a request was refused, and the bytes granted so far.
  bool Exceeded() const;
  size_t Granted() const;
};
