// ArrayOf: the system's growable array. Pointer elements are never owned by the array.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

template <typename T>
class ArrayOf {
  static_assert(std::is_trivially_copyable<T>::value, "ArrayOf moves its elements as bytes");

 public:
  static constexpr uint64_t kGrowth = 256;

  ArrayOf() = default;
  virtual ~ArrayOf() { std::free(items); }
  ArrayOf(const ArrayOf&) = delete;
  ArrayOf& operator=(const ArrayOf&) = delete;

  // Stores a copy at the end; its index, or -1 (array unchanged) when memory runs out.
  int64_t Add(const T& item) {
    T copy = item;  // `item` may live in the buffer that Grow moves
    if (static_cast<uint64_t>(count) >= capacity && !Grow()) return -1;
    items[count] = copy;
    return count++;
  }

  int64_t InsertFirst(const T& item) {
    if (count == 0) return Add(item);
    T copy = item;
    if (static_cast<uint64_t>(count) >= capacity && !Grow()) return -1;
    std::memmove(static_cast<void*>(items + 1), items, static_cast<size_t>(count) * sizeof(T));
    items[0] = copy;
    ++count;
    return 0;
  }

  // Makes room for at least n elements; false (array unchanged) when memory runs out. For arrays
  // that grow by one element a step for millions of steps, which would copy themselves
  // quadratically often where the heap's realloc copies (Wine's) if they grew by 256 only.
  bool Reserve(uint64_t n) { return n <= capacity || Resize(n); }

  // Removes without freeing; an index at or beyond count does nothing; the capacity stays.
  void RemoveAt(uint64_t index) {
    if (index >= static_cast<uint64_t>(count)) return;
    std::memmove(static_cast<void*>(items + index), items + index + 1,
                 static_cast<size_t>(static_cast<uint64_t>(count) - index - 1) * sizeof(T));
    --count;
  }

  uint64_t capacity = 0;
  int64_t count = 0;
  T* items = nullptr;

 private:
  bool Grow() { return Resize(capacity + kGrowth); }

  bool Resize(uint64_t grown) {
    if (grown > SIZE_MAX / sizeof(T)) return false;
    T* moved = static_cast<T*>(std::realloc(static_cast<void*>(items), static_cast<size_t>(grown) * sizeof(T)));
    if (!moved) return false;
    items = moved;
    capacity = grown;
    return true;
  }
};
