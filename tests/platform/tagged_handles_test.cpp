/*
 * Checks a table that hands out opaque handles for stored values and refuses any handle that is
 * not live. A value goes in through Add, is reached through Find and comes out through Remove,
 * after which its slot may serve again under a different handle. The tests cover stale and made-up
 * handles, the table's capacity, and removal by predicate.
 */
#include "platform/tagged_handles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

TEST(TaggedHandlesTest, ClosedStaleAndForeignHandlesAreRefused) {
  TaggedHandleTable<std::string> table(0x1234);
  TaggedHandleTable<std::string> other(0x4321);
  void* first = table.Add("first");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(table.Find(first), nullptr);
  EXPECT_EQ(*table.Find(first), "first");
  // The two tables differ in the tag given to the constructor, so a live handle of one means
  // nothing to the other.
  EXPECT_EQ(other.Find(first), nullptr);

  EXPECT_EQ(table.Remove(first), "first");
  EXPECT_EQ(table.Find(first), nullptr);
  // A second removal is harmless to the caller: it returns a default-constructed value, here the
  // empty string.
  EXPECT_EQ(table.Remove(first), "");
  // The slot is used again under a new generation; the old value stays dead.
  void* second = table.Add("second");
  EXPECT_NE(second, first);
  EXPECT_EQ(table.Find(first), nullptr);
  EXPECT_EQ(*table.Find(second), "second");

  const auto value = reinterpret_cast<std::uintptr_t>(second);
  // The last value flips bit 16, just above the 16 bits that hold a slot number, so it differs
  // from a live handle only outside the slot.
  for (const std::uintptr_t madeUp : {std::uintptr_t{0}, ~std::uintptr_t{0}, value + 1,
                                      value - 1, value ^ (std::uintptr_t{1} << 16)}) {
    EXPECT_EQ(table.Find(reinterpret_cast<void*>(madeUp)), nullptr) << madeUp;
  }
}

TEST(TaggedHandlesTest, SlotsStopAt65535SoTheyNeverReachTheGeneration) {
  TaggedHandleTable<int> table(0x1234);
  std::vector<void*> handles;
  for (int entry = 0; entry < 0xFFFF; ++entry) {
    handles.push_back(table.Add(entry));
    ASSERT_NE(handles.back(), nullptr) << entry;
  }
  EXPECT_EQ(table.Add(-1), nullptr);
  // A set drops duplicates, so equal sizes mean that all handles differ.
  EXPECT_EQ(std::set<void*>(handles.begin(), handles.end()).size(), handles.size());
  // The stride samples 16 entries, from 0 to 61455, instead of looking up all of them.
  for (int entry = 0; entry < 0xFFFF; entry += 4097) {
    ASSERT_NE(table.Find(handles[entry]), nullptr);
    EXPECT_EQ(*table.Find(handles[entry]), entry);
  }

  // The table is full, so the next Add can succeed only by taking the slot freed here.
  table.Remove(handles[7]);
  void* again = table.Add(7);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(*table.Find(again), 7);
  EXPECT_EQ(table.Find(handles[7]), nullptr);
}

TEST(TaggedHandlesTest, RemoveUnlessFreesOnlyWhatIsNotKept) {
  TaggedHandleTable<int> table(0x1234);
  void* kept = table.Add(2);
  void* dropped = table.Add(3);
  // The predicate names what to keep: 2 is even and stays, 3 is odd and goes.
  table.RemoveUnless([](int entry) { return entry % 2 == 0; });
  EXPECT_NE(table.Find(kept), nullptr);
  EXPECT_EQ(table.Find(dropped), nullptr);
  EXPECT_TRUE(table.AnyLive([](int entry) { return entry == 2; }));
  EXPECT_FALSE(table.AnyLive([](int entry) { return entry == 3; }));
}

}  // namespace
