#include "platform/memory/virtual_memory.h"

#include <sys/mman.h>

LPVOID VirtualAlloc(LPVOID, size_t size, DWORD allocationType, DWORD protect) {
  if (size == 0 || allocationType != (MEM_RESERVE | MEM_COMMIT) || protect != PAGE_READWRITE) {
    return nullptr;
  }
  void* region = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  return region == MAP_FAILED ? nullptr : region;
}
