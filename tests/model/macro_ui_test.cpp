// Macro blocks in the program: their drawing and placing port blocks in an inner scheme.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "model/macro.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "support/recording_notifier.h"
#include "tests/model/canvas_ui.h"
#include "ui/font.h"

namespace {

TEST(MacroDrawing, LilacBoxWithTheCaptionInBlue) {
  Scheme scheme;
  blk::Macro macro(&scheme);
  macro.SetRect(10, 10, 220, 80);
  Canvas canvas(250, 100);
  canvas.painter->SetFont(new CQelFont(u"Arial", -12, FW_NORMAL));
  macro.Draw(canvas.painter);
  EXPECT_EQ(canvas.At(14, 14), 0xCCCCFFu);
  EXPECT_EQ(canvas.At(10, 50), 0x000000u);
  RECT caption = {15, 11, 225, 89};
  EXPECT_TRUE(canvas.HasColour(caption, 0xFF0000));
}

TEST(MacroPortInsert, PortBlocksBecomeNamedPortsAndFitTheirNames) {
  RecordingNotifier notifier;  // 7 pixels a character
  BuildBlockPalette();
  Scheme root;
  auto* macro = static_cast<blk::Macro*>(CreateBlock(&root, "Macro"));
  blk::Block* placed[4] = {CreateBlock(macro->inner, "MacroInput"), CreateBlock(macro->inner, "MacroInput"),
                           CreateBlock(macro->inner, "MacroOutput"), CreateBlock(macro->inner, "MacroInput")};
  for (blk::Block* block : placed) block->OnInsert();
  ASSERT_EQ(macro->InputCount(), 3);
  ASSERT_EQ(macro->OutputCount(), 1);
  EXPECT_EQ(std::u16string(macro->inputs[0]->name), u"Вх1");
  EXPECT_EQ(std::u16string(macro->inputs[1]->name), u"Вх2");
  EXPECT_EQ(std::u16string(macro->inputs[2]->name), u"Вх3");
  EXPECT_EQ(std::u16string(macro->outputs[0]->name), u"Вых1");
  EXPECT_EQ(placed[0]->width, 3 * 7 + 22);
  EXPECT_EQ(placed[2]->width, 4 * 7 + 14);
  EXPECT_EQ(macro->height, 80);
  EXPECT_EQ(macro->inputPorts[2], placed[3]);

  // The stand-in input box changes no name, but the width follows the name as after any answer.
  auto* input = static_cast<blk::MacroInput*>(placed[1]);
  input->width = 99;
  EXPECT_EQ(input->PropertyDialog(nullptr, nullptr), 0);
  EXPECT_EQ(input->width, 43);
  EXPECT_EQ(std::u16string(input->GetPortName()), u"Вх2");
}

TEST(MacroPortInsert, PortBlockInARootSchemeStaysUnattached) {
  RecordingNotifier notifier;
  Scheme root;
  blk::MacroInput input(&root);
  blk::MacroOutput output(&root);
  input.OnInsert();
  output.OnInsert();
  EXPECT_EQ(input.portIndex, -1);
  EXPECT_EQ(output.portIndex, -1);
  EXPECT_EQ(input.width, 20);
  EXPECT_EQ(input.GetPortName(), nullptr);
}

}  // namespace
