// Windows: the desktop's notices and the mail go through Linux libraries
// (libnotify, libcurl) not built for Windows yet; the command hook works.
#include "notify/desktop_notice.h"
#include "notify/mail_delivery.h"

DeliveryResult ShowDesktopNotice(const Notice&) {
  return {false, "desktop notices are not available on Windows yet"};
}

void InitMailDelivery() {}

DeliveryResult SendNoticeMail(const MailWay&, const Notice&, MailTimeouts) {
  return {false, "mail is not available on Windows yet"};
}
