// The table behind every HANDLE of this layer: files and ports, in the
// layer's one tagged-handle table.
#pragma once

#include <memory>

#include "platform/serial/serial.h"
#include "platform/tagged_handles.h"
#include "platform/win_types.h"

enum class HandleKind : std::uint8_t { File, Port };

struct HandleSlot {
  HandleKind kind = HandleKind::File;
  int descriptor = -1;
  std::unique_ptr<PortDevice> device;
};

// The program runs on one thread; the table is never touched concurrently.
extern TaggedHandleTable<HandleSlot> HandleTable;

// Takes ownership of an open file descriptor; INVALID_HANDLE_VALUE (and the
// descriptor closed) when the table is full.
HANDLE AddFileHandle(int descriptor);
// Takes ownership of an open port device; INVALID_HANDLE_VALUE when full.
HANDLE AddPortHandle(std::unique_ptr<PortDevice> device);
// Frees the slot and ends what it holds; false for a handle that is not live
// or whose descriptor reported an error on closing.
bool ReleaseHandle(HANDLE handle);
// Tests: `closeFile` closes file handles' descriptors instead of close(2)
// (nullptr puts it back), so a close that reports a late write error (a
// network file system, a quota) can be made on a local disk.
void UseFileClose(int (*closeFile)(int descriptor));

inline int FileDescriptorOf(HANDLE handle) {
  const HandleSlot* slot = HandleTable.Find(handle);
  return (slot != nullptr && slot->kind == HandleKind::File) ? slot->descriptor : -1;
}

inline PortDevice* PortDeviceOf(HANDLE handle) {
  HandleSlot* slot = HandleTable.Find(handle);
  return (slot != nullptr && slot->kind == HandleKind::Port) ? slot->device.get() : nullptr;
}
