// The one channel through which engine code talks to the user: messages, questions, timed notices,
// showing a block in its editor and measuring text. The program installs its own; the engine
// library keeps the silent default and tests install a recording one.
#pragma once
#include <cstdint>
#include <string>

namespace blk {
class Block;
}

enum class NoticeIcon : int32_t {
  None = 0,
  Error = 1,
  Warning = 2,
  Information = 3,
  Question = 4,
};

struct TextExtent {
  int32_t width;
  int32_t height;
};

class Notifier {
 public:
  virtual ~Notifier() = default;
  // A modal message box owned by the main window.
  virtual void ShowMessage(const char16_t* text, const char16_t* caption, NoticeIcon icon) = 0;
  // A yes/no question; true for yes.
  virtual bool AskQuestion(const char16_t* text, const char16_t* caption) = 0;
  // A yes/no/cancel question: 1 yes, 0 no, -1 cancel. By default the yes/no question.
  virtual int AskQuestionWithCancel(const char16_t* text, const char16_t* caption) {
    return AskQuestion(text, caption) ? 1 : 0;
  }
  // Before a block changes by itself (its firmware reloaded at a reset): where a user edits the
  // scheme, an undo step and the modified mark.
  virtual void BlockChanging(blk::Block* block) { (void)block; }
  // A message that closes itself after `milliseconds`.
  virtual void ShowTimedNotice(const char16_t* text, const char16_t* caption, NoticeIcon icon,
                               int32_t milliseconds) = 0;
  // Brings the block's editor forward with the block selected (used after a failed check).
  virtual void ShowBlock(blk::Block* block) = 0;
  // Size in pixels of `text` drawn in the font `face` of the given (Windows logical) height;
  // wrapWidth > 0 measures it word-wrapped and centred in that width, else on one line.
  virtual TextExtent MeasureText(const char16_t* text, const char16_t* face, int32_t height,
                                 int32_t wrapWidth) = 0;
  // False where there is no screen to measure on (the engine library): sizes that depend on text
  // then keep their width.
  virtual bool CanMeasureText() { return true; }
  // True where a user sees the scheme (the program): blocks loaded on top of others are moved
  // aside. The engine library keeps every stored position.
  virtual bool MovesOverlappingBlocksOnLoad() { return true; }
  // True where a user runs the scheme in the program: a block may ask before a run and adapt the
  // program's calculation step. The engine library decides alone (it reloads changed firmware
  // without asking and runs any step it is given).
  virtual bool AsksUser() { return true; }
  // The words that refuse a write over the file the path names, where a window of this or another
  // running program shows it (the scheme is that window's); empty where it may be written. The
  // engine library shows no file.
  virtual std::u16string FileWriteRefusal(const char16_t* path) {
    (void)path;
    return {};
  }
};

// Shows nothing, answers every question with no and measures every text as empty.
class NullNotifier : public Notifier {
 public:
  void ShowMessage(const char16_t*, const char16_t*, NoticeIcon) override {}
  bool AskQuestion(const char16_t*, const char16_t*) override { return false; }
  void ShowTimedNotice(const char16_t*, const char16_t*, NoticeIcon, int32_t) override {}
  void ShowBlock(blk::Block*) override {}
  TextExtent MeasureText(const char16_t*, const char16_t*, int32_t, int32_t) override { return {0, 0}; }
  bool CanMeasureText() override { return false; }
  bool MovesOverlappingBlocksOnLoad() override { return false; }
  bool AsksUser() override { return false; }
};

// The installed notifier, never null (the silent one until a notifier is set).
Notifier& GetNotifier();
// Installs `notifier` (not owned) and returns the previous one; null restores the silent one.
Notifier* SetNotifier(Notifier* notifier);

// The model's error box: caption and error icon, as every model message shows.
void ShowError(const char16_t* text, const char16_t* caption);
