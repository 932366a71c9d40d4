// The notifier: silent by default, a set notifier receives the calls, the previous one returns.
#include "model/notifier.h"

#include <gtest/gtest.h>

#include "support/recording_notifier.h"

namespace {

TEST(Notifier, SilentByDefaultAndRestored) {
  // The default notifier's address is kept because the later checks compare identity, not
  // behaviour.
  Notifier& silent = GetNotifier();
  EXPECT_FALSE(silent.AskQuestion(u"?", u"?"));
  EXPECT_EQ(silent.MeasureText(u"abc", u"Arial", -12, 0).width, 0);
  {
    RecordingNotifier outer;
    {
      RecordingNotifier inner;
      inner.answer = true;
      ShowError(u"Ошибка чтения", u"Ошибка");
      EXPECT_TRUE(GetNotifier().AskQuestion(u"Сохранить?", u"Схема"));
      ASSERT_EQ(inner.calls.size(), 2u);
      EXPECT_EQ(inner.calls[0].icon, NoticeIcon::Error);
      EXPECT_EQ(inner.calls[0].caption, u"Ошибка");
      EXPECT_EQ(inner.calls[1].kind, "question");
    }
    // Ending the inner scope must bring back outer and not the default, so nested recorders unwind
    // like a stack.
    EXPECT_EQ(&GetNotifier(), &outer);
    EXPECT_TRUE(outer.calls.empty());
  }
  EXPECT_EQ(&GetNotifier(), &silent);
  // Null selects the default notifier, so the same object is still returned.
  SetNotifier(nullptr);
  EXPECT_EQ(&GetNotifier(), &silent);
}

}  // namespace
