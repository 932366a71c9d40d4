// UndoHistory: the scheme editor's undo snapshots, each the whole edited scheme as its stream, at
// most 16 with the newest state among them, and the change in progress that becomes one only where
// it leaves the scheme differing; and the snapshot helpers over a scheme.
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

  // A change that is recorded only where it leaves the scheme differing (a gesture, a dialog's
  // opening, a run of arrow moves, values set from another window): the scheme's record before it
  // is kept until EndChange. A change already begun goes on, so that both are one step. False when
  // no record could be taken (the change is then not known to be undoable).
  bool BeginChange(Scheme* scheme);
  bool ChangeBegun() const { return changeBefore != nullptr; }
  // Whether the scheme now differs from its record before the change begun (false without one).
  bool ChangeDiffers(Scheme* scheme) const;
  // The change begun ends: where the scheme differs from its record before, that record becomes
  // the newest undo snapshot (Push) and the answer is true; else the record goes, the history stays
  // as it was (its redo states too) and the answer is false.
  bool EndChange(Scheme* scheme);
  // The change begun is forgotten without a step (the scheme was replaced whole).
  void DropChange();

  int count = 0;
  int position = 0;    // 0: the newest snapshot is the one shown
  bool atTop = false;  // the scheme shown is newer than every snapshot
  CMemoryStream* slots[kSlots] = {};  // slot 0 the newest
  CMemoryStream* changeBefore = nullptr;  // the record before the change begun, or null
};

// The scheme as its stream in a new memory stream (variables only when the scheme owns them), or
// null when it cannot be saved.
CMemoryStream* TakeSchemeSnapshot(Scheme* scheme);
// Replaces the scheme's blocks and owned variables with the snapshot's, exactly.
bool RestoreSchemeSnapshot(Scheme* scheme, CMemoryStream* snapshot);
// Whether a snapshot taken now would hold exactly the snapshot's bytes. The scheme is written once
// and compared as it goes, without a copy; a scheme that cannot be written differs.
bool SchemeMatchesSnapshot(Scheme* scheme, CMemoryStream* snapshot);
