// UndoHistory: the scheme editor's undo snapshots, each the whole edited scheme as its stream, at
// most 16 with the newest state among them; and the snapshot helpers over a scheme.
#pragma once
#include <cstdint>

class CMemoryStream;
class Scheme;

class UndoHistory {
 public:
  static constexpr int kSlots = 16;

  UndoHistory() = default;
  ~UndoHistory() { Clear(); }
  UndoHistory(const UndoHistory&) = delete;
  UndoHistory& operator=(const UndoHistory&) = delete;

  // Takes the snapshot of the state before a change: the redo states and the copy of the state
  // shown go first, the oldest snapshot goes when all slots are full.
  void Push(CMemoryStream* snapshot);
  // position + (at-top ? 0 : 1) < count.
  bool CanUndo() const { return position + (atTop ? 0 : 1) < count; }
  bool CanRedo() const { return position > 0; }
  // True when an undo must first record the current state (so that it can be redone).
  bool NeedsCurrentState() const { return atTop && position == 0 && count > 0; }
  // One step back or forward: the snapshot to restore (still owned here), or null when none.
  CMemoryStream* StepBack();
  CMemoryStream* StepForward();
  // Undo of `shown`: records it first when it is newer than every snapshot (so that it can be
  // redone), then steps back. Null when there is nothing to undo or the record failed.
  CMemoryStream* BeginUndo(Scheme* shown);
  void Clear();

  int count = 0;
  int position = 0;    // 0: the newest snapshot is the one shown
  bool atTop = false;  // the scheme shown is newer than every snapshot
  CMemoryStream* slots[kSlots] = {};  // slot 0 the newest
};

// The scheme as its stream in a new memory stream (variables only when the scheme owns them), or
// null when it cannot be saved.
CMemoryStream* TakeSchemeSnapshot(Scheme* scheme);
// Replaces the scheme's blocks and owned variables with the snapshot's, exactly.
bool RestoreSchemeSnapshot(Scheme* scheme, CMemoryStream* snapshot);
// Whether a snapshot taken now would hold exactly the snapshot's bytes. The scheme is written once
// and compared as it goes, without a copy; a scheme that cannot be written differs.
bool SchemeMatchesSnapshot(Scheme* scheme, CMemoryStream* snapshot);
