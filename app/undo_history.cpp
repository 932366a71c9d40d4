// The scheme editor's undo snapshots.
#include "app/undo_history.h"

#include <new>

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
}

CMemoryStream* TakeSchemeSnapshot(Scheme* scheme) {
  auto* snapshot = new (std::nothrow) CMemoryStream();
  if (!snapshot) return nullptr;
  bool saved = false;
  try {
    saved = scheme->Save(snapshot, false);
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
