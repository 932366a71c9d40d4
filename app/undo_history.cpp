// The scheme editor's undo snapshots.
#include "app/undo_history.h"

#include <cstring>
#include <new>
#include <vector>

#include "model/scheme.h"
#include "model/stream.h"

void UndoHistory::Push(CMemoryStream* snapshot) {
  if (position > 0 || !atTop) {
    // The redo states and the copy of the state shown leave; the older ones move to the front.
    int dropped = position + 1 < count ? position + 1 : count;
    for (int i = 0; i < dropped; ++i) delete slots[i];
    for (int i = dropped; i < count; ++i) slots[i - dropped] = slots[i];
    for (int i = count - dropped; i < count; ++i) slots[i] = nullptr;
    count -= dropped;
    position = 0;
  }
  delete slots[kSlots - 1];
  for (int i = kSlots - 1; i > 0; --i) slots[i] = slots[i - 1];
  slots[0] = snapshot;
  count = count + 1 < kSlots ? count + 1 : kSlots;
  atTop = true;
}

CMemoryStream* UndoHistory::StepBack() {
  if (position + 1 >= count) return nullptr;
  atTop = false;
  ++position;
  return slots[position];
}

CMemoryStream* UndoHistory::BeginUndo(Scheme* shown) {
  if (NeedsCurrentState()) {
    CMemoryStream* current = TakeSchemeSnapshot(shown);
    if (!current) return nullptr;
    Push(current);
  }
  return StepBack();
}

CMemoryStream* UndoHistory::StepForward() {
  if (position < 1) return nullptr;
  --position;
  atTop = false;
  return slots[position];
}

void UndoHistory::Clear() {
  for (CMemoryStream*& slot : slots) {
    delete slot;
    slot = nullptr;
  }
  count = position = 0;
  atTop = false;
  DropChange();
}

bool UndoHistory::BeginChange(Scheme* scheme) {
  if (!changeBefore) changeBefore = TakeSchemeSnapshot(scheme);
  return changeBefore != nullptr;
}

bool UndoHistory::ChangeDiffers(Scheme* scheme) const {
  return changeBefore && !SchemeMatchesSnapshot(scheme, changeBefore);
}

bool UndoHistory::EndChange(Scheme* scheme) {
  if (!ChangeDiffers(scheme)) {
    DropChange();
    return false;
  }
  Push(changeBefore);
  changeBefore = nullptr;
  return true;
}

void UndoHistory::DropChange() {
  delete changeBefore;
  changeBefore = nullptr;
}

namespace {

// Measures what a save writes without keeping it.
class CountingStream : public CStream {
 public:
  int64_t Write(const void*, int64_t count) override {
    if (count <= 0) return 0;
    position_ += count;
    if (position_ > size_) size_ = position_;
    return count;
  }
  int64_t Read(void*, int64_t) override { return -1; }
  int64_t Seek(int64_t offset, int origin) override {
    int64_t base = origin == 0 ? 0 : origin == 1 ? position_ : size_;
    if (offset < -base) return -1;
    position_ = base + offset;
    return position_;
  }
  int64_t GetSize() override { return size_; }

 protected:
  int64_t position_ = 0;
  int64_t size_ = 0;
};

// Compares what a save writes with a snapshot's bytes as it goes. A save writes each record's
// length as 0 first and puts it right once the record is written, so a byte may be written twice:
// every byte that differs is marked until it is written again.
class ComparingStream : public CountingStream {
 public:
  explicit ComparingStream(CMemoryStream* reference)
      : reference_(reference->GetData()),
        referenceSize_(reference->GetSize()),
        differing_(static_cast<size_t>(referenceSize_ / kBitsPerWord + 1), 0) {}

  int64_t Write(const void* buffer, int64_t count) override {
    if (count <= 0) return 0;
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    const int64_t start = position_;
    const int64_t end = start + count;
    const int64_t compared = end < referenceSize_ ? end : referenceSize_;
    // Bytes never written before carry no mark: equal ones there need no look at the marks.
    int64_t at = start;
    if (at >= written_ && at < compared &&
        std::memcmp(bytes, reference_ + at, static_cast<size_t>(compared - at)) == 0)
      at = compared;
    for (; at < compared; ++at) Mark(at, bytes[at - start] != reference_[at]);
    if (compared > written_) written_ = compared;
    return CountingStream::Write(buffer, count);
  }
  // The bytes written are the reference's, every one of them.
  bool Matches() const { return size_ == referenceSize_ && differingCount_ == 0; }

 private:
  static constexpr int64_t kBitsPerWord = 64;

  void Mark(int64_t at, bool differs) {
    uint64_t& word = differing_[static_cast<size_t>(at / kBitsPerWord)];
    const uint64_t bit = uint64_t{1} << (at % kBitsPerWord);
    const bool marked = (word & bit) != 0;
    if (marked == differs) return;
    word ^= bit;
    differingCount_ += differs ? 1 : -1;
  }

  const uint8_t* reference_;
  int64_t referenceSize_;
  std::vector<uint64_t> differing_;
  int64_t differingCount_ = 0;
  int64_t written_ = 0;  // bytes below this were written at least once
};

}  // namespace

CMemoryStream* TakeSchemeSnapshot(Scheme* scheme) {
  auto* snapshot = new (std::nothrow) CMemoryStream();
  if (!snapshot) return nullptr;
  bool saved = false;
  try {
    // Sized first, then written: a stream grown step by step would copy itself at every step, and
    // a large scheme's snapshot would cost time growing with the square of its size.
    CountingStream measure;
    saved = scheme->Save(&measure, false) && snapshot->SetSize(measure.GetSize()) && snapshot->Seek(0, 0) == 0 &&
            scheme->Save(snapshot, false);
  } catch (...) {
    saved = false;
  }
  if (!saved) {
    delete snapshot;
    return nullptr;
  }
  return snapshot;
}

bool RestoreSchemeSnapshot(Scheme* scheme, CMemoryStream* snapshot) {
  if (snapshot->Seek(0, 0) != 0) return false;
  bool ok = false;
  try {
    ok = scheme->Restore(snapshot);
  } catch (...) {
    scheme->Clear();
    ok = false;
  }
  return ok;
}

bool SchemeMatchesSnapshot(Scheme* scheme, CMemoryStream* snapshot) {
  try {
    ComparingStream compare(snapshot);
    return scheme->Save(&compare, false) && compare.Matches();
  } catch (...) {
    return false;  // no memory for the marks: the change is taken as one
  }
}
