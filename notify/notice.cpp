#include "notify/notice.h"

std::string DeliveredText(const Notice& notice) {
  if (notice.merged <= 1) return notice.text;
  return notice.text + " (" + std::to_string(notice.merged) + " such notices within a minute)";
}
