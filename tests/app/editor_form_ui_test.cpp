// The scheme editor under Wine: mouse editing by posted messages and SendInput, the clipboard's
// three formats, dropped files through real HDROPs, saving and the save question, undo through the
// commands, the block dialogs' change callback, point deletion, a placed point that destroys
// itself, the first clicks after a placing dialog, an editor destroyed under a result window of its
// scheme, and screenshots of its painting.
#include "app/editor_form.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <typeinfo>
#include <vector>

#include "analysis/lfr_form.h"

#include "app/commands.h"
#include "app/main_form.h"
#include "app_test_env.h"
#include "comm/dll_block_ui.h"
#include "comm/uart.h"
#include "frequency_test_env.h"
#include "model/block.h"
#include "model/dalv_file.h"
#include "model/macro.h"
#include "model/points.h"
#include "model/points_ui.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "model/stream.h"
#include "platform/file.h"
#include "platform/wide.h"
#include "support/modal_steps_ui.h"
#include "support/mouse_move.h"
#include "support/user_keys_ui.h"
#include "ui/edits.h"
#include "ui/framework.h"
#include "ui/menu_item.h"
#include "ui/qel_messages.h"
#include "ui/ribbon.h"
#include "ui/ribbon_menu.h"

namespace {

// A block whose dialog reports its change through the editor's callback and then changes a field.
class DialogBlock : public blk::Block {
 public:
  explicit DialogBlock(Scheme* scheme) : Block(scheme) {
    new blk::Output(this, nullptr, nullptr);
    LayoutPorts();
  }
  static blk::Block* Create(Scheme* scheme) { return new DialogBlock(scheme); }
  const char* GetClassName() const override { return "DialogBlock"; }
  int PropertyDialog(blk::ChangeCallback onChange, void* userValue) override {
    onChange(userValue);
    width += 20;
    return IDOK;
  }
};

std::string StreamBytes(CMemoryStream& stream) {
  return std::string(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetSize()));
}

// The clipboard holds `bytes` as blocks copied in the program, and nothing else.
bool PutSchemeBytesOnClipboard(const std::string& bytes) {
  HGLOBAL global = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (!global) return false;
  std::memcpy(GlobalLock(global), bytes.data(), bytes.size());
  GlobalUnlock(global);
  if (!OpenClipboard(nullptr)) return false;
  EmptyClipboard();
  const bool put = SetClipboardData(RegisterSchemeClipboardFormat(), global) != nullptr;
  CloseClipboard();
  return put;
}

std::string SchemeBytes(Scheme* scheme) {
  CMemoryStream stream;
  EXPECT_TRUE(scheme->Save(&stream, false));
  return StreamBytes(stream);
}

std::string FileBytes(const std::u16string& path) {
  std::string bytes;
  FILE* file = OpenFile(path.c_str(), "rb");
  if (!file) return bytes;
  char chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, n);
  std::fclose(file);
  return bytes;
}

std::u16string TempPath(const char16_t* name) {
  wchar_t folder[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, folder);
  return std::u16string(AsU16(folder)) + name;
}

void WriteFileBytes(const std::u16string& path, const std::string& bytes) {
  FILE* file = OpenFile(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

// A real HDROP listing the paths, as the shell hands it to a window.
HGLOBAL MakeDrop(const std::vector<std::u16string>& paths) {
  size_t chars = 1;
  for (const auto& p : paths) chars += p.size() + 1;
  HGLOBAL global = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + chars * sizeof(char16_t));
  auto* header = static_cast<DROPFILES*>(GlobalLock(global));
  header->pFiles = sizeof(DROPFILES);
  header->fWide = TRUE;
  auto* text = reinterpret_cast<char16_t*>(header + 1);
  for (const auto& p : paths) {
    std::memcpy(text, p.c_str(), p.size() * sizeof(char16_t));
    text += p.size() + 1;
  }
  GlobalUnlock(global);
  return global;
}

class EditorFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterBlockCreator("DialogBlock", &DialogBlock::Create, u"Блок с диалогом");
    main = TheMainForm();
    g_appDialogs.messages.clear();
    g_appDialogs.saveAnswers.clear();
    g_appDialogs.saveDialogs = 0;
    g_appDialogs.messageAnswer = IDOK;
    SendMessageW(main->hwnd, WM_COMMAND, CMD_NEW, 0);
    PumpPending();
    editor = dynamic_cast<EditorForm*>(main->ActiveChild());
    ASSERT_NE(editor, nullptr);
    a = CreateBlock(editor->scheme, "Proportional");
    b = CreateBlock(editor->scheme, "Summator");
    ASSERT_TRUE(a && b);
    a->x = a->y = 100;
    b->x = 320;
    b->y = 100;
    editor->UpdateScrollRange();
  }
  void TearDown() override {
    g_appDialogs.messageAnswer = IDOK;
    CloseAllChildren();
  }

  // Client coordinates of a scheme point.
  LPARAM At(SchemePoint p) {
    return MAKELPARAM(p.x - editor->scrollOffset.x, p.y - editor->scrollOffset.y);
  }
  void Post(UINT message, SchemePoint p, WPARAM keys = 0) {
    PostMessageW(editor->hwnd, message, keys, At(p));
    PumpPending();
  }
  void Drag(SchemePoint from, SchemePoint to) {
    Post(WM_LBUTTONDOWN, from, MK_LBUTTON);
    Post(WM_MOUSEMOVE, {(from.x + to.x) / 2, (from.y + to.y) / 2}, MK_LBUTTON);
    Post(WM_MOUSEMOVE, to, MK_LBUTTON);
    Post(WM_LBUTTONUP, to);
  }
  SchemePoint Inside(blk::Block* block) { return {block->x + block->width / 2, block->y + block->height / 3}; }
  CQelRibbonButton* PaletteButton(const char* className) {
    for (CQelRibbonButton* button : main->ribbonButtons) {
      auto* entry = static_cast<BlockClassEntry*>(button->tag);
      if (button->commandId == CMD_PLACE_BLOCK && entry && std::strcmp(entry->className, className) == 0)
        return button;
    }
    return nullptr;
  }
  CQelRibbonButton* Button(int id) {
    for (CQelRibbonButton* button : main->ribbonButtons)
      if (button->commandId == id) return button;
    return nullptr;
  }
  void Toggle(CQelRibbonButton* button) {
    button->checked = !button->checked;
    SendMessageW(main->hwnd, WM_COMMAND, button->commandId | (kRibbonCommandCode << 16),
                 reinterpret_cast<LPARAM>(button));
  }
  std::u16string Title() {
    wchar_t text[300] = {};
    GetWindowTextW(editor->hwnd, text, 300);
    return AsU16(text);
  }

  MainForm* main = nullptr;
  EditorForm* editor = nullptr;
  blk::Block* a = nullptr;
  blk::Block* b = nullptr;
};

TEST_F(EditorFormTest, PlaceDragLinkRerouteAndCutByPostedMessages) {
  // Place: the palette button, then a click in the editor.
  CQelRibbonButton* button = PaletteButton("Integral");
  ASSERT_NE(button, nullptr);
  Toggle(button);
  EXPECT_EQ(editor->Mode(), kEditorModePlace);
  Post(WM_LBUTTONDOWN, {600, 400}, MK_LBUTTON);
  Post(WM_LBUTTONUP, {600, 400});
  ASSERT_EQ(editor->scheme->CountBlocks(), 3);
  blk::Block* placed = editor->scheme->lastBlock;
  EXPECT_STREQ(placed->GetClassName(), "Integral");
  EXPECT_EQ(placed->x, 600 - placed->width / 2);
  EXPECT_FALSE(placed->flags & blk::BLOCK_SELECTED);
  EXPECT_FALSE(button->checked);
  EXPECT_EQ(main->pressedPaletteButton, nullptr);
  EXPECT_TRUE(editor->modified);
  EXPECT_EQ(Title(), u"<Без имени> *");

  // Drag: select, then move the selection.
  Post(WM_LBUTTONDOWN, Inside(a), MK_LBUTTON);
  Post(WM_LBUTTONUP, Inside(a));
  EXPECT_TRUE(a->flags & blk::BLOCK_SELECTED);
  EXPECT_TRUE(Button(CMD_COPY)->enabled);
  SchemePoint from = Inside(a);
  Drag(from, {from.x + 30, from.y + 40});
  EXPECT_EQ(a->x, 130);
  EXPECT_EQ(a->y, 140);

  // Link: from A's output to B's second input.
  Drag(a->outputs[0]->GetConnector(), b->inputs[1]->GetConnector());
  ASSERT_EQ(b->inputs[1]->connected.get(), a->outputs[0]);
  EXPECT_EQ(b->inputs[1]->routeX1, 33);

  // Re-route: the link's first vertical run follows the cursor.
  SchemePoint out = a->outputs[0]->GetConnector(), in = b->inputs[1]->GetConnector();
  SchemePoint run = {out.x + b->inputs[1]->routeX1, (out.y + in.y) / 2};
  Drag(run, {run.x + 25, run.y});
  EXPECT_EQ(b->inputs[1]->routeX1, 58);

  // Cut: the ribbon's toggle, then a click on the link.
  CQelRibbonButton* cut = Button(CMD_CUT_LINK);
  Toggle(cut);
  EXPECT_EQ(editor->Mode(), kEditorModeCutLinks);
  run.x += 25;
  Post(WM_MOUSEMOVE, run);
  EXPECT_EQ(editor->HighlightedLink(), b->inputs[1]);
  Post(WM_LBUTTONDOWN, run, MK_LBUTTON);
  Post(WM_LBUTTONUP, run);
  EXPECT_FALSE(b->inputs[1]->connected);
  EXPECT_EQ(editor->Mode(), kEditorModeCutLinks);
  // Escape releases the toggle.
  SendMessageW(editor->hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(editor->Mode(), kEditorModeIdle);
  EXPECT_FALSE(cut->checked);
}

TEST_F(EditorFormTest, WheelAndEnsureVisibleScroll) {
  blk::Block* distant = CreateBlock(editor->scheme, "Proportional");
  distant->x = 3000;
  distant->y = 3000;
  editor->UpdateScrollRange();
  EXPECT_EQ(editor->scrollOffset.y, 0);
  SendMessageW(editor->hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
  EXPECT_EQ(editor->scrollOffset.y, 120);
  SendMessageW(editor->hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, 240), 0);
  EXPECT_EQ(editor->scrollOffset.y, 0) << "clamped at the range start";
  editor->EnsureVisible(distant);
  RECT client;
  GetClientRect(editor->hwnd, &client);
  EXPECT_EQ(distant->x + distant->width - editor->scrollOffset.x, client.right - 10);
  EXPECT_EQ(distant->y + distant->height - editor->scrollOffset.y, client.bottom - 10);
  editor->EnsureVisible(a);
  EXPECT_EQ(editor->scrollOffset.x, a->x - 10);
  EXPECT_EQ(editor->scrollOffset.y, a->y - 10);
}

TEST_F(EditorFormTest, DragBySendInput) {
  BringWindowToTop(main->hwnd);
  SetForegroundWindow(main->hwnd);
  PumpPending();
  a->flags |= blk::BLOCK_SELECTED;
  SchemePoint from = Inside(a);
  POINT screen = {from.x - editor->scrollOffset.x, from.y - editor->scrollOffset.y};
  ClientToScreen(editor->hwnd, &screen);
  auto move = [](int x, int y, DWORD flags) {
    SetCursorPos(x, y);
    INPUT input = AbsoluteMouseInput(POINT{x, y}, flags);
    SendInput(1, &input, sizeof input);
    for (int i = 0; i < 5; ++i) {
      PumpPending();
      Sleep(10);
    }
  };
  move(screen.x, screen.y, 0);
  move(screen.x, screen.y, MOUSEEVENTF_LEFTDOWN);
  move(screen.x + 20, screen.y + 20, 0);
  move(screen.x + 50, screen.y + 30, 0);
  move(screen.x + 50, screen.y + 30, MOUSEEVENTF_LEFTUP);
  EXPECT_EQ(a->x, 150);
  EXPECT_EQ(a->y, 130);
  EXPECT_EQ(editor->Mode(), kEditorModeIdle);
  EXPECT_TRUE(editor->modified);
}

TEST_F(EditorFormTest, ClipboardCarriesThreeFormats) {
  // B reads A, and only B is copied.
  b->inputs[0]->connected = a->outputs[0];
  b->flags |= blk::BLOCK_SELECTED;
  SendMessageW(main->hwnd, WM_COMMAND, CMD_COPY, 0);
  ASSERT_TRUE(IsClipboardFormatAvailable(g_schemeClipboardFormat));
  ASSERT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
  ASSERT_TRUE(IsClipboardFormatAvailable(CF_ENHMETAFILE));
  EXPECT_FALSE(editor->modified) << "a copy changes nothing";
  ASSERT_TRUE(OpenClipboard(nullptr));
  // The private bytes are the selection's scheme stream: the engine loads them.
  HANDLE data = GetClipboardData(g_schemeClipboardFormat);
  CMemoryStream stream;
  stream.AttachReadOnly(GlobalLock(data), static_cast<int64_t>(GlobalSize(data)));
  Scheme copy;
  EXPECT_TRUE(copy.Load(&stream));
  GlobalUnlock(data);
  EXPECT_EQ(copy.CountBlocks(), 1);
  EXPECT_STREQ(copy.firstBlock->GetClassName(), "Summator");
  EXPECT_FALSE(copy.firstBlock->inputs[0]->connected);
  // The bitmap is the selection and 10 pixels around it.
  BITMAP picture = {};
  GetObjectW(GetClipboardData(CF_BITMAP), sizeof picture, &picture);
  SchemeRect r = SelectionRect(editor->scheme);
  EXPECT_EQ(picture.bmWidth, r.right - r.left + 20);
  EXPECT_EQ(picture.bmHeight, r.bottom - r.top + 20);
  wchar_t description[32] = {};
  GetEnhMetaFileDescriptionW(static_cast<HENHMETAFILE>(GetClipboardData(CF_ENHMETAFILE)), 32, description);
  EXPECT_EQ(std::u16string(AsU16(description)), u"Схема");
  CloseClipboard();

  // Paste twice: two independent copies, each selected in turn, shifted clear.
  SendMessageW(main->hwnd, WM_COMMAND, CMD_PASTE, 0);
  ASSERT_EQ(editor->scheme->CountBlocks(), 3);
  blk::Block* first = editor->scheme->lastBlock;
  EXPECT_TRUE(first->flags & blk::BLOCK_SELECTED);
  EXPECT_FALSE(b->flags & blk::BLOCK_SELECTED);
  EXPECT_TRUE(first->x != b->x || first->y != b->y);
  EXPECT_FALSE(first->inputs[0]->connected) << "its source was not pasted";
  EXPECT_TRUE(editor->modified);
  SendMessageW(main->hwnd, WM_COMMAND, CMD_PASTE, 0);
  ASSERT_EQ(editor->scheme->CountBlocks(), 4);
  EXPECT_FALSE(first->flags & blk::BLOCK_SELECTED);
  EXPECT_TRUE(editor->scheme->lastBlock->flags & blk::BLOCK_SELECTED);
  EXPECT_EQ(b->inputs[0]->connected.get(), a->outputs[0]);
  // Undo removes the second copy exactly.
  SendMessageW(main->hwnd, WM_COMMAND, CMD_UNDO, 0);
  EXPECT_EQ(editor->scheme->CountBlocks(), 3);
}

// A block cut and pasted comes back where it stood, last in the order the transient ticks: how a
// user moves a block placed before the block that feeds it behind that block. Its link from the
// block left in place is dropped.
TEST_F(EditorFormTest, CutAndPastePutABlockLastInTheTickOrder) {
  a->inputs[0]->connected = b->outputs[0];
  ASSERT_EQ(editor->scheme->firstBlock, a);
  a->flags |= blk::BLOCK_SELECTED;
  SendMessageW(main->hwnd, WM_COMMAND, CMD_CUT, 0);
  ASSERT_EQ(editor->scheme->CountBlocks(), 1);
  SendMessageW(main->hwnd, WM_COMMAND, CMD_PASTE, 0);
  ASSERT_EQ(editor->scheme->CountBlocks(), 2);
  EXPECT_EQ(editor->scheme->firstBlock, b);
  blk::Block* pasted = editor->scheme->lastBlock;
  EXPECT_STREQ(pasted->GetClassName(), "Proportional");
  EXPECT_EQ(pasted->x, 100);
  EXPECT_EQ(pasted->y, 100);
  EXPECT_FALSE(pasted->inputs[0]->connected) << "the link from the block left in place";
}

// Bytes that do not load are said to, and change nothing.
TEST_F(EditorFormTest, HostileClipboardBytesChangeNothing) {
  const std::string before = SchemeBytes(editor->scheme);
  const char hostile[] = "\x05\x00\x00\x00kk\xff\xff\xff\x7f\x01\x02junk";
  HGLOBAL global = GlobalAlloc(GMEM_MOVEABLE, sizeof hostile);
  std::memcpy(GlobalLock(global), hostile, sizeof hostile);
  GlobalUnlock(global);
  ASSERT_TRUE(OpenClipboard(editor->hwnd));
  EmptyClipboard();
  SetClipboardData(RegisterSchemeClipboardFormat(), global);
  CloseClipboard();
  a->flags |= blk::BLOCK_SELECTED;
  g_appDialogs.messages.clear();
  SendMessageW(main->hwnd, WM_COMMAND, CMD_PASTE, 0);
  EXPECT_EQ(g_appDialogs.messages, std::vector<std::u16string>{u"Ошибка чтения блоков из буфера обмена!"});
  EXPECT_EQ(SchemeBytes(editor->scheme), before);
  EXPECT_FALSE(editor->modified);
  EXPECT_FALSE(editor->CanUndo());
  EXPECT_TRUE(a->flags & blk::BLOCK_SELECTED) << "the selection stays";
}

// Blocks on the clipboard with ports stored alike (a UART transmitter's two inputs "V", another
// inside a macro block, copied from a scheme of an older program) are pasted with the later ones
// renamed, and a word naming them; Undo takes the paste back whole.
TEST_F(EditorFormTest, PastedPortsAlikeComeInRenamedWithAWord) {
  Scheme copied;
  auto* tx = static_cast<blk::UARTTransmitter*>(CreateBlock(&copied, "UARTTransmitter"));
  auto* macro = static_cast<blk::Macro*>(CreateBlock(&copied, "Macro"));
  auto* inner = static_cast<blk::UARTTransmitter*>(CreateBlock(macro->inner, "UARTTransmitter"));
  for (blk::UARTTransmitter* block : {tx, inner})
    for (const char16_t* name : {u"V", u"V"}) block->AddDataInput(name, u"Вход данных");
  const std::string bytes = SchemeBytes(&copied);
  ASSERT_TRUE(PutSchemeBytesOnClipboard(bytes));
  SendMessageW(main->hwnd, WM_COMMAND, CMD_PASTE, 0);
  ASSERT_EQ(editor->scheme->CountBlocks(), 4);
  blk::Block* pasted = a->next->next;
  blk::Block* pastedInner = pasted->next->GetInnerScheme()->firstBlock;
  EXPECT_EQ(std::u16string(pasted->inputs[1]->name), u"V_2");
  EXPECT_EQ(std::u16string(pastedInner->inputs[1]->name), u"V_2");
  EXPECT_EQ(g_appDialogs.messages,
            std::vector<std::u16string>{
                u"Названия входов и выходов блоков, которые не отличить от других входов и выходов того же блока, "
                u"заменены: вход \"V\" (латиница) рядом с входом \"V\" (латиница) на \"V_2\" в блоке "
                u"\"UART-передатчик\" (3-й блок схемы), вход \"V\" (латиница) рядом с входом \"V\" (латиница) на "
                u"\"V_2\" в блоке \"UART-передатчик\" (1-й блок макроблока \"Макроблок\", 4-й блок схемы)!"});
  SendMessageW(main->hwnd, WM_COMMAND, CMD_UNDO, 0);
  EXPECT_EQ(editor->scheme->CountBlocks(), 2) << "one change";
}

// A macro input block copied from another macro block, where its port was the third and named
// "Вх1", pasted into the inner scheme of a macro block with the ports "Вх1" and "Вх2" becomes the
// third port of that macro block: named "Вх1" beside "Вх1", it is renamed, with the word.
TEST_F(EditorFormTest, APortBlockPastedIntoAnInnerSchemeNamesItsPortApart) {
  auto* macro = static_cast<blk::Macro*>(CreateBlock(editor->scheme, "Macro"));
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(static_cast<blk::MacroInput*>(CreateBlock(macro->inner, "MacroInput"))->AttachAsNewPort());
  Scheme copied;
  auto* other = static_cast<blk::Macro*>(CreateBlock(&copied, "Macro"));
  blk::Block* third = nullptr;
  for (int i = 0; i < 3; ++i) {
    third = CreateBlock(other->inner, "MacroInput");
    ASSERT_TRUE(static_cast<blk::MacroInput*>(third)->AttachAsNewPort());
  }
  other->inputs[2]->SetName(u"Вх1");
  third->flags |= blk::BLOCK_SELECTED;
  CMemoryStream stream;
  ASSERT_TRUE(other->inner->Save(&stream, true));
  const std::string bytes = StreamBytes(stream);
  ASSERT_TRUE(PutSchemeBytesOnClipboard(bytes));
  auto* innerEditor = new EditorForm(macro->inner);  // the window owns it
  PumpPending();
  ASSERT_EQ(main->ActiveChild(), innerEditor);
  SendMessageW(main->hwnd, WM_COMMAND, CMD_PASTE, 0);
  ASSERT_EQ(macro->InputCount(), 3);
  EXPECT_EQ(std::u16string(macro->inputs[2]->name), u"Вх1_2");
  EXPECT_EQ(g_appDialogs.messages,
            std::vector<std::u16string>{
                u"Названия входов и выходов блоков, которые не отличить от других входов и выходов того же блока, "
                u"заменены: вход \"Вх1\" (кириллица) рядом с входом \"Вх1\" (кириллица) на \"Вх1_2\" в блоке "
                u"\"Макроблок\" (3-й блок схемы)!"});
}

// "Вставить" (the ribbon's and the scheme's menu) follows the clipboard: blocks another program
// copies enable it at once, an emptied clipboard disables it.
TEST_F(EditorFormTest, PasteFollowsTheClipboardAnotherProgramFills) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  CloseClipboard();
  PumpPending();
  EXPECT_FALSE(Button(CMD_PASTE)->enabled);
  auto menuPaste = [this] {
    for (CQelMenuItem2* item = editor->contextMenu->firstChild; item; item = item->next)
      if (item->commandId == CMD_PASTE) return item->enabled;
    return false;
  };
  EXPECT_FALSE(menuPaste());
  const std::string bytes = SchemeBytes(editor->scheme);
  ASSERT_TRUE(PutSchemeBytesOnClipboard(bytes));
  PumpPending();
  EXPECT_TRUE(Button(CMD_PASTE)->enabled);
  EXPECT_TRUE(menuPaste());
}

TEST_F(EditorFormTest, DroppedFiles) {
  const std::u16string text = TempPath(u"dalv_drop.txt");
  const std::u16string scheme = TempPath(u"dalv_drop_A.DALV");
  WriteFileBytes(text, "text");
  WriteFileBytes(scheme, "dalv2023" + SchemeBytes(editor->scheme));
  size_t before = main->Children().size();
  SendMessageW(main->hwnd, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({text})), 0);
  ASSERT_EQ(g_appDialogs.messages.size(), 1u);
  EXPECT_EQ(g_appDialogs.messages[0], u"Формат файлов не поддерживается!");
  EXPECT_EQ(main->Children().size(), before);
  g_appDialogs.messages.clear();
  SendMessageW(main->hwnd, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({text, scheme})), 0);
  PumpPending();
  EXPECT_TRUE(g_appDialogs.messages.empty());
  ASSERT_EQ(main->Children().size(), before + 1);
  auto* opened = dynamic_cast<EditorForm*>(main->ActiveChild());
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->fileName, scheme);
  EXPECT_EQ(opened->scheme->CountBlocks(), 2);
  // A dropped scheme that is refused leaves no window behind.
  const std::u16string damaged = TempPath(u"dalv_drop_damaged.dalv");
  WriteFileBytes(damaged, "dalv2023");
  SendMessageW(main->hwnd, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({damaged})), 0);
  PumpPending();
  ASSERT_EQ(g_appDialogs.messages.size(), 1u);
  EXPECT_EQ(g_appDialogs.messages[0], u"Ошибка чтения файла \"" + damaged + u"\"!");
  EXPECT_EQ(main->Children().size(), before + 1);
  DeleteFileAt(text.c_str());
  DeleteFileAt(scheme.c_str());
  DeleteFileAt(damaged.c_str());
}

TEST_F(EditorFormTest, SaveAsSaveAndSaveFailures) {
  const std::u16string path = TempPath(u"dalv_saved.dalv");
  DeleteFileAt(path.c_str());
  g_appDialogs.saveAnswers = {path};
  SendMessageW(main->hwnd, WM_COMMAND, CMD_SAVE, 0);
  EXPECT_EQ(g_appDialogs.saveDialogs, 1) << "no name yet: the dialog";
  EXPECT_FALSE(g_appDialogs.lastSaveFlags & OFN_FILEMUSTEXIST) << "a new name must be accepted";
  EXPECT_TRUE(g_appDialogs.lastSaveFlags & OFN_OVERWRITEPROMPT);
  EXPECT_EQ(FileBytes(path), "dalv2023" + SchemeBytes(editor->scheme));
  EXPECT_EQ(Title(), u"dalv_saved.dalv");
  EXPECT_EQ(main->applicationMenu->recentPaths[0], path);

  // A target that cannot be replaced (a folder of that name): the write fails, the mark stays.
  const std::u16string folder = TempPath(u"dalv_folder.dalv");
  CreateDirectoryW(AsWide(folder.c_str()), nullptr);
  editor->fileName = folder;
  a->x += 5;
  EditorForm::MarkModified(editor, true);
  SendMessageW(main->hwnd, WM_COMMAND, CMD_SAVE, 0);
  ASSERT_EQ(g_appDialogs.messages.size(), 1u);
  EXPECT_EQ(g_appDialogs.messages[0], u"Ошибка записи в файл \"" + folder + u"\"!");
  EXPECT_TRUE(editor->modified);
  EXPECT_FALSE(FileExists((folder + u".tmp").c_str())) << "no stray file";
  RemoveDirectoryW(AsWide(folder.c_str()));
  // A folder that does not exist: the file cannot be created.
  editor->fileName = TempPath(u"no_such_folder\\x.dalv");
  SendMessageW(main->hwnd, WM_COMMAND, CMD_SAVE, 0);
  ASSERT_EQ(g_appDialogs.messages.size(), 2u);
  EXPECT_EQ(g_appDialogs.messages[1].substr(0, 24), u"Не удалось создать файл ");
  EXPECT_TRUE(editor->modified);
  DeleteFileAt(path.c_str());
}

TEST_F(EditorFormTest, LoadThenSaveGivesTheSameBytes) {
  const std::u16string path = TempPath(u"dalv_round.dalv");
  const std::string original = FileBytes(std::u16string(DALV_EXAMPLE_PATH_U));
  ASSERT_GT(original.size(), 8u);
  WriteFileBytes(path, original);
  ASSERT_TRUE(editor->LoadFromFile(path.c_str()));
  // Another program writes the file: the save asks, "Нет" keeps that program's bytes, "Да" writes.
  WriteFileBytes(path, "overwritten");
  const std::u16string question = u"Файл \"" + path + u"\" изменен другой программой. Перезаписать?";
  g_appDialogs.messageAnswer = IDNO;
  SendMessageW(main->hwnd, WM_COMMAND, CMD_SAVE, 0);
  EXPECT_EQ(FileBytes(path), "overwritten");
  g_appDialogs.messageAnswer = IDYES;
  SendMessageW(main->hwnd, WM_COMMAND, CMD_SAVE, 0);
  EXPECT_EQ(FileBytes(path), original);
  EXPECT_EQ(g_appDialogs.messages, (std::vector<std::u16string>{question, question}));
  g_appDialogs.messages.clear();
  g_appDialogs.messageAnswer = IDOK;
  SendMessageW(main->hwnd, WM_COMMAND, CMD_SAVE, 0);
  EXPECT_EQ(FileBytes(path), original);
  EXPECT_TRUE(g_appDialogs.messages.empty()) << "the file as this window wrote it";
  DeleteFileAt(path.c_str());
}

TEST_F(EditorFormTest, EveryChangeMarksAndCloseAsksToSave) {
  const std::u16string path = TempPath(u"dalv_close.dalv");
  WriteFileBytes(path, "dalv2023" + SchemeBytes(editor->scheme));
  ASSERT_TRUE(editor->LoadFromFile(path.c_str()));
  EXPECT_FALSE(editor->modified);
  a = editor->scheme->firstBlock;
  // Cut, Paste, Delete and arrow moves each set the mark.
  struct Case {
    const char* name;
    int command;
    int key;
  };
  const Case cases[] = {{"arrow", 0, VK_RIGHT}, {"cut", CMD_CUT, 0}, {"paste", CMD_PASTE, 0}, {"delete", CMD_DELETE, 0}};
  for (const Case& c : cases) {
    EditorForm::MarkModified(editor, false);
    editor->scheme->firstBlock->flags |= blk::BLOCK_SELECTED;
    if (c.command) SendMessageW(main->hwnd, WM_COMMAND, c.command, 0);
    else SendMessageW(editor->hwnd, WM_KEYDOWN, c.key, 0);
    EXPECT_TRUE(editor->modified) << c.name;
  }
  // Close: the question, Yes saves, and the window goes.
  const std::string saved = "dalv2023" + SchemeBytes(editor->scheme);
  g_appDialogs.messages.clear();
  g_appDialogs.messageAnswer = IDYES;
  HWND window = editor->hwnd;
  SendMessageW(window, WM_CLOSE, 0, 0);
  PumpPending();
  ASSERT_EQ(g_appDialogs.messages.size(), 1u);
  EXPECT_EQ(g_appDialogs.messages[0], u"Файл \"dalv_close.dalv\" не сохранен! Сохранить?");
  EXPECT_EQ(FileBytes(path), saved);
  EXPECT_FALSE(IsWindow(window));
  DeleteFileAt(path.c_str());
}

TEST_F(EditorFormTest, CancelKeepsTheWindowAndUndoRedoThroughCommands) {
  a->flags |= blk::BLOCK_SELECTED;
  SendMessageW(editor->hwnd, WM_KEYDOWN, VK_DOWN, 0);
  SendMessageW(editor->hwnd, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(a->y, 102);
  EXPECT_TRUE(Button(CMD_UNDO)->enabled);
  SendMessageW(main->hwnd, WM_COMMAND, CMD_UNDO, 0);
  a = editor->scheme->firstBlock;
  EXPECT_EQ(a->y, 100) << "one snapshot for the run of arrows";
  EXPECT_TRUE(Button(CMD_REDO)->enabled);
  SendMessageW(main->hwnd, WM_COMMAND, CMD_REDO, 0);
  EXPECT_EQ(editor->scheme->firstBlock->y, 102);

  g_appDialogs.messageAnswer = IDCANCEL;
  SendMessageW(editor->hwnd, WM_CLOSE, 0, 0);
  PumpPending();
  EXPECT_TRUE(IsWindow(editor->hwnd));
  EXPECT_EQ(g_appDialogs.messages.size(), 1u);
}

TEST_F(EditorFormTest, BlockDialogChangeCallbackRecordsASnapshot) {
  blk::Block* block = CreateBlock(editor->scheme, "DialogBlock");
  ASSERT_NE(block, nullptr);
  const int32_t width = block->width;
  block->flags |= blk::BLOCK_SELECTED;
  EXPECT_TRUE(editor->CanEditProperties());
  SendMessageW(main->hwnd, WM_COMMAND, CMD_PROPERTIES, 0);
  EXPECT_EQ(block->width, width + 20);
  EXPECT_TRUE(editor->modified);
  EXPECT_TRUE(editor->CanUndo());
  SendMessageW(editor->hwnd, WM_COMMAND, CMD_UNDO, 0);
  EXPECT_EQ(editor->scheme->lastBlock->width, width);
  // Block help names the class.
  editor->scheme->lastBlock->flags |= blk::BLOCK_SELECTED;
  g_appDialogs.helpTopics.clear();
  SendMessageW(editor->hwnd, WM_COMMAND, kCmdBlockHelp, 0);
  ASSERT_EQ(g_appDialogs.helpTopics.size(), 1u);
  EXPECT_EQ(g_appDialogs.helpTopics[0], u"Z:\\dalv2023.chm::/DialogBlock.html");
}

TEST_F(EditorFormTest, PointDeletionLeavesNoStaleHighlight) {
  blk::Block* point = CreateBlock(editor->scheme, "Point");
  ASSERT_NE(point, nullptr);
  point->x = 320;
  point->y = 300;
  point->inputs[0]->connected = a->outputs[0];
  SchemePoint out = a->outputs[0]->GetConnector();
  SchemePoint run = {out.x + point->inputs[0]->routeX1, (out.y + point->inputs[0]->GetConnector().y) / 2};
  Post(WM_MOUSEMOVE, run);
  ASSERT_EQ(editor->HighlightedLink(), point->inputs[0]);
  g_appDialogs.messageAnswer = IDYES;
  SendMessageW(main->hwnd, WM_COMMAND, CMD_DELETE_ALL_POINTS, 0);
  ASSERT_EQ(g_appDialogs.messages.size(), 1u);
  EXPECT_EQ(g_appDialogs.messages[0], u"Вы уверены, что хотите удалить все контрольные точки?");
  EXPECT_EQ(editor->scheme->CountBlocks(), 2);
  EXPECT_EQ(editor->HighlightedLink(), nullptr);
  EXPECT_TRUE(editor->modified);
  Post(WM_MOUSEMOVE, run);  // nothing freed is touched
  Post(WM_MOUSEMOVE, {run.x + 1, run.y});
}

// "Удалить все точки" and "Удалить точки во вложенных схемах" answered Yes where there is no point
// to delete: the scheme stays unmarked. (It was marked changed, with nothing deleted.)
TEST_F(EditorFormTest, DeletingPointsWhereThereAreNoneMarksNothing) {
  editor->modified = false;
  editor->UpdateTitle();
  g_appDialogs.messageAnswer = IDYES;
  for (const int command : {CMD_DELETE_ALL_POINTS, CMD_DELETE_NESTED_POINTS}) {
    g_appDialogs.messages.clear();
    SendMessageW(main->hwnd, WM_COMMAND, command, 0);
    EXPECT_EQ(g_appDialogs.messages.size(), 1u) << command << ": asked";
    EXPECT_EQ(editor->scheme->CountBlocks(), 2) << command;
    EXPECT_FALSE(editor->modified) << command;
  }
}

// The editor's own doors, each once as a user who changes nothing and once with a real change:
// nothing changed leaves the mark and the undo list as they were (a state to redo stays); a real
// change marks the scheme and Undo gives it back. (A paste of a clipboard without blocks, blocks
// dragged or moved by the arrows back where they were, and a link detached and dropped on the
// output it read marked the scheme and took an undo step.)
TEST_F(EditorFormTest, DoorsThatChangeNothingRecordNothing) {
  // B's first input reads A, routed as a link dropped on it is.
  b->inputs[0]->connected = a->outputs[0];
  b->inputs[0]->routeX1 = 25;
  b->inputs[0]->routeX2 = -40;
  b->inputs[0]->routeY = 100;
  auto* point = static_cast<blk::Point*>(CreateBlock(editor->scheme, "Point"));
  ASSERT_NE(point, nullptr);
  point->SetName(u"y");
  point->x = 320;
  point->y = 300;
  point->inputs[0]->connected = a->outputs[0];
  int id = 0;
  for (blk::Block* block = editor->scheme->firstBlock; block; block = block->next) block->id = ++id;
  const auto select = [&](blk::Block* block) {
    for (blk::Block* x = editor->scheme->firstBlock; x; x = x->next) x->flags &= ~blk::BLOCK_SELECTED;
    if (block) block->flags |= blk::BLOCK_SELECTED;
  };
  const auto arrows = [&](std::initializer_list<WPARAM> keys) {
    select(editor->scheme->firstBlock);
    for (WPARAM key : keys) SendMessageW(editor->hwnd, WM_KEYDOWN, key, 0);
    for (int i = 0; i < 5; ++i) {  // the mark is looked at once the keys are handled
      Sleep(20);
      PumpPending();
    }
  };
  const auto drag = [&](SchemePoint to) {
    blk::Block* first = editor->scheme->firstBlock;
    select(first);
    const SchemePoint from = Inside(first);
    Post(WM_LBUTTONDOWN, from, MK_LBUTTON);
    Post(WM_MOUSEMOVE, {from.x + 40, from.y + 30}, MK_LBUTTON);
    Post(WM_MOUSEMOVE, to, MK_LBUTTON);
    Post(WM_LBUTTONUP, to);
  };
  const auto command = [&](int id) { SendMessageW(main->hwnd, WM_COMMAND, id, 0); };
  struct Case {
    const char* name;
    std::function<void()> unchanging, changing;
  };
  const Case cases[] = {
      {"paste",
       [&] {  // the clipboard holds a variable and no block
         Scheme variableOnly;
         variableOnly.variables->Append(u"q", 2.0);
         CMemoryStream stream;
         ASSERT_TRUE(variableOnly.Save(&stream, true));
         ASSERT_TRUE(PutSchemeBytesOnClipboard(StreamBytes(stream)));
         select(editor->scheme->firstBlock);
         command(CMD_PASTE);
         EXPECT_TRUE(editor->scheme->firstBlock->flags & blk::BLOCK_SELECTED) << "the selection stays";
       },
       [&] {
         select(editor->scheme->firstBlock);
         command(CMD_COPY);
         command(CMD_PASTE);
       }},
      {"drag", [&] { drag(Inside(editor->scheme->firstBlock)); },
       [&] { drag({Inside(editor->scheme->firstBlock).x + 50, Inside(editor->scheme->firstBlock).y}); }},
      {"arrows", [&] { arrows({VK_RIGHT, VK_DOWN, VK_LEFT, VK_UP}); }, [&] { arrows({VK_RIGHT, VK_DOWN}); }},
      {"link dropped back",
       [&] {
         blk::Block* summator = editor->scheme->firstBlock->next;
         Drag(summator->inputs[0]->GetConnector(), editor->scheme->firstBlock->outputs[0]->GetConnector());
       },
       [&] {
         blk::Block* summator = editor->scheme->firstBlock->next;
         Drag(summator->inputs[0]->GetConnector(), {700, 500});
       }},
      {"delete",
       [&] {
         select(nullptr);
         command(CMD_DELETE);
       },
       [&] {
         select(editor->scheme->firstBlock);
         command(CMD_DELETE);
       }},
      {"view points",
       [&] {
         g_appDialogs.messageAnswer = IDYES;
         command(CMD_DELETE_NESTED_POINTS);  // none in an inner scheme
       },
       [&] {
         g_appDialogs.messageAnswer = IDYES;
         command(CMD_DELETE_ALL_POINTS);
       }},
  };
  const std::string start = SchemeBytes(editor->scheme);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A state to redo, and no mark.
    EditorForm::PushUndo(editor, true);
    EditorForm::PushUndo(editor, true);
    SendMessageW(main->hwnd, WM_COMMAND, CMD_UNDO, 0);
    EditorForm::MarkModified(editor, false);
    ASSERT_EQ(SchemeBytes(editor->scheme), start);
    const UndoHistory& history = editor->undoHistory;
    const int count = history.count, position = history.position;
    ASSERT_TRUE(editor->CanRedo());

    c.unchanging();
    EXPECT_EQ(SchemeBytes(editor->scheme), start);
    EXPECT_FALSE(editor->modified);
    EXPECT_EQ(Title(), u"<Без имени>");
    EXPECT_EQ(history.count, count);
    EXPECT_EQ(history.position, position);
    EXPECT_TRUE(editor->CanRedo()) << "the state to redo stays";

    c.changing();
    EXPECT_NE(SchemeBytes(editor->scheme), start);
    EXPECT_TRUE(editor->modified);
    EXPECT_TRUE(Button(CMD_UNDO)->enabled);
    EXPECT_FALSE(editor->CanRedo());
    command(CMD_UNDO);
    EXPECT_EQ(SchemeBytes(editor->scheme), start) << "Undo gives the scheme back";
    editor->undoHistory.Clear();
  }
}

TEST_F(EditorFormTest, ACancelledViewPointGoesAndTheEditorGoesOn) {
  // A step: the point dialog's name as proposed, confirmed by Enter or left by Escape.
  auto answer = [](UINT key) {
    return [key] {
      auto* dialog = OpenForm<blk::PointPropDialog>();
      if (!dialog) return false;
      PostMessageW(dialog->nameEdit->hwnd, WM_KEYDOWN, key, 0);
      return true;
    };
  };
  struct Case {
    UINT key;
    int blocks;
  } cases[] = {{VK_ESCAPE, 2}, {VK_RETURN, 3}};
  for (const Case& c : cases) {
    DriveModal({answer(c.key)});
    Toggle(PaletteButton("Point"));
    Post(WM_LBUTTONDOWN, {600, 400}, MK_LBUTTON);
    Post(WM_LBUTTONUP, {600, 400});
    ASSERT_TRUE(ModalStepsDone()) << c.key;
    EXPECT_EQ(editor->scheme->CountBlocks(), c.blocks) << c.key;
    UpdateWindow(editor->hwnd);
    // The editor goes on: a click selects a block, the mouse moves it no further.
    Post(WM_LBUTTONDOWN, Inside(a), MK_LBUTTON);
    Post(WM_LBUTTONUP, Inside(a));
    EXPECT_TRUE(a->flags & blk::BLOCK_SELECTED) << c.key;
    Post(WM_MOUSEMOVE, {Inside(a).x + 50, Inside(a).y});
    EXPECT_EQ(a->x, 100) << c.key;
  }
  auto* point = static_cast<blk::Point*>(editor->scheme->lastBlock);
  ASSERT_STREQ(point->GetClassName(), "Point");
  EXPECT_EQ(std::u16string(point->name), u"A") << "the cancelled point left its letter free";
}

// The screen point in the middle of a window.
POINT WindowMiddleOnScreen(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// A step inside a dialog's loop: the real mouse clicks the dialog's button of that text once the
// dialog of class T shows (the button comes up before the loop runs again).
template <typename T>
std::function<bool()> ClickDialogButtonWhenShown(const wchar_t* text) {
  return [text] {
    T* dialog = OpenForm<T>();
    HWND button = nullptr;
    for (HWND child = dialog ? GetWindow(dialog->hwnd, GW_CHILD) : nullptr; child && !button;
         child = GetWindow(child, GW_HWNDNEXT))
      if (WindowText(child) == AsU16(text)) button = child;
    if (!button || !IsWindowEnabled(dialog->hwnd)) return false;
    user_mouse::MoveScreen(WindowMiddleOnScreen(button));
    user_mouse::SendButton(MOUSEEVENTF_LEFTDOWN);
    user_mouse::SendButton(MOUSEEVENTF_LEFTUP);
    return true;
  };
}

// Placing a block whose dialog opens at the click, all by real input: the palette button's ribbon
// tab and the button, a quick click in the editor (the button is up again while the dialog shows),
// the dialog closed as a user does; twice. The first clicks after the dialog (the tab, the palette
// button, the editor) act like any other: the click that opened the dialog leaves no capture
// behind that would take the next click wherever it goes.
TEST_F(EditorFormTest, FirstClicksAfterAPlacingDialogAct) {
  static int typedNames = 0;
  // The point's name: the proposed free letter with a digit typed after it, then Enter.
  auto typeNameAndEnter = [] {
    auto* dialog = OpenForm<blk::PointPropDialog>();
    if (!dialog || GetFocus() != dialog->nameEdit->hwnd) return false;
    SendMessageW(dialog->nameEdit->hwnd, EM_SETSEL, 0x7FFF, 0x7FFF);
    SendTypedChar(static_cast<wchar_t>(L'1' + typedNames++ % 9));
    user_keys::SendKey(VK_RETURN, false);
    user_keys::SendKey(VK_RETURN, true);
    return true;
  };
  struct Case {
    const char* name;
    const char* className;
    std::function<bool()> close;
  };
  const Case cases[] = {
      {"point name, Enter", "Point", typeNameAndEnter},
      {"point name, OK", "Point", ClickDialogButtonWhenShown<blk::PointPropDialog>(L"OK")},
      {"plug-in dialog, Закрыть", "DLLBlock", ClickDialogButtonWhenShown<blk::DLLBlockDialog>(L"Закрыть")},
  };
  BringWindowToTop(main->hwnd);
  SetForegroundWindow(main->hwnd);
  PumpPending();
  RECT client;
  GetClientRect(editor->hwnd, &client);
  auto clickTab = [&](CQelRibbonCategory* tab) {
    const RECT r = tab->TabRect();
    UserClick(main->hwnd, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  };
  for (const Case& c : cases) {
    CQelRibbonButton* button = PaletteButton(c.className);
    ASSERT_NE(button, nullptr) << c.name;
    CQelRibbonCategory* tab = button->panel->category;
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round));
      if (main->currentCategory != tab) {
        clickTab(tab);
        EXPECT_EQ(main->currentCategory, tab) << "the tab click switched the tab";
      }
      const RECT& r = button->rect;
      UserClick(main->hwnd, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
      EXPECT_EQ(main->pressedPaletteButton, button) << "the palette click pressed the button";
      const int before = editor->scheme->CountBlocks();
      DriveModal({c.close});
      user_mouse::MoveTo(editor->hwnd, {client.right * 2 / 3, client.bottom / 3 + 60 * round});
      user_mouse::SendButton(MOUSEEVENTF_LEFTDOWN);
      user_mouse::SendButton(MOUSEEVENTF_LEFTUP);
      for (int wait = 0; wait < 50 && !ModalStepsDone(); ++wait) user_mouse::RunLoopFor(20);
      user_mouse::RunLoopFor(100);
      EXPECT_TRUE(ModalStepsDone()) << "the dialog showed and was closed";
      EXPECT_EQ(editor->scheme->CountBlocks(), before + 1) << "the editor click placed the block";
      EXPECT_STREQ(editor->scheme->lastBlock->GetClassName(), c.className);
    }
    CQelRibbonCategory* other = tab == main->firstCategory ? tab->next : main->firstCategory;
    clickTab(other);
    EXPECT_EQ(main->currentCategory, other) << c.name << ": a tab click right after the dialog switched the tab";
  }
  modal_steps::queue.clear();
  CategoryAtStart()->Select(true);
  SetCursorPos(0, 0);
}

// An editor destroyed without its close (the MDI client takes its window, as when the program's
// windows go) takes its scheme along: a result window of that scheme is cut from it and closes.
TEST_F(EditorFormTest, DestroyedEditorCutsTheResultWindowsOfItsScheme) {
  FrequencyScheme s(main);
  s.Chain({s.Add("Aperiodic", {u"1", u"1"})});
  RunWithSteps(main, CMD_FREQUENCY_RESPONSE, {AnswerContour(u"a", u"b")});
  CustomMDIChild* window = main->FindChildForm(typeid(LFRForm), s.scheme);
  ASSERT_NE(window, nullptr);
  const HWND windowHandle = window->hwnd;
  SendMessageW(main->mdiClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(s.editor->hwnd), 0);
  ASSERT_TRUE(IsWindow(windowHandle));
  EXPECT_EQ(window->scheme, nullptr) << "the window keeps the freed scheme";
  window->scheme = nullptr;  // failing, the test goes on without reading freed memory
  PumpPending();
  EXPECT_FALSE(IsWindow(windowHandle));
}

TEST_F(EditorFormTest, Screenshots) {
  blk::Block* c = CreateBlock(editor->scheme, "Integral");
  c->x = 320;
  c->y = 260;
  b->inputs[0]->connected = a->outputs[0];
  c->inputs[0]->connected = b->outputs[0];
  a->flags |= blk::BLOCK_SELECTED;
  SendMessageW(editor->hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  PumpPending();
  SchemePoint out = b->outputs[0]->GetConnector();
  // The return run of the backward-looking link, hovered.
  Post(WM_MOUSEMOVE, {out.x + c->inputs[0]->routeX1, (out.y + c->inputs[0]->GetConnector().y) / 2});
  EXPECT_NE(editor->HighlightedLink(), nullptr);
  // A rubber band being drawn.
  Post(WM_LBUTTONDOWN, {60, 240}, MK_LBUTTON | MK_SHIFT);
  Post(WM_MOUSEMOVE, {250, 380}, MK_LBUTTON);
  EXPECT_EQ(editor->Mode(), 4);
  UpdateWindow(editor->hwnd);
  EXPECT_TRUE(SaveScreenshot(main->hwnd, u"editor_band.png"));
  Post(WM_LBUTTONUP, {250, 380});
  // A link being drawn from A's output.
  Post(WM_LBUTTONDOWN, {a->outputs[0]->GetConnector().x - 2, a->outputs[0]->GetConnector().y}, MK_LBUTTON);
  Post(WM_MOUSEMOVE, {520, 200}, MK_LBUTTON);
  EXPECT_EQ(editor->Mode(), 5);
  UpdateWindow(editor->hwnd);
  EXPECT_TRUE(SaveScreenshot(main->hwnd, u"editor_link_preview.png"));
  Post(WM_LBUTTONUP, {520, 200});
}

}  // namespace
