// A long table copied in the real program with real clicks: a phase portrait of 1.7 million points,
// set up in its dialog by keys and clicks, copied by the ribbon's "Копировать". The copy answers at
// once with its progress in the portrait's window; the program takes a click on a ribbon tab
// meanwhile; "Отмена" stops the copy and the clipboard keeps what it held before (nothing half
// copied). The portrait goes on: "Далее" computes it to 3.4 million points, whose copy is too large
// for the clipboard and is refused with a word at once, the clipboard again as it was.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "program_runner.h"

namespace {

constexpr int kCopyCommand = 16810;
constexpr int kPortraitCommand = 64206;
constexpr int kPortraitNextCommand = 25518;
constexpr wchar_t kLongStep[] = L"0.001";
constexpr wchar_t kLongPeriod[] = L"1700";
// Computing millions of steps takes longer than a window takes to come.
constexpr DWORD kComputeWaitMs = 8 * kWaitMs;
const wchar_t kClipboardBefore[] = L"the clipboard before the copy";

// The portrait's window once it is idle, computed to `endTime` (as the dump writes it), and its
// points; null when it is not within the wait (its last dump lines are said).
HWND WaitForPortrait(Program& program, HWND main, const std::string& endTime, long long& points) {
  std::string last;
  for (DWORD until = GetTickCount() + kComputeWaitMs; GetTickCount() < until; Sleep(200)) {
    const std::vector<std::string> dump = program.Dump(main);
    const std::vector<std::string> portrait = Lines(dump, "portrait");
    const std::vector<std::string> trajectory = Lines(dump, "trajectory");
    if (portrait.size() != 1 || trajectory.size() != 1) continue;
    last = portrait[0] + " / " + trajectory[0];
    const std::vector<std::string> fields = DumpFields(portrait[0]);
    if (fields[1] != "0" || fields[2] != endTime) continue;
    points = std::stoll(DumpFields(trajectory[0]).back());
    return reinterpret_cast<HWND>(static_cast<intptr_t>(std::stoll(fields[0])));
  }
  std::fprintf(stderr, "The portrait to %s did not come; at last: %s\n", endTime.c_str(), last.c_str());
  return nullptr;
}

TEST_F(ProgramTest, ALongPortraitsCopyShowsItsProgressAnswersAndStopsLeavingTheClipboardAsItWas) {
  Program program(L"\"" DALV_PORTRAIT_FIXTURE L"\"");
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  ASSERT_NE(OpenedDocument(program), nullptr);
  ASSERT_TRUE(ClickRibbonTab(program, main, u8"Главная"));
  program.TakeInput();
  ASSERT_TRUE(ClickRibbonButton(program, main, kPortraitCommand));
  HWND setup = program.FindForm(L"Настройка фазового портрета");
  ASSERT_NE(setup, nullptr);
  const std::vector<HWND> lists = Children(setup, L"SysListView32");
  const std::vector<HWND> edits = Children(setup, L"Edit");
  ASSERT_GE(lists.size(), 2u);
  ASSERT_GE(edits.size(), 2u);
  UserClicks(lists[0], POINT{12, 8}, 1);  // X: the first point, "x"
  UserClicks(lists[1], POINT{12, 8}, 1);  // Y: "dX/dt"
  program.TakeInput();
  UserTypeOverField(program, edits[0], kLongStep);
  UserTypeOverField(program, edits[1], kLongPeriod);
  HWND ok = ChildWithText(setup, L"Button", L"OK");
  ASSERT_NE(ok, nullptr);
  ASSERT_TRUE(WaitUntil([ok] { return IsWindowEnabled(ok) != FALSE; })) << "OK, with both points chosen";
  UserClicks(ok, POINT{20, 10}, 1);
  long long points = 0;
  HWND portrait = WaitForPortrait(program, main, "1700", points);
  ASSERT_NE(portrait, nullptr);
  ASSERT_GE(points, 1700000);

  // The copy answers at once with its progress in the portrait's window.
  PutTextOnClipboard(kClipboardBefore);
  ASSERT_TRUE(ClickRibbonButton(program, main, kCopyCommand));
  std::vector<std::string> transfer;
  ASSERT_TRUE(WaitUntil([&] { return (transfer = TableTransferFields(program, main)).size() == 5 && transfer[3] == "1"; }))
      << "no progress of the copy showed";
  EXPECT_EQ(std::stoll(transfer[2]), points + 2) << "the rows of the table";
  HWND stop = ShownChildWithText(portrait, L"Отмена");
  ASSERT_NE(stop, nullptr);

  // The program takes other input meanwhile: a click on another ribbon tab shows that tab.
  std::string otherTab;
  for (const std::string& line : Lines(program.Dump(main), "tab"))
    if (DumpFields(line)[0] != u8"Главная") otherTab = DumpFields(line)[0];
  ASSERT_FALSE(otherTab.empty());
  ASSERT_TRUE(ClickRibbonTab(program, main, otherTab));
  program.TakeInput();
  std::vector<std::string> dump = program.Dump(main);
  ASSERT_EQ(Lines(dump, "category"), std::vector<std::string>{otherTab});
  ASSERT_EQ(Lines(dump, "transfer").size(), 1u) << "the copy ended before the test could stop it";
  const long long written = std::stoll(DumpFields(Lines(dump, "transfer")[0])[1]);
  EXPECT_LT(written, points + 2);

  // "Отмена" stops it: the clipboard keeps what it held, the window shows the portrait again.
  RECT r;
  GetClientRect(stop, &r);
  UserClicks(stop, POINT{r.right / 2, r.bottom / 2}, 1);
  ASSERT_TRUE(TableTransfersEnded(program, main)) << "the copy did not end";
  EXPECT_TRUE(ClipboardWideText() == kClipboardBefore) << "the stopped copy changed the clipboard";
  EXPECT_EQ(ShownChildWithText(portrait, L"Отмена"), nullptr);
  EXPECT_FALSE(program.HasMessageBox());

  // The portrait goes on: "Далее" computes another period; its copy is too large for the clipboard
  // and is refused with a word before any row is written.
  HWND next = ToolbarButton(portrait, kPortraitNextCommand);
  ASSERT_NE(next, nullptr) << "\"Далее\" shows again";
  UserClicks(next, POINT{10, 10}, 1);
  ASSERT_NE(WaitForPortrait(program, main, "3400", points), nullptr);
  ASSERT_TRUE(ClickRibbonTab(program, main, u8"Главная"));
  program.TakeInput();
  ASSERT_TRUE(ClickRibbonButton(program, main, kCopyCommand));
  EXPECT_EQ(program.AnswerMessageBox(), L"Таблица слишком велика для буфера обмена (строк: " +
                                            std::to_wstring(points + 2) +
                                            L"). Сохраните её в файл командой «Экспорт в Excel».");
  EXPECT_TRUE(ClipboardWideText() == kClipboardBefore) << "the refused copy changed the clipboard";
  EXPECT_TRUE(Lines(program.Dump(main), "transfer").empty());
  EXPECT_EQ(program.CloseAndWait(main), 0u);
}

}  // namespace
