// A notice as one mail through the configured SMTP server, with libcurl:
// smtps:// speaks TLS from the start, smtp:// takes STARTTLS when the server
// offers it, and the server's certificate is always checked.
#pragma once

#include <chrono>
#include <ctime>
#include <string>

#include "notify/notice.h"
#include "notify/notify_config.h"

struct MailTimeouts {
  std::chrono::milliseconds connect;
  std::chrono::milliseconds whole;  // the whole exchange, connection included
};

// libcurl's own start-up, which must not race another thread's: once, on the
// thread that starts the senders.
void InitMailDelivery();

DeliveryResult SendNoticeMail(const MailWay& mail, const Notice& notice, MailTimeouts timeouts);

// Whether the transfer must be encrypted before the login: over smtp:// to
// anything but this machine, else the password would cross the network in
// the clear (smtps:// is encrypted from the start).
bool LoginNeedsTls(const MailWay& mail);

// The message itself, headers and text with CR LF line ends, as sent at `now`.
std::string NoticeMailMessage(const MailWay& mail, const Notice& notice, std::time_t now);
