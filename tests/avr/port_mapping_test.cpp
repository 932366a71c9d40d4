// The AVR dialog's port list on the block: a port for a pin, moves at the ends, a deleted output's
// reader, links following moves, and pins the package lacks cleared with one notification.
#include "avr/port_mapping.h"

#include <gtest/gtest.h>

#include "model/ports.h"
#include "model/text.h"
#include "support/block_harness.h"
#include "support/test_blocks.h"

namespace {

// The model name has to be set before LoadPartDescription, which uses it to find the part. A
// failed load is reported, but the block is still returned.
blk::AVR* AddModel(BlockHarness& h) {
  auto* block = static_cast<blk::AVR*>(h.Create(&blk::AVR::Create));
  block->modelName = CopyString(u"ATmega328P");
  EXPECT_TRUE(block->LoadPartDescription());
  return block;
}

// A port's name or description may be null, and a std::u16string must not be built from a null
// pointer.
std::u16string Text(const char16_t* text) { return text ? text : u"(none)"; }

}  // namespace

TEST(AvrPorts, AddEditMoveDelete) {
  BlockHarness h;
  blk::AVR* block = AddModel(h);
  // The ports below go on pin 5, so the package has to reach that far.
  ASSERT_GE(block->avr->pinCount, 5);
  // AddPort returns the index of the new port, and its flag selects the inputs (true) or the
  // outputs (false).
  EXPECT_EQ(avr_ports::AddPort(*block, true, 5), 0);
  EXPECT_EQ(Text(block->inputs[0]->name), u"pin5");
  EXPECT_EQ(Text(block->inputs[0]->description), avr_ports::PinText(*block, 5)) << "the pin's whole name text";
  EXPECT_EQ(block->FindPin(block->inputs[0]->description), 5);
  // Pin 0 means no pin: the port gets a default name and no description.
  EXPECT_EQ(avr_ports::AddPort(*block, true, 0), 1);
  EXPECT_EQ(Text(block->inputs[1]->name), u"Вход");
  EXPECT_EQ(Text(block->inputs[1]->description), u"(none)");
  EXPECT_EQ(avr_ports::FirstPortOnPin(*block, true, 5), 0);

  EXPECT_FALSE(avr_ports::MovePort(*block, true, 0, -1)) << "the first row up";
  EXPECT_FALSE(avr_ports::MovePort(*block, true, 1, 2)) << "the last row down";
  auto* source = new PlainBlock(&h.scheme, 0, 1);
  BlockHarness::Connect(source, 0, block, 0);
  // Rows 0 and 1 change places, so pin5 and the link made on index 0 are both found at index 1
  // afterwards.
  ASSERT_TRUE(avr_ports::MovePort(*block, true, 0, 1));
  EXPECT_EQ(Text(block->inputs[1]->name), u"pin5");
  EXPECT_TRUE(block->inputs[1]->IsConnected()) << "the link moves with its port";
  EXPECT_FALSE(block->inputs[0]->IsConnected());

  avr_ports::AddPort(*block, false, 0);
  avr_ports::AddPort(*block, false, 0);
  auto* reader = new PlainBlock(&h.scheme, 2, 0);
  BlockHarness::Connect(block, 0, reader, 0);
  BlockHarness::Connect(block, 1, reader, 1);
  // The second output moves down to index 0 and keeps its reader. That leaves index 1 past the
  // end, which is why the next delete is refused.
  ASSERT_TRUE(avr_ports::DeletePort(*block, false, 0));
  EXPECT_EQ(block->OutputCount(), 1);
  EXPECT_FALSE(reader->inputs[0]->IsConnected()) << "the deleted output's reader";
  EXPECT_TRUE(reader->inputs[1]->IsConnected());
  EXPECT_FALSE(avr_ports::DeletePort(*block, false, 1));

  avr_ports::EditPort(*block, true, 0, u"", 0);
  EXPECT_EQ(block->inputs[0]->name, nullptr) << "an empty name is none";
  avr_ports::DeleteAllPorts(*block, true);
  EXPECT_EQ(block->InputCount(), 0);
}

// Of the three ports, one keeps a real pin, one gets a name that no pin has, and one gets a system
// pin; the last two have to be cleared.
TEST(AvrPorts, PinsThePackageLacksAreDroppedOnce) {
  BlockHarness h;
  blk::AVR* block = AddModel(h);
  avr_ports::AddPort(*block, true, 5);
  avr_ports::AddPort(*block, true, 0);
  avr_ports::AddPort(*block, false, 0);
  block->inputs[1]->SetDescription(u"NO_SUCH_PIN");
  // Finds the first system pin; the loop ends as soon as `system` is no longer 0, and 0 after it
  // means that the package has none.
  int32_t system = 0;
  for (int32_t pin = 1; pin <= block->avr->pinCount && !system; ++pin)
    if (avr_ports::IsSystemPin(*block, pin)) system = pin;
  ASSERT_NE(system, 0);
  block->outputs[0]->SetDescription(avr_ports::PinText(*block, system).c_str());
  int notifications = 0;
  // Two ports are cleared but the callback runs once, so it stands for the whole pass and not for
  // each port.
  EXPECT_EQ(avr_ports::DropInvalidPins(*block, [&] { ++notifications; }), 2);
  EXPECT_EQ(notifications, 1);
  EXPECT_EQ(block->inputs[1]->description, nullptr);
  EXPECT_EQ(block->outputs[0]->description, nullptr) << "a system pin";
  EXPECT_NE(block->inputs[0]->description, nullptr) << "a pin the package has stays";
  // The second pass finds nothing to clear, so the counter stays at 1.
  EXPECT_EQ(avr_ports::DropInvalidPins(*block, [&] { ++notifications; }), 0);
  EXPECT_EQ(notifications, 1);
}
