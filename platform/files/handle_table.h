// The table behind every HANDLE of this layer. A handle value carries a tag,
// its slot and the slot's generation, so a closed, stale or made-up value is
// recognised and refused; nothing is ever reached through the value itself.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/serial/serial.h"
#include "platform/win_types.h"

enum class HandleKind : std::uint8_t { Free, File, Port };

struct HandleSlot {
  DWORD generation = 0;
  HandleKind kind = HandleKind::Free;
  int descriptor = -1;
  std::unique_ptr<PortDevice> device;
};

// The program runs on one thread; the table is never touched concurrently.
extern std::vector<HandleSlot> HandleTable;

static_assert(sizeof(std::uintptr_t) == 8, "handle values hold tag, generation and slot");

inline constexpr std::uintptr_t kHandleTag = 0x7E1F;  // top 16 bits of every handle
inline constexpr std::size_t kMaxHandles = 0xFFFF;

// Takes ownership of an open file descriptor; INVALID_HANDLE_VALUE (and the
// descriptor closed) when the table is full.
HANDLE AddFileHandle(int descriptor);
// Takes ownership of an open port device; INVALID_HANDLE_VALUE when full.
HANDLE AddPortHandle(std::unique_ptr<PortDevice> device);
// Frees the slot and ends what it holds; false for a handle that is not live
// or whose descriptor reported an error on closing.
bool ReleaseHandle(HANDLE handle);

// The live slot of `handle`, or null.
inline HandleSlot* FindHandleSlot(HANDLE handle) {
  const auto value = reinterpret_cast<std::uintptr_t>(handle);
  if ((value >> 48) != kHandleTag) {
    return nullptr;
  }
  const std::size_t index = static_cast<std::size_t>(value & 0xFFFF) - 1;
  if (index >= HandleTable.size()) {
    return nullptr;
  }
  HandleSlot& slot = HandleTable[index];
  if (slot.kind == HandleKind::Free || slot.generation != static_cast<DWORD>(value >> 16)) {
    return nullptr;
  }
  return &slot;
}

inline int FileDescriptorOf(HANDLE handle) {
  const HandleSlot* slot = FindHandleSlot(handle);
  return (slot != nullptr && slot->kind == HandleKind::File) ? slot->descriptor : -1;
}

inline PortDevice* PortDeviceOf(HANDLE handle) {
  HandleSlot* slot = FindHandleSlot(handle);
  return (slot != nullptr && slot->kind == HandleKind::Port) ? slot->device.get() : nullptr;
}
