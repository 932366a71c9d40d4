// Closing and opening documents in the real program, driven by a user's clicks and keys: closing
// asks about every unsaved document whatever windows close meanwhile and ends as a close; a scheme
// read without records of unknown block classes is never saved over its file unasked; a refused
// file leaves no window behind; a click on a link changes nothing to ask about; "Сохранить как…"
// asks whether to replace a file under its own caption.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/commands.h"
#include "model/block.h"
#include "model/ports.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "program_runner.h"
#include "support/stream_builder.h"

namespace {

const std::wstring kUnsavedUntitled = L"Файл \"<Без имени>\" не сохранен! Сохранить?";

size_t DocumentCount(Program& program, HWND main) { return Lines(program.Dump(main), "child").size(); }

// The document windows' dump lines without their places, in the order of their text.
std::vector<std::string> DocumentLines(Program& program, HWND main) {
  std::vector<std::string> lines;
  for (const std::string& line : Lines(program.Dump(main), "child")) lines.push_back(line.substr(line.find('\t') + 1));
  std::sort(lines.begin(), lines.end());
  return lines;
}

// "Синтез по W(s)" clicked, the W(s) typed and taken with Enter: a new untitled editor holds the
// structure (a question whether it is a controller answered No).
void SynthesiseStructure(Program& program, HWND main, const wchar_t* typed) {
  const size_t before = DocumentCount(program, main);
  ASSERT_TRUE(ClickRibbonButton(program, main, CMD_SYNTHESIZE_STRUCTURE));
  ASSERT_NE(program.FindForm(L"Синтез структуры"), nullptr);
  UserType(typed);
  UserKey(VK_RETURN);
  for (DWORD until = GetTickCount() + kWaitMs; GetTickCount() < until; Sleep(50)) {
    if (program.HasMessageBox()) program.AnswerMessageBox(IDNO);
    if (DocumentCount(program, main) == before + 1) return;
  }
  FAIL() << "no new editor for " << Utf8(typed);
}

// Closing the program with an analysis window among the documents, of a scheme that is asked
// first: every unsaved document is asked about, the later one too, and the program ends with exit
// code 0.
TEST_F(ProgramTest, ClosingAsksAboutEveryUnsavedDocumentWithAnAnalysisWindowAmongThem) {
  Program program(L"\"" DALV_PLOOP_PATH L"\"");
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  HWND ploop = DocumentTitled(main, L"ploop.dalv");
  ASSERT_NE(ploop, nullptr);
  // In the windows' order at the close: ploop.dalv, the second structure, the phase portrait of
  // ploop.dalv, the first structure.
  SynthesiseStructure(program, main, L"1/(s+2)");
  ASSERT_TRUE(ClickCaption(ploop));
  program.TakeInput();
  PhasePortraitOfOut(program, main);
  SynthesiseStructure(program, main, L"1/(s+1)");
  ASSERT_TRUE(ClickCaption(ploop));
  program.TakeInput();
  std::vector<std::string> dump = program.Dump(main);
  ASSERT_EQ(Lines(dump, "child").size(), 4u);
  ASSERT_EQ(Lines(dump, "active"), std::vector<std::string>{"0"});
  ASSERT_EQ(Lines(dump, "portrait").size(), 1u);

  ASSERT_TRUE(ClickCloseButton(main));
  EXPECT_EQ(program.AnswerMessageBox(IDNO), kUnsavedUntitled) << "the second structure";
  EXPECT_EQ(program.AnswerMessageBox(IDNO), kUnsavedUntitled) << "the first structure, after the portrait";
  EXPECT_EQ(program.ExitCode(), 0u);
}

// A transient run of the scheme in front with a long period (its step 0.1, its period 1e6 typed
// into the setup dialog); returns once it runs.
void LongTransientRun(Program& program, HWND main) {
  ASSERT_TRUE(ClickRibbonButton(program, main, CMD_TRANSIENT));
  HWND setup = program.FindForm(L"Настройка параметров переходного процесса");
  ASSERT_NE(setup, nullptr);
  std::vector<HWND> edits = Children(setup, L"Edit");
  ASSERT_EQ(edits.size(), 2u);  // step, period
  RECT r;
  GetClientRect(edits[0], &r);
  UserClicks(edits[0], POINT{r.right / 2, r.bottom / 2}, 1);
  ASSERT_TRUE(WaitForFocus(edits[0]));
  UserChord(VK_CONTROL, VK_HOME);
  UserChord(VK_SHIFT, VK_END);
  UserType(L"0.1");
  UserKey(VK_TAB);  // the period's whole text selected
  ASSERT_TRUE(WaitForFocus(edits[1]));
  UserType(L"1e6");
  UserKey(VK_RETURN);
  ASSERT_TRUE(WaitUntil([&] {
    std::vector<std::string> transient = Lines(program.Dump(main), "transient");
    return transient.size() == 1 && transient[0].find("\t0\t") != std::string::npos;
  })) << "the run goes on";
}

// The program closed while a scheme's run goes on and the scheme's analysis windows are open: the
// run stops for the questions, and "Отмена" at a later question (after "Нет" for that scheme)
// leaves every window, the run's window with its curves and the scheme's change; the program says
// the run was stopped for the close.
TEST_F(ProgramTest, CancelAtALaterCloseQuestionLeavesEveryWindow) {
  const std::wstring file = TempFolder() + L"dalv close cancelled.dalv";
  WriteBytes(file, ReadBytes(DALV_PLOOP_PATH));
  Program program(L"\"" + file + L"\"");
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  HWND ploop = DocumentTitled(main, L"dalv close cancelled.dalv");
  ASSERT_NE(ploop, nullptr);
  SynthesiseStructure(program, main, L"1/(s+2)");
  ASSERT_TRUE(ClickCaption(ploop));
  program.TakeInput();
  PhasePortraitOfOut(program, main);
  ASSERT_TRUE(ClickCaption(ploop));
  program.TakeInput();
  ASSERT_TRUE(ClickRibbonButton(program, main, CMD_TRANSFER_FUNCTION));
  ASSERT_TRUE(WaitUntil([&] { return DocumentCount(program, main) == 4; })) << "the transfer function's window";
  ASSERT_TRUE(ClickCaption(ploop));
  program.TakeInput();
  UserChord(VK_CONTROL, 'A');
  UserKey(VK_RIGHT);
  program.TakeInput();
  LongTransientRun(program, main);
  const std::vector<std::string> windows = {
      u8"CustomMDIChild\tПередаточная функция\t0\t0\t7", u8"CustomMDIChild\tПереходный процесс\t0\t0\t7",
      u8"CustomMDIChild\tФазовый портрет\t0\t0\t7", u8"EditorForm\t<Без имени> *\t0\t1\t1",
      u8"EditorForm\tdalv close cancelled.dalv *\t0\t1\t7"};
  ASSERT_EQ(DocumentLines(program, main), windows);

  ASSERT_TRUE(ClickCloseButton(main));
  EXPECT_EQ(program.AnswerMessageBox(IDNO), L"Файл \"dalv close cancelled.dalv\" не сохранен! Сохранить?");
  EXPECT_EQ(program.AnswerMessageBox(IDCANCEL), kUnsavedUntitled);
  EXPECT_EQ(program.AnswerMessageBox(IDOK),
            L"Закрытие программы отменено. Расчет, который шел, был остановлен при закрытии.");
  program.TakeInput();
  EXPECT_EQ(DocumentLines(program, main), windows) << "every window stays";
  std::vector<std::string> dump = program.Dump(main);
  std::vector<std::string> transient = Lines(dump, "transient");
  ASSERT_EQ(transient.size(), 1u);
  const std::vector<std::string> fields = DumpFields(transient[0]);
  ASSERT_EQ(fields.size(), 4u);
  EXPECT_EQ(fields[1] + " " + fields[2], "1 2") << "stopped, with its two curves";
  EXPECT_EQ(Lines(dump, "portrait").size(), 1u);
  EXPECT_TRUE(Lines(dump, "busy").empty());

  // The stopped run's samples: its table copied from its window (brought to the front by Ctrl+F6).
  HWND run = reinterpret_cast<HWND>(static_cast<intptr_t>(std::stoll(fields[3])));
  for (int i = 0; i < 5 && ActiveDocumentOf(main) != run; ++i) {
    UserChord(VK_CONTROL, VK_F6);
    program.TakeInput();
  }
  ASSERT_EQ(ActiveDocumentOf(main), run);
  OpenClipboard(nullptr);
  EmptyClipboard();
  CloseClipboard();
  UserChord(VK_CONTROL, 'C');
  EXPECT_TRUE(WaitUntil([&] {
    if (!OpenClipboard(nullptr)) return false;
    HANDLE data = GetClipboardData(CF_TEXT);
    std::string copied = data ? static_cast<const char*>(GlobalLock(data)) : "";
    if (data) GlobalUnlock(data);
    CloseClipboard();
    return copied.rfind("t\tin\tout\r\n0\t", 0) == 0 && copied.size() > 200;
  })) << "the curves' samples";

  ASSERT_TRUE(ClickCloseButton(main));
  std::vector<std::wstring> asked = {program.AnswerMessageBox(IDNO), program.AnswerMessageBox(IDNO)};
  std::sort(asked.begin(), asked.end());
  EXPECT_EQ(asked, (std::vector<std::wstring>{kUnsavedUntitled,
                                              L"Файл \"dalv close cancelled.dalv\" не сохранен! Сохранить?"}));
  EXPECT_EQ(program.ExitCode(), 0u);
  EXPECT_EQ(ReadBytes(file), ReadBytes(DALV_PLOOP_PATH));
  DeleteFileW(file.c_str());
}

// The system's question whether the session may end, sent as the system sends it (the program
// asks its own questions meanwhile, answered here by the test's main thread); its answer.
class SessionEndQuestion {
 public:
  explicit SessionEndQuestion(HWND main)
      : thread_([this, main] {
          DWORD_PTR answer = 0;
          if (SendMessageTimeoutW(main, WM_QUERYENDSESSION, 0, 0, SMTO_NORMAL, 4 * kWaitMs, &answer))
            answer_ = static_cast<int>(answer);
        }) {}
  // The program's answer (-1: none within the wait).
  int Answer() {
    if (thread_.joinable()) thread_.join();
    return answer_;
  }
  ~SessionEndQuestion() { Answer(); }

 private:
  int answer_ = -1;
  std::thread thread_;
};

// The end of the session asks about every unsaved document before it lets the session end:
// "Отмена" keeps the program with every window, "Нет" to every question lets the session end, and
// the program then ends without asking again.
TEST_F(ProgramTest, SessionEndAsksAboutEveryUnsavedDocument) {
  const std::wstring file = TempFolder() + L"dalv session end.dalv";
  WriteBytes(file, ReadBytes(DALV_PLOOP_PATH));
  Program program(L"\"" + file + L"\"");
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  HWND scheme = DocumentTitled(main, L"dalv session end.dalv");
  ASSERT_NE(scheme, nullptr);
  SynthesiseStructure(program, main, L"1/(s+2)");
  ASSERT_TRUE(ClickCaption(scheme));
  program.TakeInput();
  UserChord(VK_CONTROL, 'A');
  UserKey(VK_RIGHT);
  program.TakeInput();
  const std::wstring asked = L"Файл \"dalv session end.dalv\" не сохранен! Сохранить?";
  {
    SessionEndQuestion question(main);
    EXPECT_EQ(program.AnswerMessageBox(IDNO), asked);
    EXPECT_EQ(program.AnswerMessageBox(IDCANCEL), kUnsavedUntitled);
    EXPECT_EQ(question.Answer(), FALSE) << "the session may not end";
  }
  EXPECT_EQ(DocumentCount(program, main), 2u);
  {
    SessionEndQuestion question(main);
    std::vector<std::wstring> texts = {program.AnswerMessageBox(IDNO), program.AnswerMessageBox(IDNO)};
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::wstring>{kUnsavedUntitled, asked}));
    EXPECT_EQ(question.Answer(), TRUE);
  }
  SendMessageTimeoutW(main, WM_ENDSESSION, TRUE, 0, SMTO_NORMAL, kWaitMs, nullptr);
  EXPECT_EQ(program.ExitCode(), 0u);
  EXPECT_FALSE(program.HasMessageBox());
  EXPECT_EQ(ReadBytes(file), ReadBytes(DALV_PLOOP_PATH));
  DeleteFileW(file.c_str());
}

// ploop.dalv with "Integral" changed to "Intexral": the block is left out with its message, the
// window opens changed, and Ctrl+S asks where to save (the scripted dialog gives a new name)
// instead of writing the scheme without the block over its file.
TEST_F(ProgramTest, SchemeWithAnUnknownBlockClassIsNeverSavedOverItsFileUnasked) {
  std::string bytes = ReadBytes(DALV_PLOOP_PATH);
  const size_t at = bytes.find("Integral");
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at, 8, "Intexral");
  const std::wstring damaged = TempFolder() + L"dalv unknown class.dalv";
  const std::wstring savedAs = TempFolder() + L"dalv unknown class saved.dalv";
  WriteBytes(damaged, bytes);
  DeleteFileW(savedAs.c_str());
  Program program(L"\"" + damaged + L"\"", {savedAs});
  ASSERT_TRUE(program.Started());
  EXPECT_EQ(program.AnswerMessageBox(), L"Класс блоков \"Intexral\" не найден!");
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(Lines(program.Dump(main), "child"), std::vector<std::string>{u8"0\tEditorForm\tdalv unknown class.dalv *\t0\t1\t6"})
      << "opened changed, without the block";
  ASSERT_TRUE(ClickCaption(DocumentTitled(main, L"dalv unknown class.dalv *")));
  UserChord(VK_CONTROL, 'S');
  program.TakeInput();
  EXPECT_EQ(Lines(program.Dump(main), "child"), std::vector<std::string>{u8"0\tEditorForm\tdalv unknown class saved.dalv\t0\t0\t6"});
  EXPECT_EQ(ReadBytes(damaged), bytes) << "the file keeps its block";
  EXPECT_EQ(ReadBytes(savedAs).compare(0, 8, "dalv2023"), 0) << "saved where the user said";
  EXPECT_EQ(program.CloseAndWait(main), 0u);
  EXPECT_FALSE(program.HasMessageBox());
  DeleteFileW(damaged.c_str());
  DeleteFileW(savedAs.c_str());
}

// Files refused one after another through "Открыть" leave no window: the pristine editor they were
// opened into stays pristine (the next file goes there too), a new editor made for one goes again.
TEST_F(ProgramTest, RefusedFilesLeaveNoWindowBehind) {
  const std::wstring shortFile = TempFolder() + L"dalv refused short.dalv";
  const std::wstring cut = TempFolder() + L"dalv refused cut.dalv";
  WriteBytes(shortFile, "dalv202");
  WriteBytes(cut, "dalv2023" + std::string(6, '\0'));
  const std::wstring ploop = DALV_PLOOP_PATH;
  struct Step {
    std::wstring path, message;
    std::string child;  // the one document window afterwards
  };
  const std::string untouched = u8"0\tEditorForm\t<Без имени>\t1\t0\t0";
  const std::string loaded = u8"0\tEditorForm\tploop.dalv\t0\t0\t7";
  const Step steps[] = {
      {cut, L"Ошибка чтения файла \"" + cut + L"\"!", untouched},
      {shortFile, L"Не удалось прочитать сигнатуру файла \"" + shortFile + L"\"!", untouched},
      {ploop, L"", loaded},
      {cut, L"Ошибка чтения файла \"" + cut + L"\"!", loaded},
  };
  std::vector<std::wstring> answers;
  for (const Step& step : steps) answers.push_back(step.path);
  Program program(L"", answers);
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  for (const Step& step : steps) {
    ASSERT_TRUE(ClickRibbonButton(program, main, CMD_OPEN));
    if (!step.message.empty()) {
      EXPECT_EQ(program.AnswerMessageBox(), step.message);
    }
    program.TakeInput();
    EXPECT_EQ(Lines(program.Dump(main), "child"), std::vector<std::string>{step.child}) << Utf8(step.path);
  }
  EXPECT_EQ(program.CloseAndWait(main), 0u);
  for (const std::wstring& file : {shortFile, cut}) DeleteFileW(file.c_str());
}

std::wstring OtherSpelling(std::wstring path) {
  for (wchar_t& c : path) {
    if (c == L'\\') c = L'/';
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  }
  return path;
}

// A scheme open (and changed) in one window, opened again through "Открыть" (Ctrl+O), through its
// entry in "Последние файлы" while its window is minimised, and named on the command line of a
// second start, each time spelled otherwise: its window comes to the front with its changes, no
// second window of it opens, and the second start ends at once. "Сохранить как…" of the other
// window to that file's name is refused: it would make two windows of one file again.
TEST_F(ProgramTest, OpeningAnOpenFileBringsItsWindowToTheFront) {
  const std::wstring file = TempFolder() + L"dalv open twice.dalv";
  WriteBytes(file, ReadBytes(DALV_PLOOP_PATH));
  const std::wstring spelling = OtherSpelling(file);
  Program program(L"\"" + file + L"\"", {spelling, spelling});
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  HWND scheme = DocumentTitled(main, L"dalv open twice.dalv");
  ASSERT_NE(scheme, nullptr);
  ASSERT_TRUE(ClickCaption(scheme));
  UserChord(VK_CONTROL, 'A');
  UserKey(VK_RIGHT);
  UserChord(VK_CONTROL, 'N');
  program.TakeInput();
  const std::string changed = u8"\tEditorForm\tdalv open twice.dalv *\t0\t1\t7";
  const std::string untitled = u8"\tEditorForm\t<Без имени>\t1\t0\t0";
  std::vector<std::string> dump = program.Dump(main);
  ASSERT_EQ(Lines(dump, "child"), (std::vector<std::string>{"0" + untitled, "1" + changed}));

  UserChord(VK_CONTROL, 'O');
  program.TakeInput();
  dump = program.Dump(main);
  EXPECT_EQ(Lines(dump, "child"), (std::vector<std::string>{"0" + changed, "1" + untitled})) << "Ctrl+O";
  EXPECT_EQ(Lines(dump, "active"), std::vector<std::string>{"0"});

  ASSERT_TRUE(ClickMinimiseButton(scheme));
  program.TakeInput();
  ASSERT_TRUE(IsIconic(scheme));
  ASSERT_TRUE(ClickCaption(DocumentTitled(main, L"<Без имени>")));
  program.TakeInput();
  UserKey(VK_MENU);
  program.TakeInput();
  ASSERT_TRUE(ClickMenuEntry(program, main, CMD_RECENT_FILE_FIRST));
  program.TakeInput();
  dump = program.Dump(main);
  EXPECT_EQ(Lines(dump, "child"), (std::vector<std::string>{"0" + changed, "1" + untitled})) << "recent file";
  EXPECT_EQ(Lines(dump, "active"), std::vector<std::string>{"0"});
  EXPECT_FALSE(IsIconic(scheme)) << "restored";

  UserChord(VK_CONTROL, VK_F6);
  program.TakeInput();
  ASSERT_NE(ActiveDocumentOf(main), scheme);
  {
    Program second(L"\"" + spelling + L"\"");
    ASSERT_TRUE(second.Started());
    EXPECT_EQ(second.ExitCode(), 0u) << "the second start ends by itself";
  }
  program.TakeInput();
  dump = program.Dump(main);
  EXPECT_EQ(Lines(dump, "child"), (std::vector<std::string>{"0" + changed, "1" + untitled})) << "command line";
  EXPECT_EQ(Lines(dump, "active"), std::vector<std::string>{"0"});
  EXPECT_EQ(Lines(dump, "recent"), std::vector<std::string>{Utf8(file)}) << "one entry, as first spelled";

  UserChord(VK_CONTROL, VK_F6);
  program.TakeInput();
  ASSERT_EQ(ActiveDocumentOf(main), DocumentTitled(main, L"<Без имени>"));
  ChooseSaveAsByKeys();
  HWND box = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (box = program.FindBox()) != nullptr; })) << "the refusal";
  wchar_t said[512] = {};
  GetDlgItemTextW(box, 0xFFFF, said, 512);
  EXPECT_EQ(std::wstring(said),
            L"Файл \"" + spelling + L"\" открыт в другом окне! Закройте его или выберите другое имя.");
  EXPECT_TRUE(SaveScreenshot(box, u"save_as_open_file_refused.png"));
  HWND ok = GetDlgItem(box, IDOK);
  RECT r;
  GetClientRect(ok, &r);
  UserClicks(ok, POINT{r.right / 2, r.bottom / 2}, 1);  // the user's click on its "OK"
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box); })) << "OK closes the box";
  dump = program.Dump(main);
  EXPECT_EQ(Lines(dump, "child"), (std::vector<std::string>{"0" + untitled, "1" + changed})) << "save as";
  EXPECT_EQ(ReadBytes(file), ReadBytes(DALV_PLOOP_PATH));

  ASSERT_TRUE(ClickCloseButton(main));
  EXPECT_EQ(program.AnswerMessageBox(IDNO), L"Файл \"dalv open twice.dalv\" не сохранен! Сохранить?");
  EXPECT_EQ(program.ExitCode(), 0u);
  EXPECT_EQ(ReadBytes(file), ReadBytes(DALV_PLOOP_PATH));
  DeleteFileW(file.c_str());
}

// Places of a scheme file in scheme coordinates: the middle of its feedback link's horizontal run
// (a link whose input lies left of its output runs back under them), of its first view point, of
// its first other block, and a place right of and below every block; x -1 where the file has none.
struct SchemePlaces {
  POINT run = {-1, -1}, point = {-1, -1}, block = {-1, -1}, beyond = {-1, -1};
};

SchemePlaces PlacesOfScheme(const std::wstring& file) {
  BuildBlockPalette();
  SchemePlaces places;
  Scheme scheme;
  if (!LoadSchemeFileBytes(scheme, ReadBytes(file))) return places;
  for (const blk::Block* b = scheme.firstBlock; b; b = b->next) {
    const POINT middle = {b->x + b->width / 2, b->y + b->height / 2};
    POINT& place = std::string(b->GetClassName()) == "Point" ? places.point : places.block;
    if (place.x < 0) place = middle;
    places.beyond.x = std::max<LONG>(places.beyond.x, b->x + b->width + 40);
    places.beyond.y = std::max<LONG>(places.beyond.y, b->y + b->height + 60);
    for (const blk::Input* input : b->inputs) {
      const blk::Output* from = input->connected.get();
      if (!from || places.run.x >= 0) continue;
      const SchemePoint p = from->GetConnector(), q = input->GetConnector();
      if (q.x < p.x) places.run = {(p.x + input->routeX1 + q.x + input->routeX2) / 2, p.y + input->routeY};
    }
  }
  return places;
}

// The scheme window's dump line fields: index, kind, title, pristine, modified, blocks.
std::vector<std::string> SchemeWindowFields(Program& program, HWND main) {
  const std::vector<std::string> children = Lines(program.Dump(main), "child");
  return children.empty() ? std::vector<std::string>() : DumpFields(children[0]);
}

// A user's drag with the left button in a window, from one client point to another in four moves.
void UserDragIn(HWND window, POINT from, POINT to) {
  ClientToScreen(window, &from);
  ClientToScreen(window, &to);
  SendMouseMove(from);
  std::vector<INPUT> drag = {AbsoluteMouseInput(from, MOUSEEVENTF_LEFTDOWN)};
  for (int i = 1; i <= 4; ++i)
    drag.push_back(AbsoluteMouseInput(POINT{from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4}, 0));
  drag.push_back(AbsoluteMouseInput(to, MOUSEEVENTF_LEFTUP));
  SendInput(static_cast<UINT>(drag.size()), drag.data(), sizeof(INPUT));
}

// examples/ploop.dalv selected every way a user selects, each with real clicks and keys: a click on
// its feedback line (the run under the blocks, which a drag moves), twice; on a block; on a view
// point; Ctrl+A; a rubber band round every block; a click on nothing. Each changes nothing: no "*"
// in the title, and a close after the link's click asks nothing. (The link's click marked the
// scheme changed, and its close asked to save it.) Dragged 20 pixels down, the run moves: the
// scheme is changed.
TEST_F(ProgramTest, SelectingChangesNothingAndALinksRunDraggedChangesTheScheme) {
  const std::wstring path = TempFolder() + L"dalv link click.dalv";
  WriteBytes(path, ReadBytes(DALV_PLOOP_PATH));
  const SchemePlaces places = PlacesOfScheme(path);
  ASSERT_GE(places.run.x, 0) << "ploop.dalv's feedback link";
  ASSERT_GE(places.point.x, 0);
  ASSERT_GE(places.block.x, 0);
  Program program(L"\"" + path + L"\"");
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  HWND editor = DocumentTitled(main, L"dalv link click.dalv");
  ASSERT_NE(editor, nullptr);
  const std::vector<std::string> scroll = DumpFields(Lines(program.Dump(main), "scroll").at(0));
  auto client = [&scroll](POINT scheme) {
    return POINT{scheme.x - std::stoi(scroll.at(1)), scheme.y - std::stoi(scroll.at(2))};
  };
  const POINT run = client(places.run), nothing = client(places.beyond);
  const struct {
    const char* name;
    std::function<void()> select;
  } doors[] = {
      {"a click on the feedback line", [&] { UserClicks(editor, run, 1); }},
      {"a second click on it", [&] { UserClicks(editor, run, 1); }},
      {"a click on a block", [&] { UserClicks(editor, client(places.block), 1); }},
      {"a click on a view point", [&] { UserClicks(editor, client(places.point), 1); }},
      {"Ctrl+A", [] { UserChord(VK_CONTROL, 'A'); }},
      {"a rubber band round every block", [&] { UserDragIn(editor, POINT{2, 2}, nothing); }},
      {"a click on nothing", [&] { UserClicks(editor, nothing, 1); }},
  };
  for (const auto& door : doors) {
    door.select();
    program.TakeInput();
    const std::vector<std::string> fields = SchemeWindowFields(program, main);
    ASSERT_EQ(fields.size(), 6u);
    EXPECT_EQ(fields[2] + " " + fields[4], "dalv link click.dalv 0") << door.name << ": nothing changed";
    if (door.name == doors[0].name) {
      EXPECT_TRUE(SaveScreenshot(editor, u"program_link_clicked.png"));
    }
  }

  UserDragIn(editor, run, POINT{run.x, run.y + 20});
  program.TakeInput();
  const std::vector<std::string> dragged = SchemeWindowFields(program, main);
  ASSERT_EQ(dragged.size(), 6u);
  EXPECT_EQ(dragged[2] + " " + dragged[4], "dalv link click.dalv * 1") << "the drag moved the run";
  ASSERT_TRUE(ClickCloseButton(main));
  EXPECT_EQ(program.AnswerMessageBox(IDNO), L"Файл \"dalv link click.dalv\" не сохранен! Сохранить?");
  EXPECT_EQ(program.ExitCode(), 0u);

  // Clicked only, the scheme closes without a question.
  Program again(L"\"" + path + L"\"");
  ASSERT_TRUE(again.Started());
  main = again.MainWindow();
  ASSERT_NE(main, nullptr);
  editor = DocumentTitled(main, L"dalv link click.dalv");
  ASSERT_NE(editor, nullptr);
  UserClicks(editor, run, 1);
  again.TakeInput();
  ASSERT_TRUE(ClickCloseButton(main));
  EXPECT_EQ(again.ExitCode(), 0u) << "closed without a question";
  EXPECT_EQ(ReadBytes(path), ReadBytes(DALV_PLOOP_PATH));
  DeleteFileW(path.c_str());
}

// "Сохранить как…" chosen by the keys, the name of another existing scheme typed into the system's
// save dialog and Enter: the dialog's question whether to replace that file is titled by the dialog
// ("Сохранить как"), not «Ошибка»; its "Нет" (a click) keeps the dialog, Escape leaves it, and the
// other file keeps its bytes.
TEST_F(ProgramTest, SaveAsOntoAnExistingFileAsksUnderTheDialogsCaption) {
  const std::wstring own = TempFolder() + L"dalv save as own.dalv", other = TempFolder() + L"dalv save as other.dalv";
  WriteBytes(own, ReadBytes(DALV_PLOOP_PATH));
  WriteBytes(other, ReadBytes(DALV_TRANSIENT_FIXTURE));
  Program program(L"\"" + own + L"\"", {L"*"});
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  HWND editor = DocumentTitled(main, L"dalv save as own.dalv");
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(ClickCaption(editor));
  program.TakeInput();
  ChooseSaveAsByKeys();
  HWND dialog = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (dialog = program.FindBox()) != nullptr; })) << "the save dialog";
  ASSERT_TRUE(WaitForFocus(dialog));
  UserType(other.c_str());
  UserKey(VK_RETURN);
  HWND question = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (question = program.FindBox(dialog)) != nullptr; })) << "the question";
  wchar_t caption[128] = {}, text[512] = {};
  GetWindowTextW(question, caption, 128);
  GetDlgItemTextW(question, 0xFFFF, text, 512);
  EXPECT_EQ(std::wstring(caption), L"Сохранить как") << Utf8(text);
  EXPECT_TRUE(SaveScreenshot(question, u"save_as_replace_question.png"));
  ClickDialogButton(question, IDNO);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(question); }));
  EXPECT_TRUE(IsWindow(dialog)) << "the dialog stays";
  ASSERT_TRUE(WaitForFocus(dialog));
  UserKey(VK_ESCAPE);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }));
  EXPECT_EQ(ReadBytes(other), ReadBytes(DALV_TRANSIENT_FIXTURE));
  EXPECT_EQ(SchemeWindowFields(program, main).at(2), "dalv save as own.dalv");
  EXPECT_EQ(program.CloseAndWait(main), 0u);
  DeleteFileW(own.c_str());
  DeleteFileW(other.c_str());
}

}  // namespace
