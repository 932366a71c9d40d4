// The numbers of an analysis window's table through the real program: the transient of a step
// into a lag of gain 1e-7, copied with the user's Ctrl+C and exported, reads back to the very
// samples the window holds (six decimals wrote every one of them as 0).
#include <windows.h>

#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <vector>

#include "analysis/transient_run.h"
#include "blocks/sampling.h"
#include "model/dalv_file.h"
#include "model/points.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "model/stream.h"
#include "program_runner.h"
#include "support/block_harness.h"

namespace {

constexpr int kTableNumbersExportCommand = 59255;

// The step_lag fixture with its lag's gain made 1e-7, saved as `path`; false when it would not.
bool SaveTenMillionthLag(const std::wstring& path) {
  CMemoryStream bytes;
  Scheme scheme;
  if (!bytes.LoadFromFile(reinterpret_cast<const char16_t*>(DALV_TRANSIENT_FIXTURE)) ||
      ReadDalvSignature(&bytes) != DalvFileResult::Ok || ReadDalvScheme(&bytes, &scheme) != DalvFileResult::Ok)
    return false;
  blk::Block* lag = scheme.firstBlock;
  while (lag && std::string(lag->GetClassName()) != "Aperiodic") lag = lag->next;
  if (!lag) return false;
  BlockHarness::SetTexts(lag, {u"1e-7", u"2"});
  return SaveDalvFile(reinterpret_cast<const char16_t*>(path.c_str()), &scheme) == DalvSaveResult::Ok;
}

// The samples of the scheme's one point in the window's run: its default step and period.
std::vector<double> WindowSamples(const std::wstring& path, double& step) {
  CMemoryStream bytes;
  Scheme scheme;
  std::vector<double> samples;
  if (!bytes.LoadFromFile(reinterpret_cast<const char16_t*>(path.c_str())) ||
      ReadDalvSignature(&bytes) != DalvFileResult::Ok || ReadDalvScheme(&bytes, &scheme) != DalvFileResult::Ok ||
      scheme.Check())
    return samples;
  ArrayOf<blk::Point*> points;
  scheme.CollectPoints(points);
  if (points.count != 1) return samples;
  ApplyDefaultStep(scheme.GetMaxDT());
  ApplyDefaultPeriod();
  if (scheme.Reset(g_calcStep)) return samples;
  ArrayOf<HtPlot*> plots;
  plots.Add(MakePlot(points.items[0]));
  TransientRun run;
  run.root = &scheme;
  run.step = step = g_calcStep;
  run.period = g_calcPeriod;
  if (RunPeriod(run, plots, nullptr) == RunResult::kCompleted)
    samples.assign(plots.items[0]->samples, plots.items[0]->samples + plots.items[0]->count);
  FreePlots(plots);
  return samples;
}

// Whether the cell, the whole of it, reads as `value` itself.
::testing::AssertionResult CellReadsBack(const std::string& cell, double value) {
  double read = 0;
  const std::from_chars_result r = std::from_chars(cell.data(), cell.data() + cell.size(), read);
  if (r.ec != std::errc() || r.ptr != cell.data() + cell.size() || read != value)
    return ::testing::AssertionFailure() << "\"" << cell << "\" is not " << value;
  return ::testing::AssertionSuccess();
}

// Each row of the table (UTF-16 bytes): its time i * step and the window's sample i.
void ExpectTableReadsBack(const std::string& utf16, const std::vector<double>& samples, double step, const char* what) {
  const std::vector<std::vector<std::string>> rows = Rows(utf16);
  ASSERT_EQ(rows.size(), samples.size() + 1) << what;
  EXPECT_EQ(rows[0], (std::vector<std::string>{"t", "y"})) << what;
  for (size_t i = 0; i < samples.size(); ++i) {
    const std::vector<std::string>& row = rows[i + 1];
    ASSERT_EQ(row.size(), 2u) << what << " row " << i;
    ASSERT_TRUE(CellReadsBack(row[0], static_cast<double>(i) * step)) << what << " row " << i;
    ASSERT_TRUE(CellReadsBack(row[1], samples[i])) << what << " row " << i;
  }
}

}  // namespace

TEST_F(ProgramTest, TransientTableOfATenMillionthReadsBackTheWindowsSamples) {
  BuildBlockPalette();
  const std::wstring scheme = TempFolder() + L"dalv ten millionth lag.dalv";
  const std::wstring exportPath = TempFolder() + L"dalv ten millionth lag.xls";
  DeleteFileW(exportPath.c_str());
  ASSERT_TRUE(SaveTenMillionthLag(scheme));
  double step = 0;
  const std::vector<double> samples = WindowSamples(scheme, step);
  ASSERT_GT(samples.size(), 1000u);
  EXPECT_NEAR(samples.back(), 1e-7, 1e-9) << "the lag has settled near its gain";

  Program program(L"\"" + scheme + L"\"", {exportPath});
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  HWND window = RunTransientByUser(program, main);
  ASSERT_TRUE(IsWindow(window));

  const std::string copied = CopyTransientTable(main);
  ExpectTableReadsBack(copied, samples, step, "Ctrl+C");

  PostMessageW(window, WM_COMMAND, kTableNumbersExportCommand, 0);
  program.Dump(main);
  const std::string exported = ReadBytes(exportPath);
  ASSERT_GE(exported.size(), 2u);
  EXPECT_EQ(exported.substr(0, 2), "\xFF\xFE");
  EXPECT_EQ(exported.substr(2), copied) << "the file holds the copied table";
  EXPECT_EQ(program.CloseAndWait(main), 0u);
  DeleteFileW(exportPath.c_str());
  DeleteFileW(scheme.c_str());
}
