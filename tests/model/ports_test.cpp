// Ports and links: default routes, the value an input reads, the input link record, link routes,
// visibility and hit testing, deleting an output.
#include "model/ports.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "model/block.h"
#include "model/limits.h"
#include "model/scheme.h"
#include "model/stream.h"
#include "support/block_harness.h"
#include "support/test_blocks.h"

namespace {

TEST(Input, NewInputsGetStaggeredRoutes) {
  PlainBlock b(nullptr, 3, 0);
  const int32_t routes[3][3] = {{25, -40, 100}, {33, -48, 100}, {41, -56, 100}};
  for (int i = 0; i < 3; ++i) {
    const blk::Input* in = b.inputs[i];
    EXPECT_EQ(in->index, i);
    EXPECT_EQ(in->routeX1, routes[i][0]) << i;
    EXPECT_EQ(in->routeX2, routes[i][1]) << i;
    EXPECT_EQ(in->routeY, routes[i][2]) << i;
    EXPECT_EQ(in->connected, nullptr);
    EXPECT_EQ(in->sourceId, 0);
    EXPECT_FALSE(in->highlighted);
  }
}

TEST(Input, TextsAreCopied) {
  PlainBlock b(nullptr, 0, 0);
  char16_t name[] = u"x1";
  auto* in = new blk::Input(&b, name, u"описание");
  auto* out = new blk::Output(&b, nullptr, u"выход");
  name[0] = u'y';
  EXPECT_EQ(std::u16string(in->name), u"x1");
  EXPECT_EQ(std::u16string(in->description), u"описание");
  EXPECT_EQ(out->name, nullptr);
  EXPECT_EQ(out->pathNumber, -1);
  EXPECT_EQ(out->value, 0.0);
}

TEST(Input, ValuePrecedence) {
  PlainBlock source(nullptr, 0, 1);
  PlainBlock reader(nullptr, 1, 0);
  blk::Input* in = reader.inputs[0];
  blk::Output* out = source.outputs[0];
  out->value = 2;
  double pointed = 3, direct = 4;
  struct Case {
    const char* name;
    bool connect;
    double* valuePointer;
    double* directValue;
    double expected;
  } cases[] = {
      {"unconnected", false, nullptr, nullptr, 0},
      {"connected", true, nullptr, nullptr, 2},
      {"source value pointer", true, &pointed, nullptr, 3},
      {"direct value over a connection", true, &pointed, &direct, 4},
      {"direct value unconnected", false, nullptr, &direct, 4},
  };
  for (const Case& c : cases) {
    in->connected = c.connect ? out : nullptr;
    out->valuePointer = c.valuePointer;
    in->directValue = c.directValue;
    EXPECT_EQ(in->GetValue(), c.expected) << c.name;
  }
}

// An input reads through one resolved pointer: every later change of what it reads (a new link, a
// value pointer set on its source in the middle of a run, a direct value, a reader added after
// the pointer was set, an output destroyed under it) reaches the next read.
TEST(Input, ReadFollowsEveryChangeOfItsSource) {
  Scheme scheme;
  auto* first = new PlainBlock(&scheme, 0, 1);
  auto* second = new PlainBlock(&scheme, 0, 1);
  auto* reader = new PlainBlock(&scheme, 2, 1);
  blk::Input* in = reader->inputs[0];
  blk::Input* other = reader->inputs[1];
  ASSERT_EQ(scheme.Reset(0.1), nullptr);  // zeroes the outputs
  first->outputs[0]->value = 1;
  second->outputs[0]->value = 2;
  EXPECT_EQ(in->GetValue(), 0);
  in->connected = first->outputs[0];
  EXPECT_EQ(in->GetValue(), 1);
  first->outputs[0]->value = 5;  // a block's Tick writes the value itself
  EXPECT_EQ(in->GetValue(), 5);
  in->connected = second->outputs[0];
  EXPECT_EQ(in->GetValue(), 2);
  double forced = 7;
  second->outputs[0]->valuePointer = &forced;
  EXPECT_EQ(in->GetValue(), 7);
  other->connected = second->outputs[0];  // a reader that joins an already forced output
  EXPECT_EQ(other->GetValue(), 7);
  forced = 8;
  EXPECT_EQ(other->GetValue(), 8);
  second->outputs[0]->forcedValue = 9;
  second->outputs[0]->valuePointer = &second->outputs[0]->forcedValue;
  EXPECT_EQ(in->GetValue(), 9);
  double direct = -1;
  in->directValue = &direct;
  EXPECT_EQ(in->GetValue(), -1);
  in->directValue = nullptr;
  EXPECT_EQ(in->GetValue(), 9);
  in->connected = other->connected;  // one field assigned from another
  EXPECT_EQ(in->connected, second->outputs[0]);
  // A reset clears the forcing; both readers see the block's own value again.
  ASSERT_EQ(scheme.Reset(0.1), nullptr);
  second->outputs[0]->value = 3;
  EXPECT_EQ(in->GetValue(), 3);
  EXPECT_EQ(other->GetValue(), 3);
  // Readers of a destroyed output read nothing (the destructor of a block leaves no reader behind).
  delete second;
  EXPECT_EQ(in->connected, nullptr);
  EXPECT_EQ(other->connected, nullptr);
  EXPECT_EQ(in->GetValue(), 0);
  // Removing a port with readers: they are disconnected first.
  in->connected = first->outputs[0];
  first->RemoveOutputAt(0);
  EXPECT_EQ(in->connected, nullptr);
  EXPECT_EQ(in->GetValue(), 0);
}

// A block keeps its first ports in itself and the rest apart: removing ports on either side of that
// line, and swapping across it, keeps the order, the indices and what each input reads.
TEST(PortList, RemovalsAndSwapsAcrossTheInlinePortsKeepOrderIndicesAndValues) {
  struct Case {
    const char* name;
    int remove;        // index removed, -1 none
    int swapA, swapB;  // swapped after the removal, -1 none
    std::vector<int> order;  // which original input stands at each index afterwards
  };
  const Case cases[] = {
      {"first", 0, -1, -1, {1, 2, 3, 4, 5}},
      {"last inline", 1, -1, -1, {0, 2, 3, 4, 5}},
      {"first apart", 2, -1, -1, {0, 1, 3, 4, 5}},
      {"last", 5, -1, -1, {0, 1, 2, 3, 4}},
      {"swap across", -1, 0, 4, {4, 1, 2, 3, 0, 5}},
      {"remove then swap", 1, 1, 3, {0, 4, 3, 2, 5}},
  };
  for (const Case& c : cases) {
    PlainBlock source(nullptr, 0, 6);
    PlainBlock b(nullptr, 6, 0);
    std::vector<blk::Input*> original;
    for (blk::Input* in : b.inputs) original.push_back(in);
    for (int i = 0; i < 6; ++i) {
      source.outputs[i]->value = 10 + i;
      b.inputs[i]->connected = source.outputs[i];
    }
    if (c.remove >= 0) b.RemoveInputAt(c.remove);
    if (c.swapA >= 0) b.SwapInputs(c.swapA, c.swapB);
    ASSERT_EQ(b.InputCount(), static_cast<int32_t>(c.order.size())) << c.name;
    int i = 0;
    for (blk::Input* in : b.inputs) {
      EXPECT_EQ(in, original[c.order[i]]) << c.name << " " << i;
      EXPECT_EQ(in->index, i) << c.name;
      EXPECT_EQ(in->GetValue(), 10 + c.order[i]) << c.name << " " << i;
      EXPECT_EQ(b.InputValue(i), 10 + c.order[i]) << c.name << " " << i;
      ++i;
    }
    EXPECT_EQ(b.inputs.back(), original[c.order.back()]) << c.name;
    EXPECT_THROW(b.inputs.at(c.order.size()), std::out_of_range) << c.name;
  }
}

TEST(InputRecord, UnlinkedIsOneZeroAndKeepsTheRoute) {
  PlainBlock b(nullptr, 1, 0);
  blk::Input* in = b.inputs[0];
  CMemoryStream s;
  ASSERT_TRUE(in->Save(&s));
  EXPECT_EQ(HexBytes(std::string(reinterpret_cast<const char*>(s.GetData()), 4)), "00 00 00 00");
  EXPECT_EQ(s.GetSize(), 4);
  in->routeX1 = 70;
  in->sourceId = 9;
  s.Seek(0, 0);
  ASSERT_TRUE(in->Load(&s));
  EXPECT_EQ(in->sourceId, 0);
  EXPECT_EQ(in->routeX1, 70);
}

TEST(InputRecord, LinkedGoldenBytesRoundTrip) {
  Scheme scheme;
  auto* source = new PlainBlock(&scheme, 0, 2);
  auto* reader = new PlainBlock(&scheme, 1, 0);
  source->id = 5;
  BlockHarness::Connect(source, 1, reader, 0);
  CMemoryStream s;
  ASSERT_TRUE(reader->inputs[0]->Save(&s));
  const std::string golden = "05 00 00 00 01 00 00 00 19 00 00 00 d8 ff ff ff 64 00 00 00";
  EXPECT_EQ(HexBytes(std::string(reinterpret_cast<const char*>(s.GetData()), static_cast<size_t>(s.GetSize()))),
            golden);

  PlainBlock copy(nullptr, 1, 0);
  copy.inputs[0]->routeX1 = 1;
  copy.inputs[0]->routeY = 2;
  std::string bytes = FromHex(golden);
  CMemoryStream in;
  in.AttachReadOnly(bytes.data(), static_cast<int64_t>(bytes.size()));
  ASSERT_TRUE(copy.inputs[0]->Load(&in));
  EXPECT_EQ(copy.inputs[0]->sourceId, 5);
  EXPECT_EQ(copy.inputs[0]->sourceOutputIndex, 1);
  EXPECT_EQ(copy.inputs[0]->routeX1, 25);
  EXPECT_EQ(copy.inputs[0]->routeX2, -40);
  EXPECT_EQ(copy.inputs[0]->routeY, 100);
}

TEST(InputRecord, ShortAndHostileRecords) {
  struct Case {
    const char* name;
    std::vector<int32_t> ints;
    bool loads;
    int32_t x1, y;
  } cases[] = {
      {"empty", {}, false, 25, 100},
      {"linked without the rest", {5, 0, 30}, false, 25, 100},
      {"routes clamped", {5, 0, INT32_MAX, 0, INT32_MIN}, true, limits::kMaxSchemeCoordinate,
       -limits::kMaxSchemeCoordinate},
      {"negative output index is stored for the loader to reject", {5, -3, 1, 2, 3}, true, 1, 3},
  };
  for (const Case& c : cases) {
    PlainBlock b(nullptr, 1, 0);
    CMemoryStream s;
    for (int32_t v : c.ints) s.WriteInt32(v);
    s.Seek(0, 0);
    EXPECT_EQ(b.inputs[0]->Load(&s), c.loads) << c.name;
    if (c.loads) {
      EXPECT_EQ(b.inputs[0]->routeX1, c.x1) << c.name;
      EXPECT_EQ(b.inputs[0]->routeY, c.y) << c.name;
    }
  }
}

// Source output connector F = (80, 25); reader input connector T = (300, 125) (forward) or, with
// the reader at (100, 300) and the source at (200, 0), F = (280, 25), T = (100, 325) (backward).
struct LinkFixture {
  LinkFixture(bool backward) {
    source = new PlainBlock(&scheme, 0, 1);
    reader = new PlainBlock(&scheme, 1, 0);
    if (backward) {
      source->SetRect(200, 0, 80, 50);
      reader->SetRect(100, 300, 80, 50);
    } else {
      source->SetRect(0, 0, 80, 50);
      reader->SetRect(300, 100, 80, 50);
    }
    source->LayoutPorts();
    reader->LayoutPorts();
    BlockHarness::Connect(source, 0, reader, 0);
  }
  Scheme scheme;
  PlainBlock* source;
  PlainBlock* reader;
};

TEST(Link, RouteCorners) {
  LinkFixture forward(false);
  SchemePoint c[6];
  ASSERT_EQ(forward.reader->inputs[0]->GetRoute(c), 4);
  const int32_t f[4][2] = {{80, 25}, {105, 25}, {105, 125}, {300, 125}};
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(c[i].x == f[i][0] && c[i].y == f[i][1]) << i;

  LinkFixture backward(true);
  ASSERT_EQ(backward.reader->inputs[0]->GetRoute(c), 6);
  const int32_t b[6][2] = {{280, 25}, {305, 25}, {305, 125}, {60, 125}, {60, 325}, {100, 325}};
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(c[i].x == b[i][0] && c[i].y == b[i][1]) << i;

  // The input connector exactly at the output connector's x: still a forward link.
  backward.reader->x = 280;
  EXPECT_EQ(backward.reader->inputs[0]->GetRoute(c), 4);
  backward.reader->inputs[0]->connected = nullptr;
  EXPECT_EQ(backward.reader->inputs[0]->GetRoute(c), 0);
}

TEST(Link, Visibility) {
  LinkFixture f(false);
  const blk::Input* in = f.reader->inputs[0];
  struct Case {
    SchemeRect area;
    bool visible;
  } cases[] = {
      {{0, 200, 1000, 300}, false},  // below everything
      {{106, 60, 110, 70}, true},    // 1 px right of the vertical run
      {{108, 60, 120, 70}, false},   // 3 px right of it
      {{200, 120, 210, 124}, true},  // just above the last run
      {{500, 0, 600, 1000}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(in->IsLinkVisible(c.area), c.visible) << c.area.left << "," << c.area.top;
}

TEST(Link, HitTestKindsAndTies) {
  struct Case {
    bool backward;
    int32_t x, y, filter;
    int32_t kind, distance;
  } cases[] = {
      {false, 90, 27, HIT_ANYTHING, HIT_LINK_PORT_LEVEL, 2},  // the run out of the output
      {false, 107, 60, HIT_ANYTHING, HIT_LINK_X1, 2},
      {false, 200, 124, HIT_ANYTHING, HIT_LINK_PORT_LEVEL, 1},  // the run into the input
      {false, 104, 26, HIT_ANYTHING, HIT_LINK_X1, 1},           // tie: the x1 run takes "not above"
      {false, 90, 27, HIT_ONLY_INPUTS, HIT_NONE, 10},
      {false, 298, 126, HIT_ONLY_LINKS, HIT_LINK_PORT_LEVEL, 1},
      {false, 298, 126, HIT_ONLY_INPUTS, HIT_INPUT, 1},
      {false, 297, 127, HIT_ANYTHING, HIT_INPUT, 2},  // 3 left, 2 below the connector
      {false, 90, 27, HIT_ONLY_BLOCKS, HIT_NONE, 10},
      {true, 200, 127, HIT_ANYTHING, HIT_LINK_Y, 2},
      {true, 62, 250, HIT_ANYTHING, HIT_LINK_X2, 2},
      {true, 303, 100, HIT_ANYTHING, HIT_LINK_X1, 2},
      {true, 80, 324, HIT_ANYTHING, HIT_LINK_PORT_LEVEL, 1},
  };
  for (const Case& c : cases) {
    LinkFixture f(c.backward);
    HitInfo hit;
    hit.x = c.x;
    hit.y = c.y;
    hit.distance = 10;
    hit.filter = c.filter;
    f.reader->inputs[0]->HitTest(hit);
    EXPECT_EQ(hit.kind, c.kind) << c.x << "," << c.y << " filter " << c.filter;
    EXPECT_EQ(hit.distance, c.distance) << c.x << "," << c.y;
    EXPECT_EQ(hit.object, c.kind == HIT_NONE ? nullptr : f.reader->inputs[0]);
  }
}

TEST(Link, UnconnectedInputHitsOnlyItsConnector) {
  PlainBlock b(nullptr, 1, 0);
  b.SetRect(300, 100, 80, 50);
  b.LayoutPorts();
  HitInfo hit;
  hit.x = 297;
  hit.y = 127;
  hit.distance = 10;
  b.inputs[0]->HitTest(hit);
  EXPECT_EQ(hit.kind, HIT_INPUT);
  EXPECT_EQ(hit.distance, 2);
}

}  // namespace
