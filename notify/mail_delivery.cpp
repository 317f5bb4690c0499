// The password goes to libcurl as an option of the transfer, never on a
// command line, into the URL or into a log line. Over smtp:// to another
// machine a login waits for STARTTLS: without it the password would cross
// the network in the clear, so the mail is refused instead of sent.
#include "notify/mail_delivery.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <string_view>
#include <vector>

#include "platform/process/host_name.h"

namespace {

constexpr char kDayNames[7][4] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr char kMonthNames[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::atomic<unsigned> MessageCounter{0};

// Sets this program's message ids apart from those of another that starts in
// the same second.
std::string ProcessToken() {
  // Drawn once, at the first call, and kept for the life of the process; initialising a static
  // local is thread-safe.
  static const std::string token = [] {
    std::random_device random;
    return std::to_string(random()) + std::to_string(random());
  }();
  return token;
}

// "Sat, 02 Jan 2027 06:41:10 +0100", in English whatever the locale.
std::string DateHeader(std::time_t now) {
  struct tm local {};
  localtime_r(&now, &local);
  // Seconds east of UTC become minutes. The sign is split off first, or both the hours and the
  // minutes would carry a minus: -12600 s gives -210, then magnitude 210, printed as "-0330".
  const long offset = local.tm_gmtoff / 60;
  const long magnitude = offset < 0 ? -offset : offset;
  char text[64];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld",
                kDayNames[local.tm_wday], local.tm_mday, kMonthNames[local.tm_mon],
                local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec,
                offset < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
  return text;
}

// Three bytes form a 24-bit group that is cut into four 6-bit indexes; a short last group is
// padded with '='. "Hi" gives 18, 6, 36 and one pad: "SGk=". The casts to unsigned char keep a
// byte of 0x80 or more from sign-extending over the rest of the group.
std::string Base64(const std::string& bytes) {
  std::string out;
  for (size_t at = 0; at < bytes.size(); at += 3) {
    const size_t left = bytes.size() - at;
    uint32_t group = static_cast<unsigned char>(bytes[at]) << 16;
    if (left > 1) group |= static_cast<unsigned char>(bytes[at + 1]) << 8;
    if (left > 2) group |= static_cast<unsigned char>(bytes[at + 2]);
    out += kBase64[(group >> 18) & 63];
    out += kBase64[(group >> 12) & 63];
    out += left > 1 ? kBase64[(group >> 6) & 63] : '=';
    out += left > 2 ? kBase64[group & 63] : '=';
  }
  return out;
}

// A header text beyond ASCII travels encoded, as UTF-8 (a file name's bytes
// on this system).
std::string HeaderText(const std::string& text) {
  // Taken as unsigned, since with a signed char no byte would ever reach 0x80 and the text would
  // go out unencoded.
  for (const unsigned char c : text) {
    if (c >= 0x80) return "=?UTF-8?B?" + Base64(text) + "?=";
  }
  return text;
}

// Without an '@', npos + 1 wraps to 0 and the whole address is returned.
std::string DomainOf(const std::string& address) { return address.substr(address.find('@') + 1); }

std::string MessageId(std::time_t now, const std::string& from) {
  // Appended piece by piece: a literal plus a temporary string trips a false
  // -Wrestrict in GCC 12's optimised builds.
  std::string id = "<";
  // Time, process token and counter, with a dot after each. The atomic counter keeps two mails of
  // the same second apart, even from different threads.
  for (const std::string& part : {std::to_string(static_cast<long long>(now)), ProcessToken(),
                                  std::to_string(MessageCounter.fetch_add(1))}) {
    id += part;
    id += '.';
  }
  id += "telvorant@";
  id += DomainOf(from);
  id += '>';
  return id;
}

std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
  return text;
}

// The host of a URL "scheme://host[:port][/...]", an IPv6 address with its
// brackets.
std::string HostOf(const std::string& url) {
  const size_t start = url.find("://") + 3;
  const std::string authority = url.substr(start, url.find('/', start) - start);
  // An IPv6 address has colons of its own, so the port is cut at the bracket: "[::1]:25" gives
  // "[::1]".
  if (!authority.empty() && authority.front() == '[') {
    return authority.substr(0, authority.find(']') + 1);
  }
  return authority.substr(0, authority.find(':'));
}

// 127.x.y.z written as an address, not a name that begins so.
bool IsLoopbackAddress(const std::string& host) {
  if (host.rfind("127.", 0) != 0) return false;
  // A short form such as "127.1" has too few dots and counts as another machine, so a login there
  // requires TLS.
  return std::count(host.begin(), host.end(), '.') == 3 &&
         host.find_first_not_of("0123456789.") == std::string::npos;
}

bool IsLoopback(const std::string& host) {
  if (host == "localhost" || host == "[::1]" || IsLoopbackAddress(host)) return true;
  constexpr std::string_view kMapped = "[::ffff:";
  return host.rfind(kMapped, 0) == 0 && host.back() == ']' &&
         IsLoopbackAddress(host.substr(kMapped.size(), host.size() - kMapped.size() - 1));
}

// Progress of one transfer. The message is borrowed and must outlive curl_easy_perform.
struct Upload {
  const std::string* message;
  size_t sent;
};

size_t ReadMessage(char* buffer, size_t size, size_t count, void* data) {
  Upload& upload = *static_cast<Upload*>(data);
  // Once everything is sent the length is 0, which tells libcurl that the upload has ended.
  const size_t length = std::min(size * count, upload.message->size() - upload.sent);
  std::memcpy(buffer, upload.message->data() + upload.sent, length);
  upload.sent += length;
  return length;
}

}  // namespace

bool LoginNeedsTls(const MailWay& mail) {
  return !mail.user.empty() && mail.url.rfind("smtps://", 0) != 0 && !IsLoopback(HostOf(mail.url));
}

void InitMailDelivery() {
  // Global initialisation is not thread-safe in every libcurl build, so concurrent callers wait
  // here for a single run of it.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string NoticeMailMessage(const MailWay& mail, const Notice& notice, std::time_t now) {
  const std::string text = DeliveredText(notice);
  std::string message;
  message += "Date: " + DateHeader(now) + "\r\n";
  message += "From: " + mail.from + "\r\n";
  message += "To: " + Joined(mail.to) + "\r\n";
  message += "Subject: " + HeaderText("Telvorant: " + text) + "\r\n";
  message += "Message-ID: " + MessageId(now, mail.from) + "\r\n";
  message += "MIME-Version: 1.0\r\n";
  message += "Content-Type: text/plain; charset=UTF-8\r\n";
  message += "Content-Transfer-Encoding: 8bit\r\n";
  // The empty line ends the headers; what follows is the body.
  message += "\r\n";
  message += text + "\r\n";
  message += "\r\n";
  message += std::string("Event: ") + NoticeEventName(notice.event) + "\r\n";
  message += "Station: " + HostName() + "\r\n";
  return message;
}

DeliveryResult SendNoticeMail(const MailWay& mail, const Notice& notice, MailTimeouts timeouts) {
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return {false, "the mail library cannot start"};
  const std::string message = NoticeMailMessage(mail, notice, std::time(nullptr));
  // libcurl keeps plain pointers to this struct, the recipient list and the error buffer, so they
  // have to stay alive until the transfer returns.
  Upload upload{&message, 0};
  const std::string sender = "<" + mail.from + ">";
  curl_slist* recipients = nullptr;
  for (const std::string& address : mail.to) {
    recipients = curl_slist_append(recipients, ("<" + address + ">").c_str());
  }
  const bool login = !mail.user.empty();
  const bool plainAllowed = !LoginNeedsTls(mail);
  char error[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(curl, CURLOPT_URL, mail.url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  curl_easy_setopt(curl, CURLOPT_USE_SSL, plainAllowed ? CURLUSESSL_TRY : CURLUSESSL_ALL);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (login) {
    curl_easy_setopt(curl, CURLOPT_USERNAME, mail.user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, mail.password.c_str());
  }
  curl_easy_setopt(curl, CURLOPT_MAIL_FROM, sender.c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadMessage);
  curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
  // Keeps libcurl from using signals for its timeouts, which would disturb a program with several
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts.connect.count()));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeouts.whole.count()));
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  const CURLcode result = curl_easy_perform(curl);
  curl_slist_free_all(recipients);
  curl_easy_cleanup(curl);
  if (result == CURLE_OK) return {true, {}};
  // The buffer starts zeroed and stays empty when libcurl has no detail to give; the general text
  // for the code then stands in.
  std::string reason = error[0] != '\0' ? error : curl_easy_strerror(result);
  if (result == CURLE_USE_SSL_FAILED && !plainAllowed) {
    reason += " (a login to another machine waits for STARTTLS, or use smtps://)";
  }
  return {false, reason};
}
