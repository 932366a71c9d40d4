// A notifier for tests: records every call in order, answers questions as told and measures text
// with a fixed width per character.
#pragma once
#include <string>
#include <vector>

#include "model/notifier.h"

class RecordingNotifier : public Notifier {
 public:
  struct Call {
    std::string kind;  // "message", "question", "notice", "block", "measure", "changing"
    std::u16string text;
    std::u16string caption;
    NoticeIcon icon = NoticeIcon::None;
    blk::Block* block = nullptr;
  };

  // Installs itself for its lifetime (the previous notifier comes back after it).
  RecordingNotifier();
  ~RecordingNotifier() override;
  RecordingNotifier(const RecordingNotifier&) = delete;
  RecordingNotifier& operator=(const RecordingNotifier&) = delete;

  void ShowMessage(const char16_t* text, const char16_t* caption, NoticeIcon icon) override;
  bool AskQuestion(const char16_t* text, const char16_t* caption) override;
  // Recorded as a "question"; answers `cancelAnswer` when set, else as AskQuestion.
  int AskQuestionWithCancel(const char16_t* text, const char16_t* caption) override;
  // Recorded as "changing" with the block.
  void BlockChanging(blk::Block* block) override;
  void ShowTimedNotice(const char16_t* text, const char16_t* caption, NoticeIcon icon, int32_t milliseconds) override;
  void ShowBlock(blk::Block* block) override;
  // width = characterWidth × length, height = lineHeight (wrapping ignored).
  TextExtent MeasureText(const char16_t* text, const char16_t* face, int32_t height, int32_t wrapWidth) override;
  bool CanMeasureText() override { return canMeasureText; }
  bool MovesOverlappingBlocksOnLoad() override { return movesOverlappingBlocks; }
  bool AsksUser() override { return asksUser; }

  // Only the message boxes' texts, in order.
  std::vector<std::u16string> Messages() const;
  void Clear() { calls.clear(); }

  std::vector<Call> calls;
  bool answer = false;
  bool cancelAnswer = false;
  int32_t characterWidth = 7;
  int32_t lineHeight = 15;
  // The program's behaviours on load; tests of the engine library's keep them off.
  bool canMeasureText = true;
  bool movesOverlappingBlocks = false;
  bool asksUser = true;

 private:
  Notifier* previous_;
};
