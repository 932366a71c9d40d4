// GapArray: an array with a movable gap, so that inserting or removing elements where the last
// change happened costs no move of the rest. The editor keeps its lines in one: typing Enter in
// the middle of a long script touches only the lines near the caret.
#pragma once
#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

template <typename T, typename Allocator>
class GapArray {
 public:
  size_t size() const { return store_.size() - (gapEnd_ - gapStart_); }
  T& operator[](size_t i) { return store_[i < gapStart_ ? i : i + (gapEnd_ - gapStart_)]; }
  const T& operator[](size_t i) const { return store_[i < gapStart_ ? i : i + (gapEnd_ - gapStart_)]; }

  // Makes sure `count` more elements fit; the only step that allocates (and may throw, changing
  // nothing).
  void Reserve(size_t count) {
    if (gapEnd_ - gapStart_ >= count) return;
    const size_t used = size();
    const size_t capacity = std::max(store_.size() * 2, used + count + kLeastGap);
    std::vector<T, Allocator> grown(capacity);
    const size_t tail = store_.size() - gapEnd_;
    for (size_t i = 0; i < gapStart_; ++i) std::swap(grown[i], store_[i]);
    for (size_t i = 0; i < tail; ++i) std::swap(grown[capacity - tail + i], store_[gapEnd_ + i]);
    store_.swap(grown);
    gapEnd_ = capacity - tail;
  }

  // Inserts `count` empty elements at `index`; Reserve(count) must have run.
  void InsertEmpty(size_t index, size_t count) {
    MoveGap(index);
    gapStart_ += count;
  }

  // Removes `count` elements from `index`, freeing what they hold.
  void Erase(size_t index, size_t count) {
    MoveGap(index);
    for (size_t i = 0; i < count; ++i) store_[gapEnd_ + i] = T();
    gapEnd_ += count;
  }

  void Swap(GapArray& other) {
    store_.swap(other.store_);
    std::swap(gapStart_, other.gapStart_);
    std::swap(gapEnd_, other.gapEnd_);
  }

 private:
  static constexpr size_t kLeastGap = 16;

  // Elements in the gap are always empty, so moving one is a swap with an empty slot.
  void MoveGap(size_t index) {
    while (gapStart_ > index) std::swap(store_[--gapEnd_], store_[--gapStart_]);
    while (gapStart_ < index) std::swap(store_[gapStart_++], store_[gapEnd_++]);
  }

  std::vector<T, Allocator> store_;
  size_t gapStart_ = 0;
  size_t gapEnd_ = 0;
};
