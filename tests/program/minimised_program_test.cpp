// The main window minimised by its caption button on a display without a window manager (as the
// tests' sessions are): the box it leaves names the scheme, and a click, a double click or Enter on
// it brings the window back whole, with no command run and nothing changed on the way; two
// programs maximised reach each other through it; a program closed over it leaves the keyboard to
// the program under it.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "app/commands.h"
#include "display_keys.h"
#include "program_runner.h"

namespace {

RECT ScreenRectOf(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  return r;
}

// Whether the box shows a title: inside its outline and right of its icon, text pixels on a
// background. A box that paints nothing shows whatever the screen had there, all of one colour.
bool MinimisedTestShowsTitle(HWND main) {
  const RECT box = ScreenRectOf(main);
  const std::vector<uint32_t> pixels = StillScreenPixels(RECT{box.left + 22, box.top + 3, box.right - 3, box.bottom - 3}, kWaitMs);
  auto level = [](uint32_t p) { return ((p & 0xFF) + (p >> 8 & 0xFF) + (p >> 16 & 0xFF)) / 3; };
  const auto dark = std::count_if(pixels.begin(), pixels.end(), [&](uint32_t p) { return level(p) < 0x60; });
  const auto light = std::count_if(pixels.begin(), pixels.end(), [&](uint32_t p) { return level(p) > 0xC0; });
  return dark >= 20 && light >= static_cast<long>(pixels.size() / 2);
}

// Where two pictures of the ribbon's band differ: how many pixels, within which rectangle of the
// band (a tooltip shows as a filled box, a group painted otherwise as the group's place).
std::string MinimisedTestUnlikePart(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, HWND main) {
  RECT client;
  GetClientRect(main, &client);
  if (a.size() != b.size() || client.right <= 0) return "sizes " + std::to_string(a.size()) + ", " + std::to_string(b.size());
  size_t count = 0;
  long left = client.right, top = LONG_MAX, right = -1, bottom = -1;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] == b[i]) continue;
    ++count;
    const long x = static_cast<long>(i % client.right), y = static_cast<long>(i / client.right);
    left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
  }
  std::ostringstream said;
  said << count << " pixels in " << left << "," << top << " - " << right << "," << bottom;
  return said.str();
}

// The ribbon's band under the caption bar, down to the document area, as the screen shows it.
std::vector<uint32_t> MinimisedTestRibbonPixels(HWND main) {
  RECT client, documents;
  GetClientRect(main, &client);
  GetWindowRect(FindWindowExW(main, nullptr, L"MDICLIENT", nullptr), &documents);
  POINT origin = {0, kCaptionBarHeight};
  ClientToScreen(main, &origin);
  return StillScreenPixels(RECT{origin.x, origin.y, origin.x + client.right, documents.top}, kWaitMs);
}

// The ribbon's layout from the dump: the tabs and the buttons a click reaches, with their places,
// the enabled commands and the group painted hot.
std::vector<std::string> MinimisedTestRibbonLayout(Program& program, HWND main) {
  const std::vector<std::string> dump = program.Dump(main);
  std::vector<std::string> layout = Lines(dump, "tab");
  for (const char* kind : {"button", "enabled", "hotgroup"})
    for (const std::string& line : Lines(dump, kind)) layout.push_back(line);
  return layout;
}

// A point of the box where the quick-access button of that command lies in the full window: the
// box's empty client area starts at its top-left corner, as the full window's does. Low in the
// box, below the strip that counts as the top border.
POINT BoxPointOverQuickAccess(Program& program, HWND main, int command) {
  RECT button = {};
  EXPECT_TRUE(DumpedRect(program.Dump(main), "button", command, button)) << command;
  const RECT box = ScreenRectOf(main);
  return POINT{box.left + (button.left + button.right) / 2,
               box.top + std::min<LONG>(button.bottom, box.bottom - box.top) - 6};
}

// Fields of a dump line, by index, joined by blanks.
std::string MinimisedTestFields(const std::string& line, std::initializer_list<size_t> indexes) {
  const std::vector<std::string> fields = DumpFields(line);
  std::string joined;
  for (size_t i : indexes) joined += (joined.empty() ? "" : " ") + (i < fields.size() ? fields[i] : "<none>");
  return joined;
}

struct RestoreWay {
  const char* name;
  std::function<void(Program&, HWND)> act;
};

}  // namespace

TEST_F(ProgramTest, MinimisedMainWindowNamesItsSchemeAndComesBackWholeWithNoCommand) {
  const std::wstring file = TempFolder() + L"dalv minimised.dalv";
  WriteBytes(file, ReadBytes(DALV_PLOOP_PATH));
  Program program(L"\"" + file + L"\"");
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  HWND scheme = OpenedDocument(program);
  ASSERT_NE(scheme, nullptr);
  ASSERT_TRUE(WaitUntil([main] { return IsZoomed(main) != FALSE; }));
  // Behind the scheme, the transfer function's window, whose default button ("Вывести") Enter
  // would press once both points are chosen.
  ASSERT_TRUE(ClickRibbonButton(program, main, CMD_TRANSFER_FUNCTION));
  program.TakeInput();
  const std::vector<HWND> pointLists = Children(ActiveDocumentOf(main), L"SysListView32");
  ASSERT_EQ(pointLists.size(), 2u);
  UserClicks(pointLists[0], POINT{20, 8}, 1);   // "in", the first row
  UserClicks(pointLists[1], POINT{20, 25}, 1);  // "out", the second
  program.TakeInput();
  auto transferFunction = [&] { return Lines(program.Dump(main), "ws").at(0); };
  ASSERT_EQ(MinimisedTestFields(transferFunction(), {2, 5, 6, 7}), "0 in out 1") << "ready, no result yet";
  ASSERT_TRUE(ClickCaption(scheme));
  program.TakeInput();
  const RECT whole = ScreenRectOf(main);
  // The mouse rests on the bare corner of the document area, as after each restore below: the
  // ribbon's hover (its "Анализ" group lit from the click on the transfer function's button) has
  // followed it away before the ribbon is pictured.
  RECT documentArea;
  GetWindowRect(FindWindowExW(main, nullptr, L"MDICLIENT", nullptr), &documentArea);
  const POINT bareCorner = {documentArea.right - 4, documentArea.bottom - 4};
  SendMouseMove(bareCorner);
  program.TakeInput();
  // The scheme's commands enabled (the transfer function's window made the analysis ones
  // disabled): on a loaded machine the ribbon follows the activation later.
  ASSERT_TRUE(WaitUntil([&] {
    const std::vector<std::string> enabled = Lines(program.Dump(main), "enabled");
    return std::find(enabled.begin(), enabled.end(), std::to_string(CMD_TRANSIENT)) != enabled.end();
  })) << "the scheme's commands";
  // Its layout first: the dump comes after what the activation of the scheme posted.
  const std::vector<std::string> ribbonLayout = MinimisedTestRibbonLayout(program, main);
  // Its pixels once they stay so across the hover timer's ticks: on a loaded machine a tick, late,
  // may still take the hover off the button clicked before.
  std::vector<uint32_t> ribbon = MinimisedTestRibbonPixels(main);
  ASSERT_TRUE(WaitUntil([&] {
    Sleep(500);
    std::vector<uint32_t> again = MinimisedTestRibbonPixels(main);
    std::swap(again, ribbon);
    return again == ribbon;
  })) << "the ribbon stays as painted";
  const std::vector<std::string> documents = Lines(program.Dump(main), "child");
  ASSERT_EQ(documents.size(), 2u);

  const std::vector<RestoreWay> ways = {
      {"a click where the quick-access bar's \"new document\" lies in the full window",
       [](Program& p, HWND m) { UserClicksAtScreen(BoxPointOverQuickAccess(p, m, CMD_NEW), 1); }},
      {"a double click there", [](Program& p, HWND m) { UserClicksAtScreen(BoxPointOverQuickAccess(p, m, CMD_NEW), 2); }},
      {"Enter (which would press the hidden \"Вывести\"), after keys that would delete every block of the "
       "hidden scheme and make a new one",
       [](Program& p, HWND) {
         UserChord(VK_CONTROL, 'A');
         UserKey(VK_DELETE);
         UserChord(VK_CONTROL, 'N');
         p.TakeInput();
         UserKey(VK_RETURN);
       }},
  };
  for (const RestoreWay& way : ways) {
    SCOPED_TRACE(way.name);
    ASSERT_TRUE(MinimiseByCaptionButton(main));
    program.TakeInput();
    EXPECT_EQ(Lines(program.Dump(main), "minimised"),
              std::vector<std::string>{u8"dalv minimised.dalv - Тавлек 2023"});
    EXPECT_TRUE(MinimisedTestShowsTitle(main));
    if (&way == &ways.front()) {
      EXPECT_TRUE(SaveScreenshot(main, u"minimised_main_window.png"));
    }

    way.act(program, main);
    const bool restored = WaitUntil([main] { return !IsIconic(main) && IsZoomed(main); });
    Sleep(GetDoubleClickTime());
    program.TakeInput();
    EXPECT_EQ(Lines(program.Dump(main), "child"), documents) << "no new document, nothing changed";
    EXPECT_EQ(MinimisedTestFields(transferFunction(), {2}), "0") << "no transfer function computed";
    EXPECT_FALSE(program.HasMessageBox()) << "no dialog opened";
    ASSERT_TRUE(restored) << "restored, maximised";
    EXPECT_TRUE(WaitForFocus(scheme)) << "the keyboard back in the scheme";
    const RECT back = ScreenRectOf(main);
    EXPECT_TRUE(EqualRect(&back, &whole)) << back.left << "," << back.top << " " << back.right << "," << back.bottom;
    EXPECT_EQ(MinimisedTestRibbonLayout(program, main), ribbonLayout) << "the whole ribbon, as before";
    // The cursor rests where the restoring click left it, over the quick-access bar: the user
    // looks at the ribbon with the mouse moved on, back to the bare corner.
    SendMouseMove(bareCorner);
    program.TakeInput();
    // Most pixels alike: the program's hover on the ribbon follows the cursor as it last saw it,
    // which on the tests' display is not always where the test put it: a hot button or a tooltip
    // may differ, a ribbon painted otherwise or not at all differs throughout.
    if (!WaitUntil([&] { return ShareOfPixelsAlike(MinimisedTestRibbonPixels(main), ribbon) > 0.97; })) {
      ADD_FAILURE() << "and painted so; unlike: " << MinimisedTestUnlikePart(MinimisedTestRibbonPixels(main), ribbon, main);
      SaveScreenshot(main, u"minimised_restored_unlike.png");
    }
  }
  // The restoring click takes no more than its own presses: the user's next click, at once on the
  // quick-access bar, runs its command.
  RECT newButton = {};
  ASSERT_TRUE(DumpedRect(program.Dump(main), "button", CMD_NEW, newButton));
  POINT onNewButton = {(newButton.left + newButton.right) / 2, (newButton.top + newButton.bottom) / 2};
  ClientToScreen(main, &onNewButton);
  ASSERT_TRUE(MinimiseByCaptionButton(main));
  program.TakeInput();
  UserClicksAtScreen(BoxPointOverQuickAccess(program, main, CMD_NEW), 1);
  ASSERT_TRUE(WaitUntil([main] { return !IsIconic(main); }));
  program.TakeInput();  // the window shows whole: the user sees where to click
  UserClicksAtScreen(onNewButton, 1);
  program.TakeInput();
  if (Lines(program.Dump(main), "child").size() != 3u) {
    ADD_FAILURE() << "a new document";
    SaveScreenshot(main, u"minimised_next_click_lost.png");
  }

  EXPECT_EQ(ReadBytes(file), ReadBytes(DALV_PLOOP_PATH)) << "nothing saved";
  EXPECT_EQ(program.CloseAndWait(main), 0u) << "nothing unsaved: no question";
  DeleteFileW(file.c_str());
}

TEST_F(ProgramTest, TwoMaximisedProgramsReachEachOtherThroughTheMinimisedBox) {
  Program first(L"");
  ASSERT_TRUE(first.Started());
  HWND firstMain = first.MainWindow();
  ASSERT_NE(firstMain, nullptr);
  ASSERT_NE(OpenedDocument(first), nullptr);
  Program second(L"");
  ASSERT_TRUE(second.Started());
  HWND secondMain = second.MainWindow();
  ASSERT_NE(secondMain, nullptr);
  ASSERT_NE(OpenedDocument(second), nullptr);
  ASSERT_TRUE(WaitUntil([&] { return IsZoomed(firstMain) && IsZoomed(secondMain); }));
  const SIZE screen = ScreenSize();
  const POINT middle = {screen.cx / 2, screen.cy / 2};
  auto shownAt = [](POINT p) { return GetAncestor(WindowFromPoint(p), GA_ROOT); };
  ASSERT_TRUE(WaitUntil([&] { return shownAt(middle) == secondMain; })) << "the later one in front";

  ASSERT_TRUE(MinimiseByCaptionButton(secondMain));
  EXPECT_TRUE(WaitUntil([&] { return shownAt(middle) == firstMain; })) << "the other one shows";
  const RECT secondBox = ScreenRectOf(secondMain);
  const POINT secondBoxMiddle = {(secondBox.left + secondBox.right) / 2, (secondBox.top + secondBox.bottom) / 2};
  EXPECT_EQ(shownAt(secondBoxMiddle), secondMain) << "with the minimised one's box over it";
  EXPECT_TRUE(SaveScreenshot(firstMain, u"minimised_over_another_program.png"));

  // Working in the first one brings it over the box; minimising it shows both boxes, side by side.
  UserClicks(firstMain, POINT{middle.x, middle.y}, 1);
  ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == firstMain && shownAt(secondBoxMiddle) == firstMain; }));
  ASSERT_TRUE(MinimiseByCaptionButton(firstMain));
  const RECT firstBox = ScreenRectOf(firstMain);
  RECT overlap;
  EXPECT_FALSE(IntersectRect(&overlap, &firstBox, &secondBox)) << "the boxes do not cover each other";
  UserClicksAtScreen(secondBoxMiddle, 1);
  ASSERT_TRUE(WaitUntil([&] { return !IsIconic(secondMain) && IsZoomed(secondMain); }));
  EXPECT_TRUE(WaitUntil([&] { return shownAt(middle) == secondMain; })) << "back in front, whole";
  EXPECT_EQ(Lines(second.Dump(secondMain), "child").size(), 1u) << "no new document";

  EXPECT_EQ(second.CloseAndWait(secondMain), 0u);
  EXPECT_EQ(first.CloseAndWait(firstMain), 0u);
}

// The program minimised with two schemes, the first behind the second: a start naming the first
// hands it over, and the program comes back with the first scheme's window in front and the
// keyboard in it, where the user's keys then move its blocks.
TEST_F(ProgramTest, AFileHandedToAMinimisedProgramComesBackInFront) {
  const std::wstring first = TempFolder() + L"dalv minimised first.dalv";
  const std::wstring second = TempFolder() + L"dalv minimised second.dalv";
  WriteBytes(first, ReadBytes(DALV_PLOOP_PATH));
  WriteBytes(second, ReadBytes(DALV_EXAMPLE_PATH));
  Program program(L"\"" + first + L"\"");
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  HWND firstWindow = OpenedDocument(program);
  ASSERT_NE(firstWindow, nullptr);
  program.Drop(main, {second});
  HWND secondWindow = DocumentTitled(main, L"dalv minimised second.dalv");
  ASSERT_NE(secondWindow, nullptr);
  ASSERT_TRUE(ClickCaption(secondWindow));
  ASSERT_TRUE(WaitForFocus(secondWindow));
  const std::string firstLine = u8"\tEditorForm\tdalv minimised first.dalv\t0\t0\t7";
  const std::string secondLine = u8"\tEditorForm\tdalv minimised second.dalv\t0\t0\t3";
  ASSERT_EQ(Lines(program.Dump(main), "child"), (std::vector<std::string>{"0" + secondLine, "1" + firstLine}));
  ASSERT_TRUE(MinimiseByCaptionButton(main));
  program.TakeInput();

  {
    Program start(L"\"" + first + L"\"");
    ASSERT_TRUE(start.Started());
    EXPECT_EQ(start.ExitCode(), 0u) << "handed over";
  }
  ASSERT_TRUE(WaitUntil([main] { return !IsIconic(main) && IsZoomed(main); })) << "restored";
  program.TakeUpNews(main);
  EXPECT_EQ(Lines(program.Dump(main), "child"), (std::vector<std::string>{"0" + firstLine, "1" + secondLine}))
      << "the file's window in front";
  EXPECT_TRUE(WaitUntil([main] { return GetForegroundWindow() == main; }));
  EXPECT_TRUE(WaitForFocus(firstWindow)) << "the keyboard in it";
  UserChord(VK_CONTROL, 'A');
  UserKey(VK_RIGHT);
  program.TakeInput();
  EXPECT_EQ(Lines(program.Dump(main), "child"),
            (std::vector<std::string>{u8"0\tEditorForm\tdalv minimised first.dalv *\t0\t1\t7", "1" + secondLine}))
      << "the keys moved its blocks";
  ASSERT_TRUE(ClickCloseButton(main));
  EXPECT_EQ(program.AnswerMessageBox(IDNO), L"Файл \"dalv minimised first.dalv\" не сохранен! Сохранить?");
  EXPECT_EQ(program.ExitCode(), 0u);
  DeleteFileW(first.c_str());
  DeleteFileW(second.c_str());
}

// Program S shows a scheme, and program Z, started since, lies over it whole, or S was minimised
// by the user before: a start naming the scheme hands it over, and S comes to the front as the
// screen shows it, its windows where they were, with the display's keyboard in the scheme's
// window, where the user's Ctrl+N then acts; Z takes no key.
TEST_F(ProgramTest, AFileHandedToAProgramBehindAnotherComesToTheFront) {
  const std::wstring file = TempFolder() + L"dalv behind another.dalv";
  WriteBytes(file, ReadBytes(DALV_PLOOP_PATH));
  for (const bool minimised : {false, true}) {
    SCOPED_TRACE(minimised ? "S minimised" : "S behind Z");
    Program s(L"\"" + file + L"\"");
    ASSERT_TRUE(s.Started());
    HWND mainS = s.MainWindow();
    ASSERT_NE(mainS, nullptr);
    HWND scheme = OpenedDocument(s);
    ASSERT_NE(scheme, nullptr);
    ASSERT_TRUE(WaitForSettledFrame(mainS));
    // Where the scheme's blocks are drawn, within its window: another program's empty document
    // there differs in them.
    RECT client;
    GetClientRect(scheme, &client);
    RECT shownAt = {0, 0, std::min<LONG>(640, client.right), std::min<LONG>(240, client.bottom)};
    MapWindowPoints(scheme, nullptr, reinterpret_cast<POINT*>(&shownAt), 2);
    const std::vector<uint32_t> shown = StillScreenPixels(shownAt, kWaitMs);
    const WindowPlaces places = PlacesOf(mainS, scheme);
    if (minimised) {
      // Its own caption button's command; the program may still be taking its place on the screen.
      PostMessageW(mainS, WM_SYSCOMMAND, SC_MINIMIZE, 0);
      ASSERT_TRUE(WaitUntil([&] { return IsIconic(mainS) != FALSE; })) << "S minimised";
    }
    Program z(L"");
    ASSERT_TRUE(z.Started());
    HWND mainZ = z.MainWindow();
    ASSERT_NE(mainZ, nullptr);
    ASSERT_NE(OpenedDocument(z), nullptr);
    ASSERT_TRUE(WaitUntil([&] { return ShareOfPixelsAlike(StillScreenPixels(shownAt, kWaitMs), shown) < 0.95; }))
        << "Z lies over S";
    const std::vector<std::string> documentsZ = Lines(z.Dump(mainZ), "child");

    {
      Program start(L"\"" + file + L"\"");
      ASSERT_TRUE(start.Started());
      EXPECT_EQ(start.ExitCode(), 0u) << "handed over";
    }
    s.TakeUpNews(mainS);
    // Z's empty document there is less than 95% alike; S's scheme may differ in a few pixels of
    // what it paints as the window takes the keyboard.
    double alike = 0;
    if (!WaitUntil([&] { return (alike = ShareOfPixelsAlike(StillScreenPixels(shownAt, kWaitMs), shown)) > 0.98; })) {
      ADD_FAILURE() << "S shows in front: " << alike << " of its pixels as before";
      SaveScreenshot(GetDesktopWindow(), u"hand_over_not_shown_in_front.png");
    }
    EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == mainS; }))
        << WindowOfWhom(GetForegroundWindow(), {{"S", s.ProcessId()}, {"Z", z.ProcessId()}});
    EXPECT_TRUE(WaitForFocus(scheme)) << "the keyboard in the scheme's window";
    EXPECT_TRUE(PlacesOf(mainS, scheme) == places) << "S's windows where they were";
    EXPECT_TRUE(WaitForDisplayFocus(mainS)) << "the display's keyboard in S";
    ASSERT_TRUE(DisplayKeys("ctrl+n"));
    EXPECT_TRUE(WaitUntil([&] { return Lines(s.Dump(mainS), "child").size() == 2u; }))
        << "Ctrl+N made a new scheme in S";
    EXPECT_EQ(Lines(z.Dump(mainZ), "child"), documentsZ) << "Z took no key";
    EXPECT_TRUE(SaveScreenshot(GetDesktopWindow(), minimised ? u"hand_over_minimised.png" : u"hand_over_behind_another.png"));
    EXPECT_EQ(z.CloseAndWait(mainZ), 0u);
    EXPECT_EQ(s.CloseAndWait(mainS), 0u);
  }
  DeleteFileW(file.c_str());
}

// Program A minimised over programs B and C, and the user works in C: when C goes, closed by its
// caption button or by its close question answered "Нет" with the keys, B comes to the front with
// the keyboard in its scheme, where the user's next keys act; A's box, the next window under C,
// takes none of them.
TEST_F(ProgramTest, AProgramClosedOverAMinimisedBoxLeavesTheKeyboardToTheProgramUnderIt) {
  const std::wstring fileB = TempFolder() + L"dalv under the box.dalv";
  const std::wstring fileC = TempFolder() + L"dalv closed over the box.dalv";
  WriteBytes(fileB, ReadBytes(DALV_EXAMPLE_PATH));
  WriteBytes(fileC, ReadBytes(DALV_PLOOP_PATH));
  Program b(L"\"" + fileB + L"\"");
  ASSERT_TRUE(b.Started());
  HWND mainB = b.MainWindow();
  ASSERT_NE(mainB, nullptr);
  HWND schemeB = OpenedDocument(b);
  ASSERT_NE(schemeB, nullptr);

  struct CloseWay {
    const char* name;
    bool changed;       // C's scheme changed: its close asks
    const char* keysB;  // what the user then types into B
    std::function<void()> typeIntoB;
    std::string shownB;
  };
  const CloseWay ways[] = {
      {"the close button, nothing to ask", false, "Ctrl+A, Delete",
       [] {
         UserChord(VK_CONTROL, 'A');
         UserKey(VK_DELETE);
       },
       u8"0\tEditorForm\tdalv under the box.dalv *\t0\t1\t0"},
      {"the close question answered \"Нет\" by Tab and Enter", true, "Ctrl+Z",
       [] { UserChord(VK_CONTROL, 'Z'); }, u8"0\tEditorForm\tdalv under the box.dalv *\t0\t1\t3"},
  };
  for (const CloseWay& way : ways) {
    SCOPED_TRACE(way.name);
    Program c(L"\"" + fileC + L"\"");
    ASSERT_TRUE(c.Started());
    HWND mainC = c.MainWindow();
    ASSERT_NE(mainC, nullptr);
    HWND schemeC = OpenedDocument(c);
    ASSERT_NE(schemeC, nullptr);
    // A, started last and minimised, leaves its box in front of C, and the user goes back to C.
    Program a(L"");
    ASSERT_TRUE(a.Started());
    HWND mainA = MinimisedByUser(a);
    ASSERT_NE(mainA, nullptr);
    const std::vector<std::string> documentsA = Lines(a.Dump(mainA), "child");
    ASSERT_TRUE(ClickCaptionInFront(mainC, schemeC));
    c.TakeInput();
    if (way.changed) {
      UserChord(VK_CONTROL, 'A');
      UserKey(VK_RIGHT);
      c.TakeInput();
    }
    ASSERT_TRUE(ClickCloseButton(mainC));
    if (way.changed) {
      ASSERT_TRUE(WaitUntil([&] { return c.HasMessageBox(); })) << "C asks";
      HWND question = c.FindBox();
      ASSERT_TRUE(WaitForFocus(question));
      UserKey(VK_TAB);
      UserKey(VK_RETURN);
    }
    EXPECT_EQ(c.ExitCode(), 0u) << "C ended";
    b.TakeUpNews(mainB);
    EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == mainB; }))
        << "B in front, not " << WindowOfWhom(GetForegroundWindow(), {{"A", a.ProcessId()}, {"B", b.ProcessId()}});
    EXPECT_TRUE(WaitForFocus(schemeB)) << "the keyboard in B's scheme";
    way.typeIntoB();
    b.TakeInput();
    EXPECT_EQ(Lines(b.Dump(mainB), "child"), std::vector<std::string>{way.shownB}) << way.keysB << " in B";
    EXPECT_TRUE(IsIconic(mainA)) << "A stays minimised";
    EXPECT_EQ(Lines(a.Dump(mainA), "child"), documentsA) << "A took no key";
    EXPECT_EQ(a.CloseAndWait(mainA), 0u);
  }
  ASSERT_TRUE(ClickCloseButton(mainB));
  EXPECT_EQ(b.AnswerMessageBox(IDNO), L"Файл \"dalv under the box.dalv\" не сохранен! Сохранить?");
  EXPECT_EQ(b.ExitCode(), 0u);
  DeleteFileW(fileB.c_str());
  DeleteFileW(fileC.c_str());
}
