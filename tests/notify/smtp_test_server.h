// A small SMTP server for tests, on 127.0.0.1 at a port the system picks,
// started and stopped by the test: it takes mail, refuses every login, or
// never says a word. One connection at a time, every wait bounded.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace smtp_test {

enum class Behaviour { kAccept, kRefuseLogin, kSilent };

struct Message {
  std::string from;  // as in MAIL FROM, without the brackets
  std::vector<std::string> recipients;
  std::string user;
  std::string password;
  std::string data;  // the message as sent, CR LF lines, without the final "."
};

inline std::string DecodeBase64(const std::string& text) {
  constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  unsigned group = 0;
  int bits = 0;
  for (const char c : text) {
    const char* at = std::char_traits<char>::find(kAlphabet, 64, c);
    if (at == nullptr) continue;
    group = group << 6 | static_cast<unsigned>(at - kAlphabet);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((group >> bits) & 0xFF);
    }
  }
  return out;
}

class Server {
 public:
  explicit Server(Behaviour behaviour) : behaviour_(behaviour) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 8);
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~Server() {
    stop_ = true;
    thread_.join();
    close(listener_);
  }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  std::string Url() const { return "smtp://127.0.0.1:" + std::to_string(port_); }

  // False when `count` messages have not come within 30 s.
  bool WaitForMessages(size_t count) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, std::chrono::seconds(30),
                             [&] { return messages_.size() >= count; });
  }
  // False when `count` connections have not come within 30 s.
  bool WaitForConnections(int count) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, std::chrono::seconds(30),
                             [&] { return connections_ >= count; });
  }
  std::vector<Message> Messages() {
    const std::lock_guard lock(mutex_);
    return messages_;
  }
  int Connections() {
    const std::lock_guard lock(mutex_);
    return connections_;
  }
  // Logins tried, as "user:password".
  std::vector<std::string> Logins() {
    const std::lock_guard lock(mutex_);
    return logins_;
  }

 private:
  static constexpr int kPollMilliseconds = 50;

  // One line without its CR LF; false when the client went or the server stops.
  bool ReadLine(int fd, std::string& pending, std::string& line) {
    for (;;) {
      const size_t end = pending.find("\r\n");
      if (end != std::string::npos) {
        line = pending.substr(0, end);
        pending.erase(0, end + 2);
        return true;
      }
      pollfd wait{fd, POLLIN, 0};
      if (stop_) return false;
      if (poll(&wait, 1, kPollMilliseconds) <= 0) continue;
      char buffer[4096];
      const ssize_t got = read(fd, buffer, sizeof buffer);
      if (got <= 0) return false;
      pending.append(buffer, static_cast<size_t>(got));
    }
  }

  static void Say(int fd, const std::string& text) {
    const std::string line = text + "\r\n";
    if (write(fd, line.data(), line.size()) < 0) return;
  }

  static std::string Bracketed(const std::string& command) {
    const size_t open = command.find('<');
    const size_t close = command.find('>', open);
    return open == std::string::npos ? "" : command.substr(open + 1, close - open - 1);
  }

  static bool Begins(const std::string& line, const char* word) {
    return strncasecmp(line.c_str(), word, std::strlen(word)) == 0;
  }

  // True when the login is taken.
  bool Login(int fd, std::string& pending, const std::string& command, Message& message) {
    std::string line;
    if (Begins(command, "AUTH PLAIN")) {
      std::string response = command.size() > 11 ? command.substr(11) : "";
      if (response.empty()) {
        Say(fd, "334 ");
        if (!ReadLine(fd, pending, response)) return false;
      }
      const std::string plain = DecodeBase64(response);
      const size_t first = plain.find('\0');
      const size_t second = plain.find('\0', first + 1);
      message.user = plain.substr(first + 1, second - first - 1);
      message.password = plain.substr(second + 1);
    } else {
      Say(fd, "334 VXNlcm5hbWU6");
      if (!ReadLine(fd, pending, line)) return false;
      message.user = DecodeBase64(line);
      Say(fd, "334 UGFzc3dvcmQ6");
      if (!ReadLine(fd, pending, line)) return false;
      message.password = DecodeBase64(line);
    }
    {
      const std::lock_guard lock(mutex_);
      logins_.push_back(message.user + ":" + message.password);
    }
    if (behaviour_ == Behaviour::kRefuseLogin) {
      Say(fd, "535 5.7.8 Authentication credentials invalid");
      return false;
    }
    Say(fd, "235 2.7.0 Authentication successful");
    return true;
  }

  void ReadData(int fd, std::string& pending, Message& message) {
    Say(fd, "354 End data with <CR><LF>.<CR><LF>");
    std::string line;
    while (ReadLine(fd, pending, line) && line != ".") {
      message.data += (line.rfind("..", 0) == 0 ? line.substr(1) : line) + "\r\n";
    }
    Say(fd, "250 2.0.0 Ok: queued");
    const std::lock_guard lock(mutex_);
    messages_.push_back(message);
    arrived_.notify_all();
  }

  void Talk(int fd) {
    if (behaviour_ == Behaviour::kSilent) {
      std::string pending;
      std::string line;
      while (ReadLine(fd, pending, line)) {
      }
      return;
    }
    Say(fd, "220 127.0.0.1 ESMTP test server");
    std::string pending;
    std::string line;
    Message message;
    while (ReadLine(fd, pending, line)) {
      if (Begins(line, "EHLO")) {
        Say(fd, "250-127.0.0.1");
        Say(fd, "250 AUTH PLAIN LOGIN");
      } else if (Begins(line, "HELO") || Begins(line, "NOOP") || Begins(line, "RSET")) {
        Say(fd, "250 Ok");
      } else if (Begins(line, "AUTH")) {
        if (!Login(fd, pending, line, message)) continue;
      } else if (Begins(line, "MAIL FROM")) {
        message.from = Bracketed(line);
        Say(fd, "250 Ok");
      } else if (Begins(line, "RCPT TO")) {
        message.recipients.push_back(Bracketed(line));
        Say(fd, "250 Ok");
      } else if (Begins(line, "DATA")) {
        ReadData(fd, pending, message);
        message = Message{};
      } else if (Begins(line, "QUIT")) {
        Say(fd, "221 Bye");
        return;
      } else {
        Say(fd, "502 Command not implemented");
      }
    }
  }

  void Serve() {
    while (!stop_) {
      pollfd wait{listener_, POLLIN, 0};
      if (poll(&wait, 1, kPollMilliseconds) <= 0) continue;
      const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      {
        const std::lock_guard lock(mutex_);
        ++connections_;
        arrived_.notify_all();
      }
      Talk(fd);
      close(fd);
    }
  }

  Behaviour behaviour_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<Message> messages_;
  std::vector<std::string> logins_;
  int connections_ = 0;
  std::thread thread_;
};

}  // namespace smtp_test
