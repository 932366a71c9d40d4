// The program's notifier: message boxes through the user-dialog layer, blocks shown in their
// editors, text measured on a screen DC.
#pragma once
#include "model/notifier.h"

class ProgramNotifier : public Notifier {
 public:
  void ShowMessage(const char16_t* text, const char16_t* caption, NoticeIcon icon) override;
  bool AskQuestion(const char16_t* text, const char16_t* caption) override;
  int AskQuestionWithCancel(const char16_t* text, const char16_t* caption) override;
  // The block's editor records an undo step and is marked modified.
  void BlockChanging(blk::Block* block) override;
  void ShowTimedNotice(const char16_t* text, const char16_t* caption, NoticeIcon icon, int32_t milliseconds) override;
  void ShowBlock(blk::Block* block) override;
  TextExtent MeasureText(const char16_t* text, const char16_t* face, int32_t height, int32_t wrapWidth) override;
  // As "Сохранить как…" refuses it.
  std::u16string FileWriteRefusal(const char16_t* path) override;
};
