// The comment block: a note on a scheme, without ports or behaviour in a run, showing a word-wrapped
// text whose height follows the text at the width the user chose.
#pragma once
#include "model/block.h"

namespace blk {

class Comment : public Block {
 public:
  static Block* Create(Scheme* scheme);
  // The text "Комментарий", 150 × 20.
  explicit Comment(Scheme* scheme);
  ~Comment() override;
  const char* GetClassName() const override { return "Comment"; }
  // The common record, then int32 width and the text as a wide string; the program then fits the
  // height to the text.
  bool Save(CStream* stream) override;
  bool Load(CStream* stream) override;
#ifdef DALV_UI
  void Draw(CQelPainter* painter) override;
  int PropertyDialog(ChangeCallback onChange, void* userValue) override;
#endif

  // Replaces the text; null or empty leaves the block without text.
  void SetText(const char16_t* newText);
  // The text shown and measured: "Комментарий" for a blank one.
  const char16_t* ShownText() const;
  // Height := the wrapped text's height at the block's width, at least 20. Where nothing measures
  // text (the engine library) the height stays.
  void FitHeightToText();

  char16_t* text = nullptr;  // owned; null: no text
};

}  // namespace blk

// Registers the class's creator with the palette.
void RegisterCommentBlock();
