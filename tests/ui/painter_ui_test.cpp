// The painter's save-first and restore rule for brushes, pens and fonts.
#include <windows.h>

#include <gtest/gtest.h>

#include "ui/font.h"
#include "ui/painter.h"

namespace {

// Drives CQelPainter over real device contexts and watches GDI itself: GetCurrentObject tells what
// is selected, and GetObjectType returns 0 once a handle has been deleted. Each test keeps the
// painter in an inner block, so its destructor has run before the final checks. MemoryDC is
// declared outside that block and therefore outlives the painter, which still needs the DC while
// it restores.
struct MemoryDC {
  MemoryDC() : dc(CreateCompatibleDC(nullptr)) {}
  ~MemoryDC() { DeleteDC(dc); }
  HDC dc;
};

TEST(Painter, NothingSelectedLeavesTheDcUntouched) {
  MemoryDC m;
  HGDIOBJ pen = GetCurrentObject(m.dc, OBJ_PEN), brush = GetCurrentObject(m.dc, OBJ_BRUSH),
          font = GetCurrentObject(m.dc, OBJ_FONT);
  { CQelPainter painter(m.dc); }
  EXPECT_EQ(GetCurrentObject(m.dc, OBJ_PEN), pen);
  EXPECT_EQ(GetCurrentObject(m.dc, OBJ_BRUSH), brush);
  EXPECT_EQ(GetCurrentObject(m.dc, OBJ_FONT), font);
}

TEST(Painter, PensAreDeletedWhenReplacedAndTheOriginalComesBack) {
  MemoryDC m;
  HGDIOBJ original = GetCurrentObject(m.dc, OBJ_PEN);
  HGDIOBJ penA, penB;
  {
    CQelPainter painter(m.dc);
    painter.SetPenColor(0x0000FF);
    penA = GetCurrentObject(m.dc, OBJ_PEN);
    EXPECT_EQ(GetObjectType(penA), static_cast<DWORD>(OBJ_PEN));
    painter.SetPen(PS_DOT, 1, 0x00FF00);
    penB = GetCurrentObject(m.dc, OBJ_PEN);
    EXPECT_EQ(GetObjectType(penA), 0u);  // A deleted when B was selected
    // Two pens have been set by now, yet the saved one is still the first. Saving again on the
    // second call would have kept penA, which is already deleted.
    EXPECT_EQ(painter.savedPen, original);
  }
  EXPECT_EQ(GetCurrentObject(m.dc, OBJ_PEN), original);
  EXPECT_EQ(GetObjectType(penB), 0u);
}

TEST(Painter, BrushesOwnedAndStock) {
  MemoryDC m;
  HGDIOBJ original = GetCurrentObject(m.dc, OBJ_BRUSH);
  HGDIOBJ created;
  {
    CQelPainter painter(m.dc);
    painter.SetBrush(0x123456);
    created = GetCurrentObject(m.dc, OBJ_BRUSH);
    painter.SetNullBrush();
    EXPECT_EQ(GetObjectType(created), 0u);
    EXPECT_EQ(GetCurrentObject(m.dc, OBJ_BRUSH), GetStockObject(NULL_BRUSH));
    // Stock objects belong to the system, so the flag must drop here or the painter would treat
    // NULL_BRUSH like the brush it created.
    EXPECT_FALSE(painter.brushOwned);
  }
  EXPECT_EQ(GetCurrentObject(m.dc, OBJ_BRUSH), original);
  EXPECT_NE(GetObjectType(GetStockObject(NULL_BRUSH)), 0u);
}

TEST(Painter, FontsAreReferenced) {
  MemoryDC m;
  HGDIOBJ original = GetCurrentObject(m.dc, OBJ_FONT);
  auto* first = new CQelFont(u"Arial", -16, FW_NORMAL);
  auto* second = new CQelFont(u"Arial", -12, FW_NORMAL);
  // The painter gives up one reference when it ends, taking the count from 2 to 1. Without this
  // extra one, reading second->refCount after the block would touch a deleted font.
  second->AddRef();  // someone else holds the second font
  {
    CQelPainter painter(m.dc);
    painter.SetFont(nullptr);  // ignored
    EXPECT_EQ(painter.savedFont, nullptr);
    painter.SetFont(first);
    // Old and new are the same object here, so releasing before taking the new reference could
    // delete the font being set.
    painter.SetFont(first);  // set twice in a row: survives
    EXPECT_EQ(first->refCount, 1);
    EXPECT_EQ(GetCurrentObject(m.dc, OBJ_FONT), first->handle);
    painter.SetFont(second);  // releases `first`, whose count drops to 0: deleted
    EXPECT_EQ(second->refCount, 2);
    EXPECT_EQ(GetCurrentObject(m.dc, OBJ_FONT), second->handle);
  }
  EXPECT_EQ(GetCurrentObject(m.dc, OBJ_FONT), original);
  EXPECT_EQ(second->refCount, 1);
  CQelFont::Release(second);
}

TEST(Painter, WorksOnAMetafile) {
  HDC metafile = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(metafile, nullptr);
  {
    CQelPainter painter(metafile);
    painter.SetBrush(0x00FF00);
    painter.SetPenColor(0x0000FF);
    Rectangle(metafile, 0, 0, 20, 20);
  }  // before the metafile closes
  HENHMETAFILE picture = CloseEnhMetaFile(metafile);
  ASSERT_NE(picture, nullptr);
  ENHMETAHEADER header = {};
  GetEnhMetaFileHeader(picture, sizeof(header), &header);
  // Even an empty metafile holds a header and an end record, so the count must exceed those.
  EXPECT_GT(header.nRecords, 4u);
  DeleteEnhMetaFile(picture);
}

}  // namespace
