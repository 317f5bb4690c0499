// A table of slots behind opaque handle values, shared by files and ports,
// windows and graphics objects. A value carries its table's tag in the top 16
// bits, the slot's generation in the 32 below and the slot number + 1 in the
// low 16, so a closed, stale or made-up value is recognised and refused;
// nothing is ever reached through the value itself. Entries never move while
// they are live, so a reference to one stays good while others are added.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/win_types.h"

static_assert(sizeof(std::uintptr_t) == 8, "handle values hold tag, generation and slot");

template <typename Entry>
class TaggedHandleTable {
 public:
  // Slot numbers + 1 fill the low 16 bits; a 65536th slot would reach into
  // the generation's.
  static constexpr std::size_t kMaxSlots = 0xFFFF;

  explicit TaggedHandleTable(std::uint16_t tag) : tag_(tag) {}

  // Puts `entry` into a free slot; its handle, or null when all kMaxSlots
  // slots are live.
  void* Add(Entry entry) {
    std::size_t index = slots_.size();
    if (!freeSlots_.empty()) {
      index = freeSlots_.back();
      freeSlots_.pop_back();
    } else if (slots_.size() < kMaxSlots) {
      slots_.push_back(std::make_unique<Slot>());
    } else {
      return nullptr;
    }
    Slot& slot = *slots_[index];
    slot.live = true;
    slot.entry = std::move(entry);
    const std::uintptr_t value = (std::uintptr_t{tag_} << 48) |
                                 (std::uintptr_t{slot.generation} << 16) | (index + 1);
    return reinterpret_cast<void*>(value);
  }

  // The live entry behind `handle`, or null.
  Entry* Find(const void* handle) {
    const std::size_t index = LiveIndex(handle);
    return index < slots_.size() ? &slots_[index]->entry : nullptr;
  }

  // Frees the slot behind `handle` and hands back what it held; from now on
  // the handle is refused. An empty entry when the handle is not live.
  Entry Remove(const void* handle) {
    const std::size_t index = LiveIndex(handle);
    return index < slots_.size() ? Free(index) : Entry{};
  }

  // Frees every live slot whose entry `keep` does not keep.
  template <typename Keep>
  void RemoveUnless(Keep keep) {
    for (std::size_t index = 0; index < slots_.size(); ++index) {
      if (slots_[index]->live && !keep(slots_[index]->entry)) {
        Free(index);
      }
    }
  }

  // True when `test` holds for some live entry.
  template <typename Test>
  bool AnyLive(Test test) const {
    for (const auto& slot : slots_) {
      if (slot->live && test(slot->entry)) {
        return true;
      }
    }
    return false;
  }

 private:
  struct Slot {
    DWORD generation = 0;
    bool live = false;
    Entry entry{};
  };

  // The slot index of a live handle; slots_.size() for any other value.
  std::size_t LiveIndex(const void* handle) const {
    const auto value = reinterpret_cast<std::uintptr_t>(handle);
    const std::size_t index = static_cast<std::size_t>(value & 0xFFFF) - 1;
    if ((value >> 48) != tag_ || index >= slots_.size() || !slots_[index]->live ||
        slots_[index]->generation != static_cast<DWORD>(value >> 16)) {
      return slots_.size();
    }
    return index;
  }

  Entry Free(std::size_t index) {
    Slot& slot = *slots_[index];
    Entry removed = std::move(slot.entry);
    slot.entry = Entry{};
    slot.live = false;
    slot.generation += 1;
    freeSlots_.push_back(index);
    return removed;
  }

  std::uint16_t tag_;
  // Each slot on its own, so that an entry stays where it is as the table grows.
  std::vector<std::unique_ptr<Slot>> slots_;
  std::vector<std::size_t> freeSlots_;
};
