// A session bus of the test's own (dbus-daemon, started and ended by the
// test) with a small freedesktop notification service on it that records
// every Notify call.
#pragma once

#include <gio/gio.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace desktop_test {

struct ShownNotice {
  std::string appName;
  std::string summary;
  std::string body;
  int urgency;  // the "urgency" hint, -1 without one
  // As in the notification protocol: 0 keeps the notice until it is dismissed, -1 leaves the time
  // to the service.
  int expireTimeout;
};

// GDBus checks calls and replies against these signatures, so they must agree with the format
// string in Record() and with the replies built in Call().
constexpr char kIntrospection[] = R"(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
  </interface>
</node>)";

// Sets up bus, connection and service on the constructing thread, then answers calls on a thread
// of its own. Code under test finds the bus through the environment variable, so the server must
// exist before that code first connects.
class NotificationServer {
 public:
  // Starts the bus and the service; Ready() is false where dbus-daemon is
  // missing or does not start.
  NotificationServer() {
    // With --fork the started process ends once the daemon runs, so pclose() does not wait for the
    // bus itself. The printed pid is the only handle the destructor has for ending it.
    FILE* daemon = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
    if (daemon == nullptr) return;
    char address[512] = {};
    char pid[32] = {};
    // popen() succeeds even where the shell finds no dbus-daemon; that case shows up here as
    // missing output and leaves Ready() false.
    const bool read = std::fgets(address, sizeof address, daemon) != nullptr &&
                      std::fgets(pid, sizeof pid, daemon) != nullptr;
    pclose(daemon);
    if (!read) return;
    address_ = Trimmed(address);
    daemonPid_ = std::atoi(pid);
    setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
    context_ = g_main_context_new();
    loop_ = g_main_loop_new(context_, FALSE);
    // GDBus delivers the calls of a registered object to the context that is the thread's default
    // at registration, so this has to come before Register().
    g_main_context_push_thread_default(context_);
    // A connection of its own rather than the process's shared one. A failure leaves it null, and
    // the server is then not ready.
    connection_ = g_dbus_connection_new_for_address_sync(
        address_.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    if (connection_ != nullptr) Register();
    // A context belongs to one thread at a time; giving it up here lets the service thread take
    // it.
    g_main_context_pop_thread_default(context_);
    // Started last, when `ready_` is final, so Ready() can read it without the lock.
    if (ready_) thread_ = std::thread([this] { Serve(); });
  }
  ~NotificationServer() {
    if (thread_.joinable()) {
      // The loop has to end and the thread be joined before the objects it uses are released.
      g_main_loop_quit(loop_);
      thread_.join();
    }
    if (connection_ != nullptr) g_object_unref(connection_);
    if (loop_ != nullptr) g_main_loop_unref(loop_);
    if (context_ != nullptr) g_main_context_unref(context_);
    // kill() with 0 or -1 would reach a whole group of processes. -1 stands for no daemon started,
    // and atoi() gives 0 for a line without a number.
    if (daemonPid_ > 0) kill(daemonPid_, SIGTERM);
  }
  NotificationServer(const NotificationServer&) = delete;
  NotificationServer& operator=(const NotificationServer&) = delete;

  bool Ready() const { return ready_; }
  // Returns a copy, so a test can go through it while the service thread records more.
  std::vector<ShownNotice> Shown() {
    const std::lock_guard lock(mutex_);
    return shown_;
  }

 private:
  static std::string Trimmed(const char* text) {
    std::string line = text;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
  }

  void Register() {
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    static const GDBusInterfaceVTable vtable = {Call, nullptr, nullptr, {}};
    // `this` comes back as `data` in Call(). The object is registered before the name is
    // requested, so a client that finds the name also finds the object.
    const guint object = g_dbus_connection_register_object(
        connection_, "/org/freedesktop/Notifications", node->interfaces[0], &vtable, this,
        nullptr, nullptr);
    g_dbus_node_info_unref(node);
    // Flag 4 asks the bus not to queue the request, so a name already owned is refused at once. An
    // error or 5 s without a reply gives null and leaves `answer` at 0.
    GVariant* reply = g_dbus_connection_call_sync(
        connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "RequestName", g_variant_new("(su)", "org.freedesktop.Notifications", 4u),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    guint32 answer = 0;
    if (reply != nullptr) {
      g_variant_get(reply, "(u)", &answer);
      g_variant_unref(reply);
    }
    ready_ = object != 0 && answer == 1;  // the primary owner
  }

  void Serve() {
    g_main_context_push_thread_default(context_);
    g_main_loop_run(loop_);
    g_main_context_pop_thread_default(context_);
  }

  void Record(GVariant* parameters) {
    const gchar* appName = nullptr;
    guint32 replaces = 0;
    const gchar* icon = nullptr;
    const gchar* summary = nullptr;
    const gchar* body = nullptr;
    GVariantIter* actions = nullptr;
    GVariant* hints = nullptr;
    gint32 expire = 0;
    // The "&s" strings point into `parameters` and must not be freed; the iterator and the hints
    // are owned here and are released below.
    g_variant_get(parameters, "(&su&s&s&sas@a{sv}i)", &appName, &replaces, &icon, &summary,
                  &body, &actions, &hints, &expire);
    int urgency = -1;
    // Gives null for a missing hint and for one that is not a byte, so both leave -1.
    if (GVariant* value = g_variant_lookup_value(hints, "urgency", G_VARIANT_TYPE_BYTE)) {
      urgency = g_variant_get_byte(value);
      g_variant_unref(value);
    }
    g_variant_iter_free(actions);
    g_variant_unref(hints);
    const std::lock_guard lock(mutex_);
    // Copies the borrowed strings, which would not outlive the call.
    shown_.push_back({appName, summary, body, urgency, expire});
  }

  static void Call(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                   const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                   gpointer data) {
    auto* server = static_cast<NotificationServer*>(data);
    const std::string name = method;
    if (name == "Notify") {
      // Recorded before the reply, so a client that waits for its answer finds the notice in
      // Shown() right afterwards. Record() has released the mutex by the time Shown() locks it for
      // the id, which is 1 for the first notice and so never 0.
      server->Record(parameters);
      g_dbus_method_invocation_return_value(
          invocation, g_variant_new("(u)", static_cast<guint32>(server->Shown().size())));
    } else if (name == "GetCapabilities") {
      const gchar* capabilities[] = {"body", nullptr};
      g_dbus_method_invocation_return_value(invocation,
                                            g_variant_new("(^as)", capabilities));
    } else if (name == "GetServerInformation") {
      g_dbus_method_invocation_return_value(
          invocation, g_variant_new("(ssss)", "test", "telvorant", "1", "1.2"));
    } else {
      // Leaves CloseNotification, which returns nothing. A method with results added to the XML
      // needs a branch of its own above.
      g_dbus_method_invocation_return_value(invocation, nullptr);
    }
  }

  std::string address_;
  pid_t daemonPid_ = -1;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  GDBusConnection* connection_ = nullptr;
  bool ready_ = false;
  std::thread thread_;
  // Guards `shown_`, which the service thread fills while tests read it.
  std::mutex mutex_;
  std::vector<ShownNotice> shown_;
};

}  // namespace desktop_test
