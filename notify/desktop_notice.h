// A notice on the desktop through the session's freedesktop notification
// service: halts and lost links critical and kept until dismissed, the
// others normal and expiring as the desktop likes.
#pragma once

#include "notify/notice.h"

// Always on the same thread: the desktop's sender.
DeliveryResult ShowDesktopNotice(const Notice& notice);
