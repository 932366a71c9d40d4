// The heap watch of the record tests (see allocation_watch.h): the test program's operator new
// and delete, over malloc and free, with the watch's bookkeeping.
#include "allocation_watch.h"

#include <cstdlib>
#include <new>

namespace {

bool g_watching = false;
size_t g_budget = 0;
size_t g_granted = 0;
bool g_exceeded = false;

// Null when a watch refuses the request or the heap has no room.
void* Allocate(size_t size) noexcept {
  if (g_watching) {
    if (size > g_budget - g_granted) {
      g_exceeded = true;
      return nullptr;
    }
    g_granted += size;
  }
  return std::malloc(size ? size : 1);
}

void* AllocateOrThrow(size_t size) {
  void* p = Allocate(size);
  if (!p) throw std::bad_alloc();
  return p;
}

}  // namespace

AllocationWatch::AllocationWatch(size_t budget) {
  g_budget = budget;
  g_granted = 0;
  g_exceeded = false;
  g_watching = true;
}

AllocationWatch::~AllocationWatch() { g_watching = false; }

bool AllocationWatch::Exceeded() const { return g_exceeded; }

void* operator new(size_t size) { return AllocateOrThrow(size); }
void* operator new[](size_t size) { return AllocateOrThrow(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
