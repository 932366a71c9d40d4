// A CodeText that records what it asks of its window, in order: redraws ("A" all, "L1" or "L1-3"
// lines, "F2" from a line down, "C3,1" the caret at column 3 of line 1, "G2" a gutter cell,
// "B3,1" a bracket cell), notifications ("change", "sel", "hover"), "focus", "completion",
// scrolls ("S0,-18") and the clipboard and dialog requests. Scroll-bar settings are kept apart.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "model/format.h"
#include "script/code_text.h"

class RecordingCodeText : public CodeText {
 public:
  int Count(const std::string& entry) const { return static_cast<int>(std::count(log.begin(), log.end(), entry)); }

  void Invalidate(const CodeArea& a) override {
    switch (a.kind) {
      case CodeAreaKind::kAll: log.push_back("A"); break;
      case CodeAreaKind::kLines:
        log.push_back(a.line == a.lastLine ? FormatString("L%d", a.line) : FormatString("L%d-%d", a.line, a.lastLine));
        break;
      case CodeAreaKind::kFromLine: log.push_back(FormatString("F%d", a.line)); break;
      case CodeAreaKind::kCaret: log.push_back(FormatString("C%d,%d", a.column, a.line)); break;
      case CodeAreaKind::kGutterCell: log.push_back(FormatString("G%d", a.line)); break;
      case CodeAreaKind::kBracketCell: log.push_back(FormatString("B%d,%d", a.column, a.line)); break;
    }
  }
  void Notify(uint16_t code) override {
    log.push_back(code == kCodeChangeNotification ? "change" : code == kCodeSelectionNotification ? "sel" : "hover");
  }
  void TakeFocus() override { log.push_back("focus"); }
  void ShowCompletion() override { log.push_back("completion"); }
  void ScrollView(int32_t dx, int32_t dy, int32_t) override { log.push_back(FormatString("S%d,%d", dx, dy)); }
  void SetScrollBars(const CodeScrollBar& vertical, const CodeScrollBar& horizontal) override {
    scrollBars[0] = vertical;
    scrollBars[1] = horizontal;
  }
  void Copy() override { log.push_back("copy"); }
  void Cut() override { log.push_back("cut"); }
  void Paste() override { log.push_back("paste"); }
  void ShowFindDialog() override { log.push_back("find"); }
  void ShowReplaceDialog() override { log.push_back("replace"); }

  std::vector<std::string> log;
  CodeScrollBar scrollBars[2] = {};
};
