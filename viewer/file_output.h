// Writing an exported file in one go.
#pragma once

#include <cstddef>
#include <string>

// False, with `problem` saying why in one line, when the file cannot be
// written whole.
bool WriteWholeFile(const char* path, const void* data, std::size_t size, std::string* problem);
