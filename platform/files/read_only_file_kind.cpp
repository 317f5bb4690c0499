/*
 * Gives a fixed text for a file's kind; those without their own case, Regular included, share the
 * default.
 */
#include "platform/files/read_only_file.h"

const char* ReadOnlyFileKindText(ReadOnlyFileKind kind) {
  switch (kind) {
    case ReadOnlyFileKind::Folder: return "a folder";
    case ReadOnlyFileKind::Fifo: return "a FIFO";
    case ReadOnlyFileKind::Device: return "a device";
    default: return "not a regular file";
  }
}
