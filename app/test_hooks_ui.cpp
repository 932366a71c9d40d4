// Test hooks of the program: the state dump and the scripted file dialogs.
#include "app/test_hooks.h"

#include <shlobj.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "analysis/circuit_dump.h"
#include "analysis/ht_form.h"
#include "analysis/phase_portrait_form.h"
#include "analysis/opt_dialog.h"
#include "app/commands.h"
#include "app/editor_form.h"
#include "app/main_form.h"
#include "app/report_list.h"
#include "app/table_transfer.h"
#include "app/var_ref_form.h"
#include "codegen/code_viewer.h"
#include "model/config.h"
#include "model/format.h"
#include "model/scheme.h"
#include "model/scheme_busy.h"
#include "model/text.h"
#include "platform/file.h"
#include "platform/system.h"
#include "platform/wide.h"
#include "ui/list_controls.h"
#include "ui/menu_bar.h"
#include "ui/menu_item.h"
#include "ui/ribbon_menu.h"
#include "ui/user_dialogs.h"

namespace {

constexpr size_t kTestDirLength = 1024;
// An answer that shows the system's own file dialog (no path holds '*').
constexpr char16_t kSystemDialogAnswer[] = u"*";
constexpr INT_PTR kShellSuccess = 42;
// ShellExecuteW's answer for a program it does not find.
constexpr INT_PTR kShellFileNotFound = SE_ERR_FNF;
// How long a scripted file dialog waits for the keys that opened it to be let go.
constexpr DWORD kKeyReleaseWaitMs = 5000;
constexpr DWORD kKeyReleasePollMs = 20;
std::u16string g_testDir;
UINT g_dumpMessage = 0;
UINT g_dropMessage = 0;

std::u16string TestFile(const char16_t* name) { return g_testDir + u"\\" + name; }

// The lines of a test file (UTF-8, LF or CR LF).
std::vector<std::u16string> ReadLines(const char16_t* name) {
  std::vector<std::u16string> lines;
  FILE* file = OpenFile(TestFile(name).c_str(), "rb");
  if (!file) return lines;
  std::string bytes;
  char chunk[512];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof(chunk), file)) > 0) bytes.append(chunk, n);
  std::fclose(file);
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    char16_t* wide = Utf8ToWide(line.c_str());
    if (wide) lines.emplace_back(wide);
    std::free(wide);
    start = end + 1;
  }
  return lines;
}

bool ModifierHeld() { return GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_MENU) < 0; }

// The system's file dialog runs a loop of its own, in which the user lets go of the keys that
// opened it (the Ctrl of Ctrl+S) before a file is chosen. The stand-in takes the program's
// messages until those keys are up as well: the program must go on in the key state a user leaves
// it in, not in the one it had when the dialog opened.
void TakeMessagesUntilKeysAreUp() {
  for (const DWORD until = GetTickCount() + kKeyReleaseWaitMs; ModifierHeld() && GetTickCount() < until;) {
    MSG message;
    if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, kKeyReleasePollMs, QS_ALLINPUT);
      continue;
    }
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));  // the loop below owns it
      return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// The system's boxes, with file dialogs answered from answers.txt and help logged.
class ScriptedDialogs : public UserDialogs {
 public:
  bool GetOpenFile(OPENFILENAMEW* request) override {
    return Answer(request, [&] { return UserDialogs::GetOpenFile(request); });
  }
  bool GetSaveFile(OPENFILENAMEW* request) override {
    return Answer(request, [&] { return UserDialogs::GetSaveFile(request); });
  }
  HWND OpenHelp(HWND, const char16_t* topic, UINT, DWORD_PTR) override {
    AppendLine(u"help.txt", topic ? topic : u"");
    return nullptr;
  }
  // Logged to shell.txt and answered as a success: no program starts under test. A program that
  // missing-programs.txt names is not found, as on a machine without it.
  INT_PTR ShellOpen(HWND, const char16_t* file, const char16_t* parameters, int) override {
    const std::u16string program = file ? file : u"";
    AppendLine(u"shell.txt", (program + u" " + (parameters ? parameters : u"")).c_str());
    const std::vector<std::u16string> missing = ReadLines(u"missing-programs.txt");
    return std::find(missing.begin(), missing.end(), program) != missing.end() ? kShellFileNotFound : kShellSuccess;
  }

 private:
  // The next line's path in the request, or the system's dialog `shown` for a line "*".
  template <typename SystemDialog>
  bool Answer(OPENFILENAMEW* request, SystemDialog shown) {
    std::vector<std::u16string> lines = ReadLines(u"answers.txt");
    if (used_ >= lines.size()) return false;
    std::u16string path = lines[used_++];
    if (path == kSystemDialogAnswer) return shown();
    TakeMessagesUntilKeysAreUp();
    if (path.size() + 1 > request->nMaxFile) return false;
    for (size_t i = 0; i <= path.size(); ++i) request->lpstrFile[i] = i < path.size() ? path[i] : 0;
    return true;
  }
  static void AppendLine(const char16_t* name, const char16_t* text) {
    FILE* file = OpenFile(TestFile(name).c_str(), "ab");
    if (!file) return;
    char* utf8 = WideToUtf8(text);
    if (utf8) std::fputs(utf8, file);
    std::fputs("\n", file);
    std::free(utf8);
    std::fclose(file);
  }
  size_t used_ = 0;
};

ScriptedDialogs g_scriptedDialogs;

class DumpWriter {
 public:
  void Line(const char* key, const std::u16string& value) {
    char* utf8 = WideToUtf8(value.c_str());
    text_ += key;
    text_ += '\t';
    if (utf8) text_ += utf8;
    text_ += '\n';
    std::free(utf8);
  }
  // Written whole under another name, then put in place: a test that sees the file reads all of it.
  bool Save(const std::u16string& path) {
    const std::u16string part = path + u".part";
    FILE* file = OpenFile(part.c_str(), "wb");
    if (!file) return false;
    bool ok = std::fwrite(text_.data(), 1, text_.size(), file) == text_.size();
    return std::fclose(file) == 0 && ok && ReplaceFileWith(path.c_str(), part.c_str());
  }

 private:
  std::string text_;
};

std::u16string WindowTitle(HWND window) {
  wchar_t title[512] = {};
  GetWindowTextW(window, title, 512);
  return reinterpret_cast<const char16_t*>(title);
}

// "variables\t0|1" (the panel shown), "variable\tname\tshown value" per item, and
// "reference\tblock\twindow" per row of the open reference window.
void DumpVariables(MainForm* form, DumpWriter& out) {
  CQelListView* list = form->variablesList;
  if (!list) return;
  out.Line("variables", IsWindowVisible(list->hwnd) ? u"1" : u"0");
  const int items = static_cast<int>(list->Send(LVM_GETITEMCOUNT));
  for (int i = 0; i < items; ++i) out.Line("variable", GetItemSubText(list, i, 0) + u"\t" + GetItemSubText(list, i, 1));
  if (!form->varRefForm || !form->varRefForm->list) return;
  CQelListView* refs = form->varRefForm->list;
  const int rows = static_cast<int>(refs->Send(LVM_GETITEMCOUNT));
  for (int i = 0; i < rows; ++i) out.Line("reference", GetItemSubText(refs, i, 0) + u"\t" + GetItemSubText(refs, i, 1));
}

// "folder\tcurrent folder" and "config\tkey\tvalue" per entry of the settings read at start-up.
void DumpSettings(DumpWriter& out) {
  out.Line("folder", GetCurrentFolder());
  for (const ConfigEntry* e = GetConfig().first; e; e = e->next) {
    char16_t* key = Cp1251ToWide(e->key);
    char16_t* value = Cp1251ToWide(e->value ? e->value : "");
    out.Line("config", std::u16string(key ? key : u"") + u"\t" + (value ? value : u""));
    std::free(key);
    std::free(value);
  }
}

// The tests' input mark: a key no keyboard has (F24), sent by a test after the keys and clicks it
// waits on, with its mark in the input's extra information. Input reaches a thread in the order it
// was sent and after what was posted before it, so once a loop of the program takes the mark, the
// program has taken everything sent before it. The mark is answered as a global atom (any program
// of the test may hold the focus) and never reaches a window. While no window has the focus (the
// main window minimised) keys come as system keys to the active window.
constexpr WPARAM kInputMarkKey = VK_F24;

LRESULT CALLBACK TakeInputMark(int code, WPARAM removal, LPARAM data) {
  auto* message = reinterpret_cast<MSG*>(data);
  const bool keyUp = message->message == WM_KEYUP || message->message == WM_SYSKEYUP;
  const bool keyDown = message->message == WM_KEYDOWN || message->message == WM_SYSKEYDOWN;
  if (code == HC_ACTION && removal == PM_REMOVE && message->wParam == kInputMarkKey && (keyDown || keyUp)) {
    if (keyUp) {
      const std::u16string name =
          FormatString(u"DalvTestInputMark%llu", static_cast<unsigned long long>(GetMessageExtraInfo()));
      GlobalAddAtomW(AsWide(name.c_str()));
    }
    message->message = WM_NULL;
  }
  return CallNextHookEx(nullptr, code, removal, data);
}

}  // namespace

void InstallTestHooks() {
  wchar_t dir[kTestDirLength] = {};
  DWORD length = GetEnvironmentVariableW(L"DALV_TEST_DIR", dir, kTestDirLength);
  if (length == 0 || length >= kTestDirLength) return;
  g_testDir = reinterpret_cast<const char16_t*>(dir);
  g_dumpMessage = RegisterWindowMessageW(L"DalvTestDump");
  g_dropMessage = RegisterWindowMessageW(L"DalvTestDrop");
  SetUserDialogs(&g_scriptedDialogs);
  SetWindowsHookExW(WH_GETMESSAGE, TakeInputMark, nullptr, GetCurrentThreadId());
}

UINT GetTestDumpMessage() { return g_dumpMessage; }

UINT GetTestDropMessage() { return g_dropMessage; }

void DropTestFiles(MainForm* form, int n) {
  if (g_testDir.empty() || !form || !form->hwnd) return;
  const std::vector<std::u16string> paths = ReadLines(FormatString(u"drop-%d.txt", n).c_str());
  // The block the system hands over: DROPFILES, then the names, each ended, and one more end.
  size_t characters = 1;
  for (const std::u16string& path : paths) characters += path.size() + 1;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + characters * sizeof(char16_t));
  if (!block) return;
  auto* header = static_cast<DROPFILES*>(GlobalLock(block));
  header->pFiles = sizeof(DROPFILES);
  GetCursorPos(&header->pt);
  ScreenToClient(form->hwnd, &header->pt);
  header->fWide = TRUE;
  auto* names = reinterpret_cast<char16_t*>(reinterpret_cast<char*>(header) + sizeof(DROPFILES));
  for (const std::u16string& path : paths) {
    path.copy(names, path.size());
    names += path.size() + 1;
  }
  GlobalUnlock(block);
  if (!PostMessageW(form->hwnd, WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0)) GlobalFree(block);
}

void WriteTestDump(MainForm* form, int n) {
  if (g_testDir.empty()) return;
  // What the dump describes is on the screen too: the paints still owed are made first.
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM) -> BOOL {
        RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        return TRUE;
      },
      0);
  DumpWriter out;
  CustomMDIChild* active = form->ActiveChild();
  std::vector<CustomMDIChild*> children = form->Children();
  for (size_t i = 0; i < children.size(); ++i) {
    CustomMDIChild* child = children[i];
    auto* editor = dynamic_cast<EditorForm*>(child);
    std::u16string kind = editor ? u"EditorForm" : u"CustomMDIChild";
    out.Line("child", FormatString(u"%d\t%s\t%s\t%d\t%d\t%lld", static_cast<int>(i), kind.c_str(),
                                   WindowTitle(child->hwnd).c_str(), editor && editor->pristine ? 1 : 0,
                                   editor && editor->modified ? 1 : 0,
                                   static_cast<long long>(child->scheme ? child->scheme->CountBlocks() : -1)));
    if (child == active) out.Line("active", FormatString(u"%d", static_cast<int>(i)));
    // index, the scheme point at the client area's origin (clicks aimed at the scheme's parts)
    if (editor)
      out.Line("scroll", FormatString(u"%d\t%d\t%d", static_cast<int>(i), static_cast<int>(editor->scrollOffset.x),
                                      static_cast<int>(editor->scrollOffset.y)));
    // index, the undo history's snapshots, the step shown (0 the newest) and whether the scheme is
    // newer than every snapshot
    if (editor)
      out.Line("undo", FormatString(u"%d\t%d\t%d\t%d", static_cast<int>(i), static_cast<int>(editor->undoHistory.count),
                                    static_cast<int>(editor->undoHistory.position), editor->undoHistory.atTop ? 1 : 0));
    if (child->scheme && IsSchemeBusy(child->scheme)) out.Line("busy", FormatString(u"%d", static_cast<int>(i)));
    if (std::u16string code = CodeWindowDumpLine(child); !code.empty())
      out.Line("code", FormatString(u"%d\t", static_cast<int>(i)) + code);
    if (auto* transient = dynamic_cast<HtForm*>(child)) {
      // index, idle, curves, window handle (for commands of the window itself)
      out.Line("transient", FormatString(u"%d\t%d\t%d\t%lld", static_cast<int>(i), transient->IsIdle() ? 1 : 0,
                                         static_cast<int>(transient->plots.count),
                                         static_cast<long long>(reinterpret_cast<intptr_t>(transient->hwnd))));
    }
  }
  int count = 0;
  const CommandRule* rules = GetCommandRules(&count);
  for (int i = 0; i < count; ++i) {
    for (CQelRibbonButton* b : form->ribbonButtons) {
      if (b->commandId != rules[i].id) continue;
      if (b->enabled) out.Line("enabled", FormatString(u"%d", rules[i].id));
      if (b->checked) out.Line("checked", FormatString(u"%d", rules[i].id));
      break;
    }
  }
  for (const std::u16string& path : form->applicationMenu->recentPaths) out.Line("recent", path);
  if (IsIconic(form->hwnd)) out.Line("minimised", form->MinimisedTitle());  // what its box shows
  if (form->currentCategory && form->currentCategory->caption)
    out.Line("category", form->currentCategory->caption);
  // What the ribbon paints hot, for tests that compare its pictures: the group the mouse was last
  // seen over.
  if (form->hoveredPanel && form->hoveredPanel->caption) out.Line("hotgroup", form->hoveredPanel->caption);
  if (form->pressedPaletteButton && form->pressedPaletteButton->text)
    out.Line("pressed", form->pressedPaletteButton->text);
  for (CQelRibbonCategory* c = form->firstCategory; c; c = c->next) {
    RECT r = c->TabRect();
    out.Line("tab", FormatString(u"%s\t%d\t%d\t%d\t%d", c->caption ? c->caption : u"", static_cast<int>(r.left),
                                 static_cast<int>(r.top), static_cast<int>(r.right), static_cast<int>(r.bottom)));
  }
  // The buttons a click reaches now (the quick-access bar's and the current category's), for
  // tests that click them as a user does.
  for (CQelRibbonButton* b : form->ribbonButtons) {
    CQelRibbonCategory* category = b->panel ? b->panel->category : nullptr;
    if (b->panel != form->quickAccessPanel && category != form->currentCategory) continue;
    out.Line("button", FormatString(u"%d\t%d\t%d\t%d\t%d", b->commandId, static_cast<int>(b->rect.left),
                                    static_cast<int>(b->rect.top), static_cast<int>(b->rect.right),
                                    static_cast<int>(b->rect.bottom)));
  }
  // The entries of the popups on the screen (the application menu's recent files among them), for
  // tests that click one as a user does: command and screen rectangle.
  for (const CQelMenuBar2* popup : ShownPopupMenus()) {
    for (int i = 0; i < popup->entryCount; ++i) {
      const MenuEntry& e = popup->entries[i];
      if (!e.item) continue;
      RECT r = e.rect;
      MapWindowPoints(popup->hwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
      out.Line("menuentry", FormatString(u"%d\t%d\t%d\t%d\t%d", e.item->commandId, static_cast<int>(r.left),
                                         static_cast<int>(r.top), static_cast<int>(r.right),
                                         static_cast<int>(r.bottom)));
    }
  }
  DumpVariables(form, out);
  DumpPhasePortraits([&out](const char* key, const std::u16string& value) { out.Line(key, value); });
  DumpTableTransfers([&out](const char* key, const std::u16string& value) { out.Line(key, value); });
  WriteOptDialogDump([&](const char* key, const std::u16string& value) { out.Line(key, value); });
  for (const auto& line : FrequencyDumpLines(form)) out.Line(line.first.c_str(), line.second);
  DumpSettings(out);
  out.Save(TestFile(FormatString(u"dump-%d.txt", n).c_str()));
}
