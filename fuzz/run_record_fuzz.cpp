// The run record's reader on any bytes: whatever it takes from them must be
// written again as a record that reads back the same, so a record edited by
// hand or cut short never stops plotan or the sync, and never changes on a
// rewrite.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "datafile/run_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  RunRecord record;
  if (!ParseRunRecord(text, record)) {
    return 0;
  }
  const std::string written = RunRecordText(record);
  RunRecord again;
  if (!ParseRunRecord(written, again) || RunRecordText(again) != written) {
    std::abort();
  }
  return 0;
}
