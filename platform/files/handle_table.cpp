#include "platform/files/handle_table.h"

#include <unistd.h>

#include <utility>

std::vector<HandleSlot> HandleTable;

namespace {

HandleSlot* FreeSlot() {
  for (HandleSlot& slot : HandleTable) {
    if (slot.kind == HandleKind::Free) {
      return &slot;
    }
  }
  if (HandleTable.size() >= kMaxHandles) {
    return nullptr;
  }
  return &HandleTable.emplace_back();
}

HANDLE HandleOf(const HandleSlot& slot) {
  const auto index = static_cast<std::uintptr_t>(&slot - HandleTable.data());
  const std::uintptr_t value =
      (kHandleTag << 48) | (static_cast<std::uintptr_t>(slot.generation) << 16) | (index + 1);
  return reinterpret_cast<HANDLE>(value);
}

}  // namespace

HANDLE AddFileHandle(int descriptor) {
  HandleSlot* slot = FreeSlot();
  if (slot == nullptr) {
    close(descriptor);
    return INVALID_HANDLE_VALUE;
  }
  slot->kind = HandleKind::File;
  slot->descriptor = descriptor;
  return HandleOf(*slot);
}

HANDLE AddPortHandle(std::unique_ptr<PortDevice> device) {
  HandleSlot* slot = device ? FreeSlot() : nullptr;
  if (slot == nullptr) {
    return INVALID_HANDLE_VALUE;
  }
  slot->kind = HandleKind::Port;
  slot->device = std::move(device);
  return HandleOf(*slot);
}

bool ReleaseHandle(HANDLE handle) {
  HandleSlot* slot = FindHandleSlot(handle);
  if (slot == nullptr) {
    return false;
  }
  const HandleKind kind = slot->kind;
  const int descriptor = slot->descriptor;
  std::unique_ptr<PortDevice> device = std::move(slot->device);
  slot->kind = HandleKind::Free;
  slot->descriptor = -1;
  slot->generation += 1;
  // Ended after the slot is free, so a device that closes other handles
  // while it is destroyed finds the table consistent.
  if (kind == HandleKind::File) {
    return close(descriptor) == 0;
  }
  device.reset();
  return true;
}
