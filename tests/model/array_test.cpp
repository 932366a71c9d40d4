// ArrayOf: growth by 256, insertion at the front, removal, and ownership of pointed objects.
#include "model/array.h"

#include <gtest/gtest.h>

#include <memory>

TEST(ArrayOf, GrowsBy256) {
  ArrayOf<int> a;
  EXPECT_EQ(a.Add(10), 0);
  EXPECT_EQ(a.capacity, 256u);
  for (int i = 1; i < 256; ++i) a.Add(i);
  EXPECT_EQ(a.Add(99), 256);
  EXPECT_EQ(a.capacity, 512u);
  EXPECT_EQ(a.items[256], 99);
  a.Add(a.items[0]);  // an element of the array itself, added while the buffer may move
  EXPECT_EQ(a.items[257], 10);
}

TEST(ArrayOf, ReserveGrowsOnlyAndKeepsTheElements) {
  ArrayOf<int> a;
  for (int i = 0; i < 300; ++i) a.Add(i);
  ASSERT_TRUE(a.Reserve(2000));
  EXPECT_EQ(a.capacity, 2000u);
  ASSERT_TRUE(a.Reserve(10));
  EXPECT_EQ(a.capacity, 2000u);
  EXPECT_EQ(a.count, 300);
  for (int i = 0; i < 300; ++i) ASSERT_EQ(a.items[i], i);
  EXPECT_FALSE(a.Reserve(UINT64_MAX));  // refused, the array unchanged
  EXPECT_EQ(a.capacity, 2000u);
  EXPECT_EQ(a.items[299], 299);
}

TEST(ArrayOf, InsertFirstAndRemoveAt) {
  ArrayOf<char> a;
  EXPECT_EQ(a.InsertFirst('a'), 0);
  a.Add('b');
  EXPECT_EQ(a.InsertFirst('x'), 0);
  EXPECT_EQ(std::string(a.items, a.count), "xab");
  a.RemoveAt(3);
  a.RemoveAt(static_cast<uint64_t>(-1));
  EXPECT_EQ(a.count, 3);
  a.RemoveAt(1);
  EXPECT_EQ(std::string(a.items, a.count), "xb");
  EXPECT_EQ(a.capacity, 256u);
}

TEST(ArrayOf, NeverFreesPointedObjects) {
  auto object = std::make_unique<int>(5);
  {
    ArrayOf<int*> a;
    a.Add(object.get());
  }
  EXPECT_EQ(*object, 5);
}
