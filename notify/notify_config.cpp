// Reading notify.conf: "[section]" lines, "key = value" lines, "#" comments
// and blank lines. A value is the rest of its line without surrounding
// blanks, so a password may hold any other character.
#include "notify/notify_config.h"

#include <cstdio>
#include <string_view>

#include "platform/files/config_file.h"
#include "platform/files/user_folders.h"
#include "system/paths.h"

namespace {

constexpr std::string_view kBlanks = " \t\r";
constexpr size_t kLargestConfigBytes = 64 * 1024;

enum class Section { kNone, kDesktop, kHook, kMail };

struct SectionName {
  Section section;
  const char* name;
};
constexpr SectionName kSections[] = {
    {Section::kDesktop, "desktop"}, {Section::kHook, "hook"}, {Section::kMail, "mail"}};

struct Reader {
  const std::string& path;
  NotifyConfig config;
  Section section = Section::kNone;
  int lineNumber = 0;
  std::string problem;
  std::vector<std::string> keysSeen;  // "section.key"
};

std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

bool Fail(Reader& reader, const std::string& reason) {
  reader.problem = reader.path + ":" + std::to_string(reader.lineNumber) + ": " + reason;
  return false;
}

const char* SectionText(Section section) {
  for (const SectionName& entry : kSections) {
    if (entry.section == section) return entry.name;
  }
  return "";
}

bool& Configured(NotifyConfig& config, Section section) {
  switch (section) {
    case Section::kHook: return config.hook.configured;
    case Section::kMail: return config.mail.configured;
    default: return config.desktop.configured;
  }
}

bool ReadSectionLine(Reader& reader, std::string_view line) {
  if (line.back() != ']') return Fail(reader, "a section line ends with ]");
  const std::string_view name = Trimmed(line.substr(1, line.size() - 2));
  for (const SectionName& entry : kSections) {
    if (name == entry.name) {
      bool& configured = Configured(reader.config, entry.section);
      if (configured) return Fail(reader, "section [" + std::string(name) + "] given twice");
      configured = true;
      reader.section = entry.section;
      return true;
    }
  }
  return Fail(reader, "unknown section [" + std::string(name) +
                          "]: the sections are [desktop], [hook] and [mail]");
}

// "a, b ,c" as {"a", "b", "c"}; empty items are refused by the callers.
std::vector<std::string> ListItems(std::string_view value) {
  std::vector<std::string> items;
  for (;;) {
    const size_t comma = value.find(',');
    items.emplace_back(Trimmed(value.substr(0, comma)));
    if (comma == std::string_view::npos) return items;
    value = value.substr(comma + 1);
  }
}

bool ReadEvents(Reader& reader, std::string_view value, NoticeEventSet& events) {
  events = 0;
  for (const std::string& name : ListItems(value)) {
    NoticeEvent event{};
    if (name == "all") {
      events = kAllNoticeEvents;
    } else if (NoticeEventByName(name, event)) {
      events |= EventBit(event);
    } else {
      return Fail(reader, name.empty() ? "an empty event name"
                                       : "unknown event \"" + name + "\"");
    }
  }
  return true;
}

// local@domain, nothing a mail header or an SMTP command could be broken by.
bool IsMailAddress(const std::string& address) {
  const size_t at = address.find('@');
  if (at == 0 || at == std::string::npos || at + 1 == address.size() ||
      address.find('@', at + 1) != std::string::npos) {
    return false;
  }
  for (const unsigned char c : address) {
    if (c <= ' ' || c == '<' || c == '>' || c == ',' || c == '"' || c == 127) return false;
  }
  return true;
}

bool NotAnAddress(Reader& reader, std::string_view address) {
  std::string reason = "\"";
  reason += address;
  reason += "\" is not a mail address";
  return Fail(reader, reason);
}

bool ReadAddresses(Reader& reader, std::string_view value, std::vector<std::string>& to) {
  to = ListItems(value);
  for (const std::string& address : to) {
    if (!IsMailAddress(address)) return NotAnAddress(reader, address);
  }
  return true;
}

// smtp:// or smtps://, a host, and no user or password in it.
bool ReadMailUrl(Reader& reader, std::string_view value, std::string& url) {
  const size_t schemeEnd = value.find("://");
  const std::string_view scheme = value.substr(0, schemeEnd);
  if (schemeEnd == std::string_view::npos || (scheme != "smtp" && scheme != "smtps")) {
    return Fail(reader, "url must begin with smtp:// or smtps://");
  }
  const std::string_view rest = value.substr(schemeEnd + 3);
  const std::string_view authority = rest.substr(0, rest.find('/'));
  if (authority.find('@') != std::string_view::npos) {
    return Fail(reader, "url must not hold a user or password: give them as user and password");
  }
  if (authority.empty() || authority.front() == ':') return Fail(reader, "url names no server");
  for (const unsigned char c : value) {
    if (c <= ' ' || c == 127) return Fail(reader, "url holds a blank or a control character");
  }
  url = value;
  return true;
}

bool ReadSingle(Reader& reader, std::string_view value, std::string& into) {
  for (const unsigned char c : value) {
    if (c < ' ' || c == 127) return Fail(reader, "a value holds a control character");
  }
  into = value;
  return true;
}

bool ReadKey(Reader& reader, std::string_view key, std::string_view value) {
  NotifyConfig& config = reader.config;
  switch (reader.section) {
    case Section::kDesktop:
      if (key == "events") return ReadEvents(reader, value, config.desktop.events);
      break;
    case Section::kHook:
      if (key == "events") return ReadEvents(reader, value, config.hook.events);
      if (key == "command") {
        if (value.empty() || value.front() != '/') {
          return Fail(reader, "command must be an absolute path");
        }
        return ReadSingle(reader, value, config.hook.command);
      }
      break;
    case Section::kMail:
      if (key == "events") return ReadEvents(reader, value, config.mail.events);
      if (key == "url") return ReadMailUrl(reader, value, config.mail.url);
      if (key == "to") return ReadAddresses(reader, value, config.mail.to);
      if (key == "from") {
        if (!IsMailAddress(std::string(value))) return NotAnAddress(reader, value);
        config.mail.from = value;
        return true;
      }
      if (key == "user") return ReadSingle(reader, value, config.mail.user);
      if (key == "password") return ReadSingle(reader, value, config.mail.password);
      break;
    case Section::kNone:
      return Fail(reader, "a key before any section");
  }
  return Fail(reader, "unknown key \"" + std::string(key) + "\" in [" +
                          SectionText(reader.section) + "]");
}

bool ReadKeyLine(Reader& reader, std::string_view line) {
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return Fail(reader, "expected key = value");
  const std::string_view key = Trimmed(line.substr(0, equals));
  const std::string_view value = Trimmed(line.substr(equals + 1));
  if (reader.section == Section::kNone) return Fail(reader, "a key before any section");
  const std::string seen = std::string(SectionText(reader.section)) + "." + std::string(key);
  for (const std::string& earlier : reader.keysSeen) {
    if (earlier == seen) return Fail(reader, "key \"" + std::string(key) + "\" given twice");
  }
  reader.keysSeen.push_back(seen);
  if (value.empty()) return Fail(reader, "key \"" + std::string(key) + "\" has no value");
  return ReadKey(reader, key, value);
}

bool ReadLine(Reader& reader, std::string_view line) {
  line = Trimmed(line);
  if (line.empty() || line.front() == '#') return true;
  if (line.front() == '[') return ReadSectionLine(reader, line);
  return ReadKeyLine(reader, line);
}

bool Missing(Reader& reader, Section section, const char* key) {
  reader.problem = reader.path + ": [" + SectionText(section) + "] needs " + key;
  return false;
}

bool CheckComplete(Reader& reader) {
  const NotifyConfig& config = reader.config;
  if (config.desktop.configured && config.desktop.events == 0) {
    return Missing(reader, Section::kDesktop, "events");
  }
  if (config.hook.configured) {
    if (config.hook.command.empty()) return Missing(reader, Section::kHook, "command");
    if (config.hook.events == 0) return Missing(reader, Section::kHook, "events");
  }
  if (config.mail.configured) {
    const MailWay& mail = config.mail;
    if (mail.url.empty()) return Missing(reader, Section::kMail, "url");
    if (mail.from.empty()) return Missing(reader, Section::kMail, "from");
    if (mail.to.empty()) return Missing(reader, Section::kMail, "to");
    if (mail.events == 0) return Missing(reader, Section::kMail, "events");
    if (!mail.password.empty() && mail.user.empty()) {
      return Missing(reader, Section::kMail, "user beside its password");
    }
  }
  return true;
}

NotifyConfigReading Refused(std::string problem) {
  NotifyConfigReading reading;
  reading.status = NotifyConfigStatus::kRefused;
  reading.problem = std::move(problem);
  return reading;
}

// A password is only kept in a file that no one else can read or change.
std::string PasswordFileProblem(const std::string& path, const ConfigFile& file) {
  if (file.ownedByOther) {
    return path + ": holds a password but belongs to another user: refused";
  }
  if (file.openToOthers) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", file.mode);
    return path + ": holds a password but others may read it (mode " + mode +
           "): refused; chmod 600 it";
  }
  return {};
}

}  // namespace

std::string NotifyConfigPath() {
  const std::string folder = TelvorantConfigFolder();
  return folder.empty() ? folder : folder + kPathSeparator + "notify.conf";
}

NotifyConfigReading ParseNotifyConfig(const std::string& text, const std::string& path) {
  Reader reader{path, {}, Section::kNone, 0, {}, {}};
  std::string_view rest = text;
  while (!rest.empty()) {
    ++reader.lineNumber;
    const size_t end = rest.find('\n');
    if (!ReadLine(reader, rest.substr(0, end))) return Refused(reader.problem);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  if (!CheckComplete(reader)) return Refused(reader.problem);
  NotifyConfigReading reading;
  reading.status = NotifyConfigStatus::kRead;
  reading.config = std::move(reader.config);
  return reading;
}

NotifyConfigReading ReadNotifyConfig(const std::string& path) {
  if (path.empty()) return {};
  const ConfigFile file = ReadConfigFile(path, kLargestConfigBytes);
  if (file.state == ConfigFileState::kMissing) return {};
  if (file.state == ConfigFileState::kFailed) return Refused(path + ": " + file.problem);
  NotifyConfigReading reading = ParseNotifyConfig(file.text, path);
  if (reading.status == NotifyConfigStatus::kRead && !reading.config.mail.password.empty()) {
    if (std::string problem = PasswordFileProblem(path, file); !problem.empty()) {
      return Refused(problem);
    }
  }
  return reading;
}

bool AnyWayConfigured(const NotifyConfig& config) {
  return config.desktop.configured || config.hook.configured || config.mail.configured;
}
