#include "platform/files/handle_table.h"

#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/last_error.h"

TaggedHandleTable<HandleSlot> HandleTable(0x7E1F);

namespace {

int (*CloseFile)(int) = close;

HANDLE HandleOrInvalid(void* handle) {
  return handle != nullptr ? handle : INVALID_HANDLE_VALUE;
}

}  // namespace

HANDLE AddFileHandle(int descriptor) {
  void* handle = HandleTable.Add({HandleKind::File, descriptor, nullptr});
  if (handle == nullptr) {
    close(descriptor);
  }
  return HandleOrInvalid(handle);
}

HANDLE AddPortHandle(std::unique_ptr<PortDevice> device) {
  if (!device) {
    return INVALID_HANDLE_VALUE;
  }
  return HandleOrInvalid(HandleTable.Add({HandleKind::Port, -1, std::move(device)}));
}

// What the slot held is ended after the slot is free, so a device that closes
// other handles while it is destroyed finds the table consistent.
bool ReleaseHandle(HANDLE handle) {
  if (HandleTable.Find(handle) == nullptr) {
    return false;
  }
  HandleSlot released = HandleTable.Remove(handle);
  if (released.kind == HandleKind::File) {
    if (CloseFile(released.descriptor) != 0) {
      SetLastErrorFromErrno(errno);
      return false;
    }
    return true;
  }
  released.device.reset();
  return true;
}

void UseFileClose(int (*closeFile)(int descriptor)) {
  CloseFile = closeFile != nullptr ? closeFile : close;
}
