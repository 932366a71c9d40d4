// Font reference counting across controls, and the process-wide fonts.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/ui/ui_test_support.h"
#include "ui/control.h"
#include "ui/font.h"
#include "ui/qel_messages.h"

namespace {

// Counts deletions of fonts without touching the GDI object's lifetime rules.
class CountedFont : public CQelFont {
 public:
  explicit CountedFont(int* deleted) : CQelFont(u"MS Shell Dlg", -12, FW_NORMAL), deletions(deleted) {}
  ~CountedFont() override { ++*deletions; }
  int* deletions;
};

TEST(Font, SharedFontLivesUntilItsLastHolderGoes) {
  RecordingForm* owner = MakeOwnerForm();
  int deleted = 0;
  auto* shared = new CountedFont(&deleted);
  auto* a = new CQelControl;
  auto* b = new CQelControl;
  a->font = shared;  // given before creation, as derived constructors do
  shared->AddRef();
  a->Create(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, MakePosition(0, 0), 20, 20, owner);
  b->SetFont(shared);
  b->Create(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, MakePosition(30, 0), 20, 20, owner);
  EXPECT_EQ(shared->refCount, 2);

  // A new font on one holder does not delete the shared one.
  a->SetFont(new CQelFont(u"Arial", -10, FW_BOLD));
  EXPECT_EQ(deleted, 0);
  EXPECT_EQ(shared->refCount, 1);
  // Setting the same font twice keeps it.
  b->SetFont(shared);
  EXPECT_EQ(deleted, 0);
  EXPECT_EQ(shared->refCount, 1);
  delete b;
  EXPECT_EQ(deleted, 1);
  delete owner;
}

TEST(Font, ChildrenTakeTheirParentsFont) {
  RecordingForm* owner = MakeOwnerForm();
  ASSERT_NE(owner->font, nullptr);
  const int before = owner->font->refCount;
  auto* child = new CQelControl;
  child->Create(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, MakePosition(0, 0), 20, 20, owner);
  EXPECT_EQ(child->font, owner->font);
  EXPECT_EQ(owner->font->refCount, before + 1);
  delete child;
  EXPECT_EQ(owner->font->refCount, before);
  delete owner;
}

TEST(Font, ProcessWideFonts) {
  ASSERT_NE(g_menuFont, nullptr);
  ASSERT_NE(g_menuBoldFont, nullptr);
  LOGFONTW normal = {}, bold = {};
  GetObjectW(g_menuFont->handle, sizeof(normal), &normal);
  GetObjectW(g_menuBoldFont->handle, sizeof(bold), &bold);
  EXPECT_EQ(normal.lfHeight, -12);
  EXPECT_EQ(normal.lfWeight, FW_NORMAL);
  EXPECT_EQ(bold.lfWeight, FW_BOLD);
  CQelFont* hint = GetHintFont();
  EXPECT_EQ(hint, GetHintFont());
  EXPECT_GE(hint->refCount, 1);  // the cache's own reference
}

}  // namespace
