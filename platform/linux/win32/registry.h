// Linux: the registry operations on HKEY_CURRENT_USER, kept in one REGEDIT4
// text file: keys by handle, values as exact bytes with a type, and Windows'
// result codes.
#pragma once

#include "platform/last_error.h"
#include "platform/win_types.h"

// An open key; ends with RegCloseKey.
struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using LSTATUS = LONG;

// The predefined key, with Windows' value sign-extended to a pointer.
inline const HKEY HKEY_CURRENT_USER =
    reinterpret_cast<HKEY>(static_cast<std::intptr_t>(static_cast<LONG>(0x80000001)));

// Result codes besides the system's common ones (platform/last_error.h).
inline constexpr LSTATUS ERROR_MORE_DATA = 234;
inline constexpr LSTATUS ERROR_NO_MORE_ITEMS = 259;
inline constexpr LSTATUS ERROR_REGISTRY_IO_FAILED = 1016;
inline constexpr LSTATUS ERROR_KEY_DELETED = 1018;

// Value types.
inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;
inline constexpr DWORD REG_LINK = 6;
inline constexpr DWORD REG_MULTI_SZ = 7;
inline constexpr DWORD REG_QWORD = 11;

// Sub key paths are names separated by "\"; an empty name inside a path (a
// leading, trailing or doubled "\") is ERROR_INVALID_PARAMETER. A null or
// empty path means the key itself. Names compare without regard to ASCII
// letter case and keep the case they were created with.

// Opens an existing key; *result is null on failure.
LSTATUS RegOpenKeyA(HKEY key, LPCSTR subKey, PHKEY result);
// Opens a key, creating it and any missing key above it.
LSTATUS RegCreateKeyA(HKEY key, LPCSTR subKey, PHKEY result);
// The name of the subkey at `index` in case-insensitive name order;
// `nameCapacity` counts the terminating zero. ERROR_MORE_DATA when the name
// does not fit (nothing copied), ERROR_NO_MORE_ITEMS past the last subkey.
LSTATUS RegEnumKeyA(HKEY key, DWORD index, LPSTR name, DWORD nameCapacity);
// The default value of `subKey` as text: its bytes, followed by a zero when
// they do not end in one. A key without a default value gives the empty text;
// a missing key ERROR_FILE_NOT_FOUND. With `data` null only the size is given.
LSTATUS RegQueryValueA(HKEY key, LPCSTR subKey, LPSTR data, PLONG dataSize);
// The exact bytes and type of a value (null or "" names the default value).
// With `data` null only the type and size are given; data that do not fit
// *dataSize give ERROR_MORE_DATA, are not copied, and set *dataSize to the
// size needed.
LSTATUS RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                         LPDWORD dataSize);
// Stores `dataSize` bytes exactly as given, with `type`.
LSTATUS RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                       DWORD dataSize);
// Deletes one value; ERROR_FILE_NOT_FOUND when there is none of that name.
LSTATUS RegDeleteValueA(HKEY key, LPCSTR valueName);
// The value at `index`, in the order the values were first set: its name
// (`*nameLength` in: the capacity with the terminating zero; out: the name's
// length without it), type and data as RegQueryValueExA gives them.
// ERROR_MORE_DATA when the name or the data do not fit (nothing copied),
// ERROR_NO_MORE_ITEMS past the last value.
LSTATUS RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD nameLength, LPDWORD reserved,
                      LPDWORD type, LPBYTE data, LPDWORD dataSize);
// Deletes a subkey with its values; a key that has subkeys of its own is
// ERROR_ACCESS_DENIED and stays.
LSTATUS RegDeleteKeyA(HKEY key, LPCSTR subKey);
LSTATUS RegCloseKey(HKEY key);
