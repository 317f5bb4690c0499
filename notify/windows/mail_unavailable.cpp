// Windows: mail goes through libcurl, which Debian builds for Linux only; the
// desktop's notices and the command hook work.
#include "notify/mail_delivery.h"

void InitMailDelivery() {}

DeliveryResult SendNoticeMail(const MailWay&, const Notice&, MailTimeouts) {
  return {false, "mail is not available on Windows yet"};
}
