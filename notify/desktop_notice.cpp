// libnotify keeps its connection to the session bus for the process; the
// replies and signals it asks for are dispatched on this thread's own
// context after each notice, so none pile up unread.
#include "notify/desktop_notice.h"

#include <libnotify/notify.h>

namespace {

constexpr char kApplicationName[] = "Telvorant";
constexpr char kIconName[] = "telvorant";

GMainContext* SenderContext() {
  static GMainContext* context = [] {
    GMainContext* own = g_main_context_new();
    g_main_context_push_thread_default(own);
    return own;
  }();
  return context;
}

void DispatchPending() {
  for (int round = 0; round < 100 && g_main_context_iteration(SenderContext(), FALSE); ++round) {
  }
}

}  // namespace

DeliveryResult ShowDesktopNotice(const Notice& notice) {
  SenderContext();
  if (!notify_is_initted() && !notify_init(kApplicationName)) {
    return {false, "the desktop's notification library cannot start"};
  }
  const NoticeEventInfo& info = NoticeEventInfoOf(notice.event);
  const std::string body = DeliveredText(notice);
  NotifyNotification* shown = notify_notification_new(info.summary, body.c_str(), kIconName);
  notify_notification_set_app_name(shown, kApplicationName);
  notify_notification_set_urgency(shown,
                                  info.critical ? NOTIFY_URGENCY_CRITICAL : NOTIFY_URGENCY_NORMAL);
  notify_notification_set_timeout(shown,
                                  info.critical ? NOTIFY_EXPIRES_NEVER : NOTIFY_EXPIRES_DEFAULT);
  GError* error = nullptr;
  const bool delivered = notify_notification_show(shown, &error) != FALSE;
  DeliveryResult result{delivered, {}};
  if (!delivered) {
    result.reason = error != nullptr ? error->message : "the notification service refused it";
  }
  if (error != nullptr) g_error_free(error);
  g_object_unref(shown);
  DispatchPending();
  return result;
}
