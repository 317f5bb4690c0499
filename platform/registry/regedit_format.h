// The store file's text: the REGEDIT4 export format, written so that every
// name and value reads back byte for byte and nothing can leave its line.
#pragma once

#include <string>
#include <string_view>

#include "platform/registry/registry_store.h"

// The whole file for a tree whose root is HKEY_CURRENT_USER.
std::string WriteRegeditText(const RegistryKey& root);

// Parses a whole file into `root` (which starts empty). False when the text
// is not a REGEDIT4 file of HKEY_CURRENT_USER keys this layer can read; an
// empty text is an empty store.
bool ReadRegeditText(std::string_view text, RegistryKey& root);
