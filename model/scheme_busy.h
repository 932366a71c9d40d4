// The busy mark of a root scheme: held by every run loop (transient process, phase portrait,
// optimisation, steady-value search, debuggers) for as long as it is on the stack, so that an entry
// reached through the loop's message pump refuses instead of resetting or editing the scheme under it.
#pragma once
#include "model/scheme.h"

// True while a run of the tree that holds `scheme` is on the stack.
inline bool IsSchemeBusy(Scheme* scheme) { return scheme->GetRoot()->busyCount > 0; }

class SchemeBusyMark {
 public:
  explicit SchemeBusyMark(Scheme* scheme) : root_(scheme->GetRoot()) { ++root_->busyCount; }
  ~SchemeBusyMark() { --root_->busyCount; }
  SchemeBusyMark(const SchemeBusyMark&) = delete;
  SchemeBusyMark& operator=(const SchemeBusyMark&) = delete;

 private:
  Scheme* root_;
};
