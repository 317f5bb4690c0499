// notify.conf: which ways a notice goes out (desktop, hook, mail) and which
// events each takes. A file with any error, or one that holds a password and
// can be read by others, is refused whole with one line saying why.
#pragma once

#include <string>
#include <vector>

#include "notify/notice_events.h"

struct DesktopWay {
  bool configured = false;
  NoticeEventSet events = 0;
};

struct HookWay {
  bool configured = false;
  std::string command;  // an absolute path, run without a shell
  NoticeEventSet events = 0;
};

struct MailWay {
  bool configured = false;
  std::string url;  // smtp://host[:port] or smtps://host[:port]
  std::string from;
  std::vector<std::string> to;
  std::string user;      // empty: no login
  std::string password;  // never logged or shown
  NoticeEventSet events = 0;
};

struct NotifyConfig {
  DesktopWay desktop;
  HookWay hook;
  MailWay mail;
};

enum class NotifyConfigStatus {
  kAbsent,   // no file: no notices, as before there were any
  kRead,
  kRefused,  // `problem` says why, as "FILE:LINE: reason" or "FILE: reason"
};

struct NotifyConfigReading {
  NotifyConfigStatus status = NotifyConfigStatus::kAbsent;
  NotifyConfig config;
  std::string problem;
};

// `$XDG_CONFIG_HOME/telvorant/notify.conf`, by default
// `~/.config/telvorant/notify.conf`; empty without a home folder.
std::string NotifyConfigPath();

NotifyConfigReading ReadNotifyConfig(const std::string& path);
// The text of a notify.conf, `path` naming it in problems.
NotifyConfigReading ParseNotifyConfig(const std::string& text, const std::string& path);

bool AnyWayConfigured(const NotifyConfig& config);
