// The analysis windows of the real program driven by a user's clicks and keys: a log-frequency
// unit chosen in one window is shown and drawn in every other, Ctrl+C, which the ribbon's
// "Копировать" does, copies in every analysis window it acts on, and a transient between levels
// no double's span holds is computed and drawn.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/commands.h"
#include "model/dalv_file.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "program_runner.h"
#include "support/block_harness.h"

namespace {

// The fields of the dump line of that key whose field `handleField` is the window's handle.
std::vector<std::string> DumpLineOfWindow(Program& program, HWND main, const char* key, size_t handleField,
                                          HWND window) {
  for (const std::string& line : Lines(program.Dump(main), key)) {
    const std::vector<std::string> fields = DumpFields(line);
    if (fields.size() > handleField && std::stoll(fields[handleField]) == reinterpret_cast<intptr_t>(window))
      return fields;
  }
  return {};
}

HWND HandleField(const std::vector<std::string>& fields, size_t index) {
  return index < fields.size() ? reinterpret_cast<HWND>(static_cast<intptr_t>(std::stoll(fields[index]))) : nullptr;
}

// The "Ед.изм.амплитуды:" list of a log-frequency window (its dump's "lfrunits" line has the
// window's index, then the frequency, amplitude and phase lists); null without one.
HWND AmplitudeUnitList(Program& program, HWND main, HWND window) {
  const std::vector<std::string> lfr = DumpLineOfWindow(program, main, "lfr", 1, window);
  if (lfr.empty()) return nullptr;
  for (const std::string& line : Lines(program.Dump(main), "lfrunits")) {
    const std::vector<std::string> fields = DumpFields(line);
    if (fields[0] == lfr[0]) return HandleField(fields, 2);
  }
  return nullptr;
}

// The clipboard emptied, then the user's Ctrl+C; the first line of the text it then holds ("" when
// none came).
std::string FirstLineCopiedByCtrlC() {
  if (OpenClipboard(nullptr)) {
    EmptyClipboard();
    CloseClipboard();
  }
  UserChord(VK_CONTROL, 'C');
  std::string text;
  WaitUntil([&] { return !(text = ClipboardUtf16()).empty(); });
  const std::vector<std::vector<std::string>> rows = Rows(text);
  if (rows.empty()) return "";
  std::string first;
  for (size_t i = 0; i < rows[0].size(); ++i) first += (i ? "\t" : "") + rows[0][i];
  return first;
}

// Two schemes, a log-frequency window of each; in the front one "K (разы)" chosen in
// "Ед.изм.амплитуды:" by the keys. The other, brought forward, shows it in its list and draws on
// the value ranges of that unit (the amplitude of in → out, K/(s² + s + K), from 0 to about 1), and
// its Ctrl+C copies in it. (It drew «АЧХ [Ед]» as a flat line on its old dB ranges while its list
// still read «дБ (20·lg(K))».)
TEST_F(ProgramTest, AUnitChosenInOneLogFrequencyWindowIsShownAndDrawnInTheOther) {
  const std::wstring first = TempFolder() + L"dalv units first.dalv", second = TempFolder() + L"dalv units second.dalv";
  WriteBytes(first, ReadBytes(DALV_PLOOP_PATH));
  WriteBytes(second, ReadBytes(DALV_PLOOP_PATH));
  Program program(L"\"" + first + L"\"");
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  ASSERT_NE(DocumentTitled(main, L"dalv units first.dalv"), nullptr);
  ASSERT_TRUE(ContourInToOutByUser(program, main, CMD_FREQUENCY_RESPONSE, kLfrContourCaption));
  const HWND firstWindow = ActiveDocumentOf(main);
  program.Drop(main, {second});
  ASSERT_NE(DocumentTitled(main, L"dalv units second.dalv"), nullptr);
  ASSERT_TRUE(ContourInToOutByUser(program, main, CMD_FREQUENCY_RESPONSE, kLfrContourCaption));
  const HWND secondWindow = ActiveDocumentOf(main);
  ASSERT_NE(secondWindow, firstWindow);
  // index, window, box sizes (2 to 5), units (6 to 8), cursor, the frequency view, the amplitude
  // view (12, 13), the phase view
  ASSERT_EQ(DumpLineOfWindow(program, main, "lfr", 1, firstWindow).at(7), "0") << "in dB at first";

  const HWND amplitudeList = AmplitudeUnitList(program, main, secondWindow);
  ASSERT_NE(amplitudeList, nullptr);
  UserClicksMiddle(amplitudeList);
  ASSERT_TRUE(WaitUntil([&] { return SendMessageW(amplitudeList, CB_GETDROPPEDSTATE, 0, 0) != 0; }));
  UserKey(VK_END);
  UserKey(VK_RETURN);
  program.TakeInput();
  const std::vector<std::string> chooser = DumpLineOfWindow(program, main, "lfr", 1, secondWindow);
  ASSERT_EQ(chooser.at(7), "2") << "K (разы) chosen";
  EXPECT_EQ(FirstLineCopiedByCtrlC(), u8"f [рад/сек]\tАмл. in - out [ед.]\tФаза in - out [°]")
      << "Ctrl+C with the keyboard in the unit list";

  ASSERT_TRUE(ClickCaption(firstWindow));
  program.TakeInput();
  const std::vector<std::string> other = DumpLineOfWindow(program, main, "lfr", 1, firstWindow);
  ASSERT_EQ(other.size(), 16u);
  EXPECT_EQ(other[6] + other[7] + other[8], "020") << "the other window's units";
  const HWND otherAmplitudeList = AmplitudeUnitList(program, main, firstWindow);
  EXPECT_EQ(SendMessageW(otherAmplitudeList, CB_GETCURSEL, 0, 0), 2) << "the other window's list";
  EXPECT_EQ(std::stod(other[12]), 0.0) << "the amplitude's range starts at 0";
  EXPECT_GT(std::stod(other[13]), 0.9) << "and ends at the largest amplitude";
  EXPECT_LE(std::stod(other[13]), 1.0);
  if (other[2] == chooser[2]) {
    EXPECT_EQ(other[12] + " " + other[13], chooser[12] + " " + chooser[13]) << "the chooser's ranges";
  }
  EXPECT_TRUE(SaveScreenshot(firstWindow, u"program_lfr_units_of_the_other_window.png"));
  EXPECT_EQ(FirstLineCopiedByCtrlC(), u8"f [рад/сек]\tАмл. in - out [ед.]\tФаза in - out [°]")
      << "the other window copies in the unit it draws in";
  EXPECT_FALSE(program.HasMessageBox());
  EXPECT_EQ(program.CloseAndWait(main), 0u);
  DeleteFileW(first.c_str());
  DeleteFileW(second.c_str());
}

// The phase portrait, log-frequency, hodograph and transfer-function windows of examples/ploop.dalv,
// each brought to the front by Ctrl+F6 and given Ctrl+C: each copies what its "Копировать данные"
// (or "Копировать как текст") copies, as the ribbon's "Копировать" does there. (Only the transient
// window's Ctrl+C copied.)
// A triangle from -1e308 to 1e308 opened from the command line, its transient run by a click on
// "Переходный процесс" and Enter: Ctrl+C copies its samples, every one finite, and the plot shows
// its slopes rising to the top quarter across the run. (The samples were NaN or inf on all rows but
// the first, and the plot drew vertical lines at the minima with no value axis.)
TEST_F(ProgramTest, ATriangleBetweenTheLargestDoublesRunsAndDraws) {
  const std::wstring file = TempFolder() + L"dalv triangle 1e308.dalv";
  {
    Scheme scheme;
    blk::Block* triangle = CreateBlock(&scheme, "TriangleGenerator");
    BlockHarness::SetTexts(triangle, {u"-1e308", u"1", u"1e308", u"1"});
    BlockHarness::Connect(triangle, 0, CreateBlock(&scheme, "Point"), 0);
    ASSERT_EQ(SaveDalvFile(reinterpret_cast<const char16_t*>(file.c_str()), &scheme), DalvSaveResult::Ok);
  }
  Program program(L"\"" + file + L"\"");
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  HWND transient = RunTransientByUser(program, main);
  ASSERT_TRUE(IsWindow(transient));
  const std::vector<std::vector<std::string>> rows = Rows(CopyTransientTable(main));
  ASSERT_GT(rows.size(), 100u);
  for (size_t i = 1; i < rows.size(); ++i) {
    ASSERT_EQ(rows[i].size(), 2u) << i;
    const double v = std::stod(rows[i][1]);
    ASSERT_TRUE(std::isfinite(v) && std::fabs(v) <= 1e308) << "row " << i << ": " << rows[i][1];
  }
  // The plot box: the transient window's widest child with a vertical scroll bar.
  HWND plot = nullptr;
  RECT plotRect = {};
  for (HWND child : Children(transient, L"MainClass")) {
    RECT r;
    GetClientRect(child, &r);
    if ((GetWindowLongW(child, GWL_STYLE) & WS_VSCROLL) && IsWindowVisible(child) && r.right > plotRect.right) {
      plot = child;
      plotRect = r;
    }
  }
  ASSERT_NE(plot, nullptr);
  POINT origin = {0, 0};
  ClientToScreen(plot, &origin);
  OffsetRect(&plotRect, origin.x, origin.y);
  const std::vector<uint32_t> pixels = StillScreenPixels(plotRect, kWaitMs);
  const int width = plotRect.right - plotRect.left, height = plotRect.bottom - plotRect.top;
  ASSERT_EQ(pixels.size(), static_cast<size_t>(width) * height);
  // The curve's black in the plot's top quarter (rows 20 to the quarter, right of the value axis
  // and its labels): the slopes near each peak, a fair part of all columns.
  const int top = 20, quarter = top + (height - 50) / 4, left = 90, right = width - 15;
  int columns = 0;
  for (int x = left; x < right; ++x)
    for (int y = top + 2; y < quarter; ++y)
      if (pixels[static_cast<size_t>(y) * width + x] == 0) {
        ++columns;
        break;
      }
  EXPECT_GT(columns, (right - left) / 8) << "columns with the curve in the top quarter";
  EXPECT_TRUE(SaveScreenshot(main, u"program_triangle_1e308.png"));
  EXPECT_FALSE(program.HasMessageBox());
  EXPECT_EQ(program.CloseAndWait(main), 0u);
  DeleteFileW(file.c_str());
}

TEST_F(ProgramTest, CtrlCCopiesInEveryAnalysisWindowTheRibbonsCopyActsOn) {
  Program program(L"\"" DALV_PLOOP_PATH L"\"");
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  ASSERT_NE(OpenedDocument(program), nullptr);
  PhasePortraitOfOut(program, main);
  ASSERT_TRUE(ContourInToOutByUser(program, main, CMD_FREQUENCY_RESPONSE, kLfrContourCaption));
  ASSERT_TRUE(ContourInToOutByUser(program, main, CMD_HODOGRAPH, kHodographContourCaption));
  const std::string hodographLine = u8"in - out. Ампл.\t";
  EXPECT_EQ(FirstLineCopiedByCtrlC().substr(0, hodographLine.size()), hodographLine) << "the hodograph just opened";
  ASSERT_TRUE(ClickRibbonButton(program, main, CMD_TRANSFER_FUNCTION));
  ASSERT_TRUE(WaitUntil([&] { return !Lines(program.Dump(main), "ws").empty(); }));
  const std::vector<std::string> dump = program.Dump(main);
  const HWND transferFunction = HandleField(DumpFields(Lines(dump, "ws").at(0)), 1);
  // The points the contours chose are chosen here too: "Вывести" computes in → out.
  HWND calculate = ButtonTitled(transferFunction, L"Вывести");
  ASSERT_NE(calculate, nullptr);
  ASSERT_TRUE(WaitUntil([calculate] { return IsWindowEnabled(calculate) != FALSE; }));
  UserClicksMiddle(calculate);
  ASSERT_TRUE(WaitUntil([&] { return DumpFields(Lines(program.Dump(main), "ws").at(0)).at(2) == "1"; }))
      << "W(s) computed";

  const struct {
    const char* name;
    HWND window;
    std::string firstLine;  // its start
  } windows[] = {
      {"phase portrait", HandleField(DumpFields(Lines(dump, "portrait").at(0)), 0), "out : dX/dt\t"},
      {"log frequency", HandleField(DumpFields(Lines(dump, "lfr").at(0)), 1), "f [рад/сек]\t"},
      {"hodograph", HandleField(DumpFields(Lines(dump, "hodograph").at(0)), 1), hodographLine},
      {"transfer function", transferFunction, "W(s) = "},
  };
  for (const auto& w : windows) {
    SCOPED_TRACE(w.name);
    SetForegroundWindow(main);
    for (int i = 0; i < 6 && ActiveDocumentOf(main) != w.window; ++i) {
      UserChord(VK_CONTROL, VK_F6);
      program.TakeInput();
    }
    ASSERT_EQ(ActiveDocumentOf(main), w.window);
    EXPECT_EQ(FirstLineCopiedByCtrlC().substr(0, w.firstLine.size()), w.firstLine);
  }
  EXPECT_FALSE(program.HasMessageBox());
  EXPECT_EQ(program.CloseAndWait(main), 0u);
}

}  // namespace
