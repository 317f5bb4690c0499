// A ring of fixed slots between exactly one producing and one consuming
// thread: the producer fills the slot at the tail and publishes it, the
// consumer takes the slot at the head and frees it. No lock and no
// allocation; the indexes only grow, and their difference is the fill.
#pragma once

#include <atomic>
#include <cstddef>

template <typename Slot, size_t Capacity>
class StationRing {
 public:
  // The free slot the producer may fill, or null when the ring is full.
  Slot* Back() {
    const size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail - head_.load(std::memory_order_acquire) == Capacity) {
      return nullptr;
    }
    return &slots_[tail % Capacity];
  }
  // Makes the slot Back() gave visible to the consumer.
  void Publish() { tail_.fetch_add(1, std::memory_order_seq_cst); }

  // The oldest published slot, or null when there is none.
  Slot* Front() {
    const size_t head = head_.load(std::memory_order_relaxed);
    if (head == tail_.load(std::memory_order_seq_cst)) {
      return nullptr;
    }
    return &slots_[head % Capacity];
  }
  // Gives the slot Front() gave back to the producer.
  void Release() { head_.fetch_add(1, std::memory_order_release); }

  bool Empty() const {
    return head_.load(std::memory_order_acquire) == tail_.load(std::memory_order_seq_cst);
  }

 private:
  Slot slots_[Capacity];
  std::atomic<size_t> head_{0};
  std::atomic<size_t> tail_{0};
};
