// One notice on its way out, and what became of one delivery of it.
#pragma once

#include <cstdint>
#include <string>

#include "notify/notice_events.h"

struct Notice {
  NoticeEvent event;
  int16_t channel;   // 0: the station as a whole
  std::string text;  // one line
  int merged;        // notices of the same kind and channel this one stands for
};

struct DeliveryResult {
  bool delivered;
  std::string reason;  // why not, when not
};

// The line a notice is delivered as: its text, and how many it stands for
// when it stands for more than itself.
std::string DeliveredText(const Notice& notice);
