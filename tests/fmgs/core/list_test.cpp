/*
 * Exercises cList with three kinds of item: ints for positions at the ends, raw pointers for who
 * frees the pointees, and strings for copying and destruction.
 */
#include "fmgs/core/list.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(cList, InsertAndRemoveAtTheEnds) {
  cList<int> list;
  EXPECT_EQ(list.Count(), 0);
  list.InsertAt(2, 0);  // at Count: appends
  list.InsertAt(3, list.Count());
  list.InsertAt(1, 0);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(*list.At(0), 1);
  EXPECT_EQ(*list.Last(), 3);
  list.RemoveAt(0);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(*list.At(0), 2);
  EXPECT_EQ(*list.At(1), 3);
  list.RemoveAt(list.Count() - 1);
  EXPECT_EQ(*list.Last(), 2);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

TEST(cList, PointerListsGiveThePointerAndDeleteAllFreesPointees) {
  struct Counted {
    explicit Counted(int* c) : count(c) { ++*count; }
    ~Counted() { --*count; }
    int* count;
  };
  int alive = 0;
  cList<Counted*> list;
  for (int i = 0; i < 3; ++i) list.Add(new Counted(&alive));
  // At gives the stored pointer itself here, not the address of its slot. It has to be kept,
  // because after RemoveAt the list no longer refers to the object and DeleteAll will not free it.
  Counted* second = list.At(1);
  list.RemoveAt(1);  // not freed by RemoveAt
  EXPECT_EQ(alive, 3);
  delete second;
  list.DeleteAll();
  EXPECT_EQ(alive, 0);
  EXPECT_EQ(list.Count(), 0);
}

TEST(cList, ItemsAreCopiesAndClearDestroysThem) {
  cList<std::string> names;
  std::string s = "KEWR";
  names.Add(s);
  s = "KJFK";
  EXPECT_EQ(*names.At(0), "KEWR");
  names.Add(std::string(100, 'x'));  // heap-owning item: destroyed by Clear (ASan checks the leak)
  names.Clear();
  EXPECT_EQ(names.Count(), 0);
}

}  // namespace
