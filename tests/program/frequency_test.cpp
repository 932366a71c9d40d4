// The frequency analyses and syntheses of the real program driven from outside, on schemes built
// here from the engine's blocks, points chosen by keyboard: the log frequency table of two curves
// in rad/s and Hz and its export, the hodograph's table and the harmonic balance's text, the copied
// W(s) of a closed loop, and the saved structures of a typed W(s) and of a controller, each against
// the committed Octave and scipy references (tools/gen_frequency_reference.*); and the log frequency
// pictures' "0" labels clear of the abscissa as the window first opens.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <initializer_list>
#include <string>
#include <vector>

#include "analysis/circuit_dialog.h"
#include "analysis/contour_transfer_form.h"
#include "analysis/lfr.h"
#include "analysis/lfr_form.h"
#include "app/commands.h"
#include "model/dalv_file.h"
#include "model/format.h"
#include "model/parameter.h"
#include "model/points.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "program_runner.h"
#include "support/block_harness.h"
#include "support/frequency_checks.h"
#include "support/metafile_texts_ui.h"
#include "support/path_blocks.h"
#include "support/reference_data.h"
#include "support/stream_builder.h"

namespace {

constexpr int kAmplitudeBoxWidth = 1000;  // the width the references tabulate
constexpr double kPi = 3.14159265358979323846;

// A scheme of the engine's blocks, saved as a ".dalv" file in the temporary folder.
class SchemeFile {
 public:
  SchemeFile() { BuildBlockPalette(); }
  ~SchemeFile() {
    if (!path_.empty()) DeleteFileW(path_.c_str());
  }
  // A block of the class with its parameter texts in list order, placed on a grid.
  blk::Block* Add(const char* className, std::initializer_list<const char16_t*> texts = {}) {
    blk::Block* b = harness_.Create(className);
    if (!b) return nullptr;
    BlockHarness::SetTexts(b, texts);
    b->x = 40 + 160 * (placed_ % 6);
    b->y = 60 + 120 * (placed_ / 6);
    ++placed_;
    return b;
  }
  blk::Block* Point(const char16_t* name) {
    auto* p = static_cast<blk::Point*>(Add("Point"));
    p->SetName(name);
    return p;
  }
  // Each block feeds input 0 of the next.
  static void Chain(std::initializer_list<blk::Block*> blocks) {
    blk::Block* previous = nullptr;
    for (blk::Block* b : blocks) {
      if (previous) BlockHarness::Connect(previous, 0, b, 0);
      previous = b;
    }
  }
  std::wstring Save(const wchar_t* name) {
    path_ = TempFolder() + name;
    WriteBytes(path_, SchemeFileBytes(harness_.scheme));
    return path_;
  }

 private:
  BlockHarness harness_;
  std::wstring path_;
  int placed_ = 0;
};

// Field `field` of the first dump line of that key ("<none>" without one).
std::string DumpField(Program& program, HWND main, const char* key, size_t field) {
  std::vector<std::string> lines = Lines(program.Dump(main), key);
  if (lines.empty()) return "<none>";
  std::vector<std::string> fields = DumpFields(lines[0]);
  return field < fields.size() ? fields[field] : "<none>";
}

HWND Handle(const std::string& field) {
  return reinterpret_cast<HWND>(static_cast<intptr_t>(std::stoll(field.substr(0, field.find('\t')))));
}

// Selects the named point of a list by keyboard (Home, then Down) until the dump's field shows it.
void ChoosePoint(Program& program, HWND main, HWND list, const char* key, size_t field, const std::string& name) {
  PostMessageW(list, WM_KEYDOWN, VK_HOME, 0);
  for (int i = 0; i < 8 && DumpField(program, main, key, field) != name; ++i)
    PostMessageW(list, WM_KEYDOWN, VK_DOWN, 0);
  ASSERT_EQ(DumpField(program, main, key, field), name) << key;
}

void Click(HWND form, HWND button) {
  PostMessageW(form, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

void WaitGone(HWND window) {
  for (DWORD until = GetTickCount() + kWaitMs; IsWindow(window) && GetTickCount() < until;) Sleep(20);
}

void TypeInto(HWND edit, const wchar_t* text) {
  SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
  SendMessageW(edit, EM_SETMODIFY, TRUE, 0);
}

// The contour dialog of a command: the two points chosen by keyboard, `fill` for the rest, OK.
template <typename Fill>
void RunContour(Program& program, HWND main, int command, const wchar_t* title, const char* from, const char* to,
                Fill fill) {
  PostMessageW(main, WM_COMMAND, static_cast<WPARAM>(command), 0);
  HWND dialog = program.FindForm(title);
  ASSERT_NE(dialog, nullptr) << Utf8(title);
  const std::vector<std::string> contour = DumpFields(Lines(program.Dump(main), "contour").at(0));
  ASSERT_EQ(contour.size(), 8u);
  ChoosePoint(program, main, Handle(contour[6]), "contour", 2, from);
  ChoosePoint(program, main, Handle(contour[7]), "contour", 3, to);
  fill(dialog);
  PostMessageW(dialog, WM_COMMAND, kCircuitOkCommand, 0);
  WaitGone(dialog);
  ASSERT_FALSE(IsWindow(dialog)) << Utf8(title);
}

void RunContour(Program& program, HWND main, int command, const wchar_t* title, const char* from, const char* to) {
  RunContour(program, main, command, title, from, to, [](HWND) {});
}

// The MDI child resized until the dump's amplitude box is `width` pixels wide. A child is not
// made wider than the screen lets its frame grow, and the main window, maximised or not, may be
// smaller than the screen without a window manager: it gets the whole screen first.
int FitAmplitudeBox(Program& program, HWND main, HWND window, int width) {
  ShowWindow(main, SW_RESTORE);
  const SIZE screen = ScreenSize();
  SetWindowPos(main, nullptr, 0, 0, screen.cx, screen.cy, SWP_NOZORDER);
  SendMessageW(GetParent(window), WM_MDIRESTORE, reinterpret_cast<WPARAM>(window), 0);
  int shown = -1;
  for (int i = 0; i < 5; ++i) {
    shown = std::stoi(DumpField(program, main, "lfr", 2));
    if (shown == width) break;
    RECT r;
    GetWindowRect(window, &r);
    SetWindowPos(window, nullptr, 0, 0, r.right - r.left + width - shown, 700, SWP_NOZORDER);
  }
  return shown;
}

// The child of `parent` whose client area is width x height, the highest on the screen.
HWND ChildOfSize(HWND parent, int width, int height) {
  HWND found = nullptr;
  LONG top = LONG_MAX;
  for (HWND child : Children(parent, L"MainClass")) {
    RECT client, screen;
    GetClientRect(child, &client);
    GetWindowRect(child, &screen);
    if (client.right == width && client.bottom == height && screen.top < top) {
      found = child;
      top = screen.top;
    }
  }
  return found;
}

// The difference of two angles in degrees brought within (-180, 180].
double AngleDifference(double a, double b) { return std::remainder(a - b, 360.0); }

// Each row of the copied log frequency table against the references: the frequency (ω or ω/2π)
// to 1e-14 of itself and both curves' dB and degrees within 1e-9, the phase modulo 360: the
// engine's own agreement with scipy, which the cells keep whole (six decimals would miss it).
void ExpectLfrTable(const std::vector<std::vector<std::string>>& rows, double frequencyDivisor) {
  const std::vector<double>& w = FrequencyScipy().Get("lfr.w");
  ASSERT_EQ(w.size(), static_cast<size_t>(kAmplitudeBoxWidth));
  ASSERT_EQ(rows.size(), w.size() + 1);
  ASSERT_EQ(rows[0].size(), 5u);
  const char* curves[] = {"lfr.band", "lfr.neg"};
  for (size_t i = 0; i < w.size(); ++i) {
    const std::vector<std::string>& row = rows[i + 1];
    ASSERT_EQ(row.size(), 5u) << "row " << i;
    ASSERT_NEAR(std::stod(row[0]), w[i] / frequencyDivisor, 1e-14 * w[i] / frequencyDivisor) << "row " << i;
    for (size_t k = 0; k < 2; ++k) {
      const std::string name = curves[k];
      ASSERT_NEAR(std::stod(row[1 + 2 * k]), FrequencyScipy().Get(name + ".db")[i], 1e-9) << name << " row " << i;
      ASSERT_NEAR(AngleDifference(std::stod(row[2 + 2 * k]), FrequencyScipy().Get(name + ".deg")[i]), 0.0, 1e-9)
          << name << " row " << i << ": " << row[2 + 2 * k];
    }
  }
}

TEST_F(ProgramTest, LogFrequencyTableOfTwoCurvesInBothUnitsAndItsExport) {
  // a -> (s + 3)/(s² + 0.4s + 4)·e^(−0.1s) -> b, and a -> −2/(s + 1) -> c.
  SchemeFile file;
  blk::Block* generator = file.Add("IdentityGenerator");
  SchemeFile::Chain({generator, file.Point(u"a")});
  SchemeFile::Chain({generator, file.Add("Forcing", {u"3", u"1/3"}), file.Add("Oscillatory", {u"0.25", u"0.5", u"0.1"}),
                     file.Add("Delay", {u"1", u"0.1"}), file.Point(u"b")});
  SchemeFile::Chain({generator, file.Add("Aperiodic", {u"-2", u"1"}), file.Point(u"c")});
  const std::wstring scheme = file.Save(L"dalv frequency responses.dalv");
  const std::wstring exportPath = TempFolder() + L"dalv frequency responses.xls";
  DeleteFileW(exportPath.c_str());
  Program program(L"\"" + scheme + L"\"", {exportPath});
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  RunContour(program, main, CMD_FREQUENCY_RESPONSE, L"Контур для построения ЛАЧХ/ФЧХ", "a", "b");
  RunContour(program, main, CMD_FREQUENCY_RESPONSE, L"Контур для построения ЛАЧХ/ФЧХ", "a", "c");
  std::vector<std::string> dump = program.Dump(main);
  ASSERT_EQ(Lines(dump, "curve").size(), 2u) << "one window, two curves";
  HWND window = Handle(DumpFields(Lines(dump, "lfr").at(0))[1]);

  // The cursor at the column of ω = 1 (the window as it opens, for the picture).
  const std::vector<std::string> lfr = DumpFields(Lines(dump, "lfr").at(0));
  const int boxWidth = std::stoi(lfr[2]);
  HWND amplitudeBox = ChildOfSize(window, boxWidth, std::stoi(lfr[3]));
  ASSERT_NE(amplitudeBox, nullptr);
  const int cursor = static_cast<int>(std::lround(2.0 * boxWidth / 7.0));  // log10 ω = 0 on [-2, 5]
  PostMessageW(amplitudeBox, WM_MOUSEMOVE, 0, MAKELPARAM(cursor, 20));
  EXPECT_EQ(DumpField(program, main, "lfr", 9), std::to_string(cursor));
  EXPECT_TRUE(SaveScreenshot(window, u"program_lfr_two_curves.png"));
  ASSERT_EQ(FitAmplitudeBox(program, main, window, kAmplitudeBoxWidth), kAmplitudeBoxWidth);

  PostMessageW(main, WM_COMMAND, CMD_COPY, 0);
  ASSERT_TRUE(TableTransfersEnded(program, main));
  const std::string radians = ClipboardUtf16();
  std::vector<std::vector<std::string>> rows = Rows(radians);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0][0], u8"f [рад/сек]");
  EXPECT_EQ(rows[0][1], u8"Амл. a - b [дБ]");
  ExpectLfrTable(rows, 1.0);

  // The export through the scripted save dialog: the same table in UTF-16 after the mark.
  PostMessageW(window, WM_COMMAND, kLfrExportCommand, 0);
  ASSERT_TRUE(TableTransfersEnded(program, main));
  EXPECT_EQ(ReadBytes(exportPath), std::string("\xFF\xFE", 2) + radians);
  DeleteFileW(exportPath.c_str());

  // Hz: the frequency column divided by 2π, the rest the same.
  HWND frequencyUnit = Handle(DumpFields(Lines(program.Dump(main), "lfrunits").at(0))[1]);
  SendMessageW(frequencyUnit, CB_SETCURSEL, 1, 0);
  PostMessageW(window, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(frequencyUnit), CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(frequencyUnit));
  ASSERT_EQ(DumpField(program, main, "lfr", 6), "1") << "the frequency unit";
  PostMessageW(main, WM_COMMAND, CMD_COPY, 0);
  ASSERT_TRUE(TableTransfersEnded(program, main));
  rows = Rows(ClipboardUtf16());
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0][0], u8"f [Гц]");
  ExpectLfrTable(rows, 2 * kPi);

  EXPECT_FALSE(program.HasMessageBox());
  EXPECT_EQ(program.CloseAndWait(main), 0u);
}

// W(jω) of the committed zero-pole-gain form.
std::complex<double> ZeroPoleResponse(const std::string& name, double omega) {
  const std::complex<double> s(0.0, omega);
  std::complex<double> w = FrequencyOctave().Get(name + ".gain").at(0);
  const std::vector<double>& zeros = FrequencyOctave().Get(name + ".zeros");
  const std::vector<double>& poles = FrequencyOctave().Get(name + ".poles");
  for (size_t i = 0; i + 1 < zeros.size(); i += 2) w *= s - std::complex<double>(zeros[i], zeros[i + 1]);
  for (size_t i = 0; i + 1 < poles.size(); i += 2) w /= s - std::complex<double>(poles[i], poles[i + 1]);
  return w;
}

TEST_F(ProgramTest, HodographTableAndTheHarmonicBalanceOfARelayLoop) {
  // a -> 1/(s² + s + 4.25) -> b, and c -> ideal relay -> 1/(s(s + 1)(s + 2)) -> d.
  const double t = 1.0 / std::sqrt(4.25);
  SchemeFile file;
  blk::Block* generator = file.Add("IdentityGenerator");
  const std::u16string k = FormatString(u"%.17g", 1.0 / 4.25), time = FormatString(u"%.17g", t),
                       damping = FormatString(u"%.17g", t / 2.0);
  SchemeFile::Chain({generator, file.Point(u"a")});
  SchemeFile::Chain({generator, file.Add("Oscillatory", {k.c_str(), time.c_str(), damping.c_str()}), file.Point(u"b")});
  SchemeFile::Chain({generator, file.Point(u"c")});
  SchemeFile::Chain({generator, file.Add("Relay2"), file.Add("Integral", {u"1"}), file.Add("Aperiodic", {u"1", u"1"}),
                     file.Add("Aperiodic", {u"0.5", u"0.5"}), file.Point(u"d")});
  Program program(L"\"" + file.Save(L"dalv frequency hodograph.dalv") + L"\"");
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  RunContour(program, main, CMD_HODOGRAPH, L"Контур для построения годографа", "a", "b");
  RunContour(program, main, CMD_HODOGRAPH, L"Контур для построения годографа", "c", "d", [&](HWND dialog) {
    HWND harmonic = ChildWithText(dialog, L"Button", L"Исследование нелинейной системы методом гарбаланса");
    ASSERT_NE(harmonic, nullptr);
    SendMessageW(harmonic, BM_CLICK, 0, 0);
    ASSERT_EQ(DumpField(program, main, "contour", 4), "1") << "harmonic balance ticked";
  });
  std::vector<std::string> dump = program.Dump(main);
  ASSERT_EQ(Lines(dump, "curve").size(), 2u) << "one window, two curves";
  const std::vector<std::string> hodograph = DumpFields(Lines(dump, "hodograph").at(0));
  HWND window = Handle(hodograph[1]);
  EXPECT_EQ(hodograph[5] + hodograph[6] + hodograph[7], "111") << "-1/Wнч(A) down and enabled, text pane shown";

  // Every row of the first curve: W(jω) of hodo.osc at the row's ω. The cells hold the window's
  // values whole, so the slack is the engine's own (its response against the zero-pole form's to
  // 1e-9 of itself); "%g" cells, six digits, were good to 1e-5 only.
  PostMessageW(main, WM_COMMAND, CMD_COPY, 0);
  ASSERT_TRUE(TableTransfersEnded(program, main));
  const std::vector<std::vector<std::string>> rows = Rows(ClipboardUtf16());
  ASSERT_GT(rows.size(), 100u);
  EXPECT_EQ(rows[0][0], u8"a - b. Ампл.");
  size_t checked = 0;
  for (size_t i = 1; i < rows.size(); ++i) {
    const std::vector<std::string>& row = rows[i];
    ASSERT_GE(row.size(), 3u) << i;
    if (row[0].empty()) continue;
    const double omega = std::stod(row[2]), amplitude = std::stod(row[0]), phase = std::stod(row[1]);
    const std::complex<double> w = ZeroPoleResponse("hodo.osc", omega);
    ASSERT_NEAR(amplitude, std::abs(w), 1e-9 * std::abs(w)) << "row " << i << " ω " << omega;
    ASSERT_NEAR(AngleDifference(phase, std::arg(w) * 180 / kPi), 0.0, 1e-9 * 180) << "row " << i << " ω " << omega;
    ++checked;
  }
  EXPECT_GT(checked, 100u);

  // The relay loop's oscillation in the text pane: ω and A within 2.5 % of Octave's margin (the
  // critical gain K and its ω; an ideal relay of height 1 gives A = 4/(πK)).
  HWND pane = Children(window, L"Edit").at(0);
  wchar_t text[512] = {};
  SendMessageW(pane, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text));
  const std::wstring shown = text;
  const std::wstring head = L"График c - d: Устойчивые колебания: ω=";
  ASSERT_EQ(shown.rfind(head, 0), 0u) << Utf8(shown);
  EXPECT_EQ(SendMessageW(pane, EM_GETFIRSTVISIBLELINE, 0, 0), 0) << "the conclusion in sight";
  const size_t amplitudeAt = shown.find(L"Ампл.=");
  ASSERT_NE(amplitudeAt, std::wstring::npos) << Utf8(shown);
  const std::vector<double>& margin = FrequencyOctave().Get("margin.relay");
  ASSERT_EQ(margin.size(), 2u);
  EXPECT_NEAR(std::stod(shown.substr(head.size())), margin[1], 0.025 * margin[1]) << Utf8(shown);
  const double amplitude = 4.0 / (kPi * margin[0]);
  EXPECT_NEAR(std::stod(shown.substr(amplitudeAt + 6)), amplitude, 0.025 * amplitude) << Utf8(shown);
  EXPECT_TRUE(SaveScreenshot(window, u"program_hodograph_relay.png"));
  EXPECT_FALSE(program.HasMessageBox());
  EXPECT_EQ(program.CloseAndWait(main), 0u);
}

// The hodograph window's text pane has the keyboard: Ctrl+O, the document shortcut, opens its
// (scripted) dialog and the scheme chosen there, and the key types no "o" into the pane.
TEST_F(ProgramTest, CtrlOInTheHodographsTextPaneOpensASchemeAndTypesNothing) {
  SchemeFile file;
  blk::Block* generator = file.Add("IdentityGenerator");
  SchemeFile::Chain({generator, file.Point(u"c")});
  SchemeFile::Chain({generator, file.Add("Relay2"), file.Add("Integral", {u"1"}), file.Add("Aperiodic", {u"1", u"1"}),
                     file.Add("Aperiodic", {u"0.5", u"0.5"}), file.Point(u"d")});
  Program program(L"\"" + file.Save(L"dalv frequency ctrl o.dalv") + L"\"", {DALV_PLOOP_PATH});
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  RunContour(program, main, CMD_HODOGRAPH, L"Контур для построения годографа", "c", "d", [&](HWND dialog) {
    HWND harmonic = ChildWithText(dialog, L"Button", L"Исследование нелинейной системы методом гарбаланса");
    ASSERT_NE(harmonic, nullptr);
    SendMessageW(harmonic, BM_CLICK, 0, 0);
  });
  HWND window = Handle(DumpFields(Lines(program.Dump(main), "hodograph").at(0))[1]);
  HWND pane = Children(window, L"Edit").at(0);
  auto paneText = [pane] {
    wchar_t text[512] = {};
    SendMessageW(pane, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text));
    return std::wstring(text);
  };
  const std::wstring before = paneText();
  ASSERT_FALSE(before.empty());
  UserClicks(pane, POINT{20, 8}, 1);
  ASSERT_TRUE(WaitForFocus(pane));
  UserChord(VK_CONTROL, VK_HOME);
  UserChord(VK_CONTROL, 'O');
  EXPECT_TRUE(WaitUntil([&] {
    for (const std::string& child : Lines(program.Dump(main), "child"))
      if (child.find("\tploop.dalv\t") != std::string::npos) return true;
    return false;
  })) << "the chosen scheme opened";
  program.Dump(main);
  EXPECT_EQ(Utf8(paneText()), Utf8(before)) << "nothing typed into the pane";
  EXPECT_FALSE(program.HasMessageBox());
  EXPECT_EQ(program.CloseAndWait(main), 0u);
}

TEST_F(ProgramTest, TransferFunctionOfAClosedLoopCopiedAsText) {
  // a -> Substractor -> 2/s -> 1/(s + 1) -> b, the output fed back: 2/(s² + s + 2).
  SchemeFile file;
  blk::Block* generator = file.Add("IdentityGenerator");
  blk::Block* difference = file.Add("Substractor");
  blk::Block* lag = file.Add("Aperiodic", {u"1", u"1"});
  SchemeFile::Chain({generator, file.Point(u"a")});
  SchemeFile::Chain({generator, difference, file.Add("Integral", {u"2"}), lag, file.Point(u"b")});
  BlockHarness::Connect(lag, 0, difference, 1);
  Program program(L"\"" + file.Save(L"dalv frequency loop.dalv") + L"\"");
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  PostMessageW(main, WM_COMMAND, CMD_TRANSFER_FUNCTION, 0);
  std::vector<std::string> ws = DumpFields(Lines(program.Dump(main), "ws").at(0));
  HWND window = Handle(ws[1]);
  const std::vector<HWND> lists = Children(window, L"SysListView32");
  ASSERT_EQ(lists.size(), 2u);
  ChoosePoint(program, main, lists[0], "ws", 5, "a");
  ChoosePoint(program, main, lists[1], "ws", 6, "b");
  ASSERT_EQ(DumpField(program, main, "ws", 7), "1") << "\"Вывести\" enabled";
  Click(window, Handle(ws[8]));
  ASSERT_EQ(DumpField(program, main, "ws", 2), "1") << "a result";
  PostMessageW(main, WM_COMMAND, CMD_COPY, 0);
  program.Dump(main);
  const std::string bytes = ClipboardUtf16();
  const std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
  const TransferFunction w = ParseCopiedTransferFunction(reinterpret_cast<const char16_t*>(text.c_str()));
  const std::vector<double> zeros = SortedRoots(w.numerator), poles = SortedRoots(w.denominator);
  const std::vector<double>& octaveZeros = FrequencyOctave().Get("wtext.fb.zeros");
  const std::vector<double>& octavePoles = FrequencyOctave().Get("wtext.fb.poles");
  ASSERT_EQ(zeros.size(), octaveZeros.size()) << Utf8(text);
  ASSERT_EQ(poles.size(), octavePoles.size()) << Utf8(text);
  for (size_t i = 0; i < zeros.size(); ++i) EXPECT_NEAR(zeros[i], octaveZeros[i], 1e-9) << i << " " << Utf8(text);
  for (size_t i = 0; i < poles.size(); ++i) EXPECT_NEAR(poles[i], octavePoles[i], 1e-9) << i << " " << Utf8(text);
  const double gain = w.numerator.coefficients[w.numerator.degree] / w.denominator.coefficients[w.denominator.degree];
  EXPECT_NEAR(gain, FrequencyOctave().Get("wtext.fb.gain").at(0), 1e-9) << Utf8(text);
  EXPECT_TRUE(SaveScreenshot(window, u"program_transfer_function_polynomials.png"));
  HWND factored = ChildWithText(window, L"Button", L"Разложение на множетели");
  ASSERT_NE(factored, nullptr);
  SendMessageW(factored, BM_CLICK, 0, 0);
  EXPECT_EQ(DumpField(program, main, "ws", 3), "1") << "the factored form built";
  EXPECT_TRUE(SaveScreenshot(window, u"program_transfer_function_factors.png"));
  EXPECT_FALSE(program.HasMessageBox());
  EXPECT_EQ(program.CloseAndWait(main), 0u);
}

// The new editor's structure saved through the scripted save dialog, loaded by the engine.
bool SaveNewStructure(Program& program, HWND main, const std::wstring& path, Scheme& scheme) {
  PostMessageW(main, WM_COMMAND, CMD_SAVE, 0);
  program.Dump(main);
  const std::string bytes = ReadBytes(path);
  if (!LoadSchemeFileBytes(scheme, bytes)) return false;
  for (blk::Block* b = scheme.firstBlock; b; b = b->next) b->EvaluateParams();
  return true;
}

// A coefficient as the typed text spells it: in parentheses, so that signs never meet.
std::wstring Term(double c, int power) {
  std::wstring text = L"(" + std::wstring(reinterpret_cast<const wchar_t*>(FormatString(u"%.17g", c).c_str())) + L")";
  if (power == 1) text += L"*s";
  if (power > 1) text += L"*s^" + std::to_wstring(power);
  return text;
}

std::wstring PolynomialText(const std::vector<double>& coefficients) {
  std::wstring text;
  for (size_t i = 0; i < coefficients.size(); ++i) text += (i ? L" + " : L"") + Term(coefficients[i], static_cast<int>(i));
  return text;
}

TEST_F(ProgramTest, StructureSynthesisedFromATypedTransferFunctionIsSavedWithItsResponse) {
  // syn.7: a negative gain, a zero, three poles and a delay.
  const std::string name = "syn.7";
  // Grouped in full: the expression rules group "a / b * c" as a / (b * c).
  std::wstring typed = L"((" + PolynomialText(FrequencyOctave().Get(name + ".num")) + L") / (" +
                       PolynomialText(FrequencyOctave().Get(name + ".den")) + L"))";
  const double delay = FrequencyOctave().Get(name + ".delay").at(0);
  ASSERT_GT(delay, 0.0);
  typed += L" * e^(-" + std::wstring(reinterpret_cast<const wchar_t*>(FormatString(u"%.17g", delay).c_str())) + L"*s)";
  const std::wstring saved = TempFolder() + L"dalv synthesised structure.dalv";
  DeleteFileW(saved.c_str());
  Program program(L"", {saved});
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  PostMessageW(main, WM_COMMAND, CMD_SYNTHESIZE_STRUCTURE, 0);
  HWND box = program.FindForm(L"Синтез структуры");
  ASSERT_NE(box, nullptr);
  std::vector<HWND> edits = Children(box, L"Edit");
  ASSERT_EQ(edits.size(), 1u);
  SendMessageW(edits[0], WM_SETTEXT, 0, reinterpret_cast<LPARAM>(typed.c_str()));
  Click(box, ChildWithText(box, L"Button", L"OK"));
  WaitGone(box);
  // The question, when the structure may be a controller, answered No; then the new editor.
  std::vector<std::string> editor;
  for (DWORD until = GetTickCount() + kWaitMs; editor.empty() && GetTickCount() < until; Sleep(50)) {
    if (program.HasMessageBox()) {
      EXPECT_EQ(program.AnswerMessageBox(IDNO), L"Синтезируемая структура является регулятором?");
      continue;
    }
    for (const std::string& child : Lines(program.Dump(main), "child"))
      if (DumpFields(child).at(5) != "0") editor = DumpFields(child);
  }
  ASSERT_FALSE(editor.empty()) << "an editor with the structure";
  EXPECT_EQ(editor[4], "1") << "the new structure is modified";
  Scheme scheme;
  ASSERT_TRUE(SaveNewStructure(program, main, saved, scheme));
  const TransferFunction built = ChainTransferFunction(scheme);
  const std::vector<double>& omega = FrequencyOctave().Get(name + ".w");
  const std::vector<double>& re = FrequencyOctave().Get(name + ".re");
  const std::vector<double>& im = FrequencyOctave().Get(name + ".im");
  ASSERT_FALSE(omega.empty());
  for (size_t i = 0; i < omega.size(); ++i) {
    const std::complex<double> expected(re[i], im[i]);
    EXPECT_LE(std::abs(EvaluateAt(built, omega[i]) - expected), 1e-6 * std::abs(expected)) << "ω " << omega[i];
  }
  EXPECT_FALSE(program.HasMessageBox());
  EXPECT_EQ(program.CloseAndWait(main), 0u);
  DeleteFileW(saved.c_str());
}

double Gain(blk::Block* block) {
  for (blk::Parameter* p = block->firstParameter; p; p = p->next)
    if (p->kind == blk::PARAM_DOUBLE) return *p->DoubleValue();
  return NAN;
}

TEST_F(ProgramTest, ControllerSynthesisedForALagWithTheTypedTimeConstant) {
  SchemeFile file;
  blk::Block* generator = file.Add("IdentityGenerator");
  SchemeFile::Chain({generator, file.Point(u"a")});
  SchemeFile::Chain({generator, file.Add("Aperiodic", {u"3", u"2"}), file.Point(u"b")});
  const std::wstring saved = TempFolder() + L"dalv synthesised controller.dalv";
  DeleteFileW(saved.c_str());
  Program program(L"\"" + file.Save(L"dalv frequency plant.dalv") + L"\"", {saved});
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  RunContour(program, main, CMD_SYNTHESIZE_CONTROLLER, L"Контур объекта для синтеза регулятора", "a", "b",
             [](HWND dialog) {
               std::vector<HWND> edits = Children(dialog, L"Edit");
               ASSERT_EQ(edits.size(), 1u) << "the time constant";
               TypeInto(edits[0], L"1");
             });
  Scheme scheme;
  ASSERT_TRUE(SaveNewStructure(program, main, saved, scheme));
  std::string classes;
  std::vector<blk::Block*> blocks;
  for (blk::Block* b = scheme.firstBlock; b; b = b->next) {
    classes += std::string(classes.empty() ? "" : " ") + b->GetClassName();
    blocks.push_back(b);
  }
  ASSERT_EQ(classes, "Substractor Proportional Integral Summator");
  const std::vector<double>& num = FrequencyOctave().Get("ctl.pi.num");  // 1/3 + 2/3 s over s
  ASSERT_EQ(num.size(), 2u);
  EXPECT_NEAR(Gain(blocks[1]), num[1], 1e-6);
  EXPECT_NEAR(Gain(blocks[2]), num[0], 1e-6);
  EXPECT_FALSE(program.HasMessageBox());
  EXPECT_EQ(program.CloseAndWait(main), 0u);
  DeleteFileW(saved.c_str());
}

// The P loop's responses from "in" to "out" as the window first opens: the phase falls from 0° at
// once, so its curve leaves no free room beside the row of 0 where the labels stand; "0°" keeps off
// the abscissa all the same, just under it as the amplitude's "0".
TEST_F(ProgramTest, ZeroLabelsOfTheLogFrequencyPicturesKeepOffTheAbscissa) {
  Program program(L"\"" DALV_PLOOP_PATH L"\"");
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  RunContour(program, main, CMD_FREQUENCY_RESPONSE, L"Контур для построения ЛАЧХ/ФЧХ", "in", "out");
  const std::vector<std::string> lfr = DumpFields(Lines(program.Dump(main), "lfr").at(0));
  HWND window = Handle(lfr[1]);
  struct Picture {
    const char* name;
    int command;
    size_t size, range;  // the dump's fields of the picture's size and of its range
    const wchar_t* zero;
  } pictures[] = {{"amplitude", kLfrCopyAmplitudeMetafileCommand, 2, 12, L"0"},
                  {"phase", kLfrCopyPhaseMetafileCommand, 4, 14, L"0°"}};
  for (const Picture& p : pictures) {
    const int width = std::stoi(lfr[p.size]), height = std::stoi(lfr[p.size + 1]);
    double low = std::stod(lfr[p.range]), high = std::stod(lfr[p.range + 1]);
    LfrDrawnRange(low, high);
    const int y0 = LfrValueY(0.0, low, high, height);
    const std::vector<DrawnText> texts = TextsOfVectorCopy(window, p.command, width, height);
    const auto zero = std::find_if(texts.begin(), texts.end(), [&](const DrawnText& t) { return t.text == p.zero; });
    ASSERT_NE(zero, texts.end()) << p.name;
    // The abscissa's 2-pixel pen on the rows y0 and y0 + 1, and the row just above it.
    EXPECT_TRUE(zero->place.bottom < y0 || zero->place.top > y0 + 1)
        << p.name << ": rows " << zero->place.top << " to " << zero->place.bottom << ", abscissa at " << y0;
  }
  EXPECT_TRUE(SaveScreenshot(window, u"program_lfr_ploop.png"));
  EXPECT_EQ(program.CloseAndWait(main), 0u);
}

}  // namespace
