// The installed notifier (see notifier.h).
#include "model/notifier.h"

namespace {

NullNotifier& SilentNotifier() {
  static NullNotifier silent;
  return silent;
}

Notifier* g_notifier = nullptr;

}  // namespace

Notifier& GetNotifier() { return g_notifier ? *g_notifier : SilentNotifier(); }

// The silent notifier is stored as null, so the two mean the same state. The returned pointer is
// never null, and passing it back later restores what was installed before.
Notifier* SetNotifier(Notifier* notifier) {
  Notifier* previous = g_notifier ? g_notifier : &SilentNotifier();
  g_notifier = notifier == &SilentNotifier() ? nullptr : notifier;
  return previous;
}

void ShowError(const char16_t* text, const char16_t* caption) {
  GetNotifier().ShowMessage(text, caption, NoticeIcon::Error);
}
