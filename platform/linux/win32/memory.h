// Linux: address space set aside in one piece: its pages cost nothing until first
// touched, so a large reserve for rare needs stays out of the resident set.
#pragma once

#include <cstddef>

#include "platform/win_types.h"

inline constexpr DWORD MEM_COMMIT = 0x00001000;
inline constexpr DWORD MEM_RESERVE = 0x00002000;
inline constexpr DWORD PAGE_READWRITE = 0x04;

// Zero-filled, readable and writable memory of `size` bytes, kept for the
// rest of the process (the address is ignored: the system chooses). Only
// MEM_RESERVE | MEM_COMMIT with PAGE_READWRITE is offered; NULL otherwise or
// on failure.
LPVOID VirtualAlloc(LPVOID address, size_t size, DWORD allocationType, DWORD protect);
