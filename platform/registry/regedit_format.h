// Registry export text, as the store file and as files that travel to and
// from Windows: written so that every name and value reads back byte for
// byte and nothing can leave its line, read as leniently as regedit reads.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/registry_store.h"

enum class RegeditForm {
  kRegedit4,  // "REGEDIT4": code page text
  kVersion5,  // "Windows Registry Editor Version 5.00": UTF-16LE text
};

// A whole file: the keys of HKEY_CURRENT_USER, which the registry operations
// use, and those of any other hive, kept only to be written back.
struct RegeditTree {
  RegistryKey currentUser;
  RegistryKey otherHives;  // one subkey per hive, named as the file first names it
};

// Characters of a key's names and texts that the code page has no byte for
// and that became '?'.
struct ReplacedCharacters {
  KeyPath key;  // below HKEY_CURRENT_USER
  size_t count;
};

struct RegeditReading {
  bool ok;
  RegeditForm form;
  size_t line;          // when not ok: the line that could not be read (1 first)
  const char* problem;  // when not ok: what was wrong with it
  std::vector<ReplacedCharacters> replaced;
};

// The store file: REGEDIT4 with LF line ends.
std::string WriteRegeditText(const RegeditTree& tree);

// An export of `key`, found at `path` below HKEY_CURRENT_USER, with every key
// below it, in the form regedit writes: CR LF line ends, and for Version 5.00
// UTF-16LE with a byte-order mark.
std::string WriteRegeditExport(const RegistryKey& key, const KeyPath& path, RegeditForm form);

// Parses a whole file in either form (UTF-16LE with or without its byte-order
// mark, or single bytes) into `tree`, which starts empty; an empty file is
// an empty tree. Not ok for text that is not a registry export, a broken
// quoted text, bad hex data or deletion syntax ("[-KEY]", "name"=-).
RegeditReading ReadRegeditText(std::string_view bytes, RegeditTree& tree);
