// The bus port's lifecycle over the link record of the word transfer. Only the
// modem lines are used: no line settings are made on the port.
#include "buslink/bus_port.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/files/files.h"
#include "platform/last_error.h"
#include "platform/log/event_log.h"
#include "platform/serial/serial.h"

namespace {

constexpr char kDevicePrefix[] = "\\\\.\\COM";
constexpr char kPortPrefix[] = "COM";
constexpr int kPortPrefixLength = 3;

// Room for the device prefix and any 16-bit number.
using DeviceName = char[sizeof kDevicePrefix + 8];

void BuildDeviceName(int16_t portNumber, DeviceName& name) {
  std::memcpy(name, kDevicePrefix, sizeof kDevicePrefix - 1);
  *std::to_chars(name + sizeof kDevicePrefix - 1, name + sizeof name - 1, portNumber).ptr = '\0';
}

bool IsBlank(char character) {
  return character == ' ' || character == '\t';
}

bool IsDigit(char character) {
  return character >= '0' && character <= '9';
}

// A whole text as an integer: leading blanks and a sign allowed, at least one
// digit, nothing after. Numbers too large for any port saturate.
bool ConvertInteger(const char* text, long long& number) {
  while (IsBlank(*text)) {
    ++text;
  }
  const bool negative = *text == '-';
  if (*text == '-' || *text == '+') {
    ++text;
  }
  if (!IsDigit(*text)) {
    return false;
  }
  constexpr long long kSaturated = 1'000'000'000;
  long long magnitude = 0;
  for (; IsDigit(*text); ++text) {
    magnitude = magnitude < kSaturated ? magnitude * 10 + (*text - '0') : kSaturated;
  }
  if (*text != '\0') {
    return false;
  }
  number = negative ? -magnitude : magnitude;
  return true;
}

// Why the last port open failed; port 0 when it did not.
struct PortOpenFailure {
  int16_t portNumber = 0;
  DWORD error = ERROR_SUCCESS;
  int systemError = 0;
  friend bool operator==(const PortOpenFailure&, const PortOpenFailure&) = default;
};

PortOpenFailure LastOpenFailure;

// The port a profile names whose device was absent when it was opened: the
// link's resynchronisation opens it again, so an adapter plugged in later is
// found. 0 for none.
int16_t PendingBusPort = 0;

struct ReasonText {
  LONG error;
  const char* text;
  const char* hint = "";
};

constexpr ReasonText kOpenFailureReasons[] = {
    {ERROR_FILE_NOT_FOUND, "no such device"},
    {ERROR_PATH_NOT_FOUND, "no such device"},
    {ERROR_DEVICE_NOT_CONNECTED, "no such device"},
    {ERROR_ACCESS_DENIED, kPortAccessDeniedReason, kPortAccessHint},
    {ERROR_SHARING_VIOLATION, "busy (used by another program)"},
};

bool DeviceAbsent(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
         error == ERROR_DEVICE_NOT_CONNECTED;
}

enum class OpenLogging { EveryOpen, Changes };

// Steps 3 to 6 of opening port `portNumber`, with the open and its result in
// the log (with `Changes`, a failure is logged only when it differs from the
// last one).
bool OpenPortNumber(int16_t portNumber, OpenLogging logging) {
  DeviceName deviceName;
  BuildDeviceName(portNumber, deviceName);
  BusPortHandle = CreateFileA(deviceName, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
  if (BusPortHandle == INVALID_HANDLE_VALUE) {
    const PortOpenFailure failure{portNumber, GetLastError(), LastSystemError()};
    if (logging == OpenLogging::EveryOpen || !(failure == LastOpenFailure)) {
      LogEvent(LogLevel::kWarning, "port", "COM%d (%s) not opened: %s", portNumber,
               PortDeviceText(portNumber).c_str(), LastErrorReason());
    }
    LastOpenFailure = failure;
    return false;
  }
  LastOpenFailure = {};
  LogEvent(LogLevel::kInfo, "port", "COM%d (%s) opened", portNumber,
           PortDeviceText(portNumber).c_str());
  BusState = kBusHardwareFailure;
  PortNameText(portNumber, CurrentPortName);
  return true;
}

}  // namespace

void CloseBusPort() {
  if (BusPortHandle != INVALID_HANDLE_VALUE) {
    CloseHandle(BusPortHandle);
  }
  BusPortHandle = INVALID_HANDLE_VALUE;
  CurrentPortName[0] = '\0';
  BusState = kBusNoPort;
  PendingBusPort = 0;
}

bool OpenBusPort(int16_t portNumber) {
  CloseBusPort();
  LastOpenFailure = {};
  if (portNumber <= 0) {
    return false;
  }
  return OpenPortNumber(portNumber, OpenLogging::EveryOpen);
}

bool RetryPendingBusPort() {
  if (PendingBusPort == 0 || BusState != kBusNoPort) {
    return false;
  }
  if (OpenPortNumber(PendingBusPort, OpenLogging::Changes)) {
    PendingBusPort = 0;
    return true;
  }
  if (!DeviceAbsent(LastOpenFailure.error)) {
    PendingBusPort = 0;
  }
  return false;
}

bool PortOpenFailureText(PortText& text) {
  if (LastOpenFailure.portNumber == 0) {
    return false;
  }
  const char* reason = ErrorReason(LastOpenFailure.error, LastOpenFailure.systemError);
  const char* hint = "";
  for (const ReasonText& known : kOpenFailureReasons) {
    if (static_cast<DWORD>(known.error) == LastOpenFailure.error) {
      reason = known.text;
      hint = known.hint;
    }
  }
  std::snprintf(text, sizeof text, "COM%d (%s): %s%s", LastOpenFailure.portNumber,
                PortDeviceText(LastOpenFailure.portNumber).c_str(), reason, hint);
  return true;
}

void PortNameText(int16_t portNumber, PortText& text) {
  std::memcpy(text, kPortPrefix, kPortPrefixLength);
  *std::to_chars(text + kPortPrefixLength, text + kPortTextCapacity, portNumber).ptr = '\0';
}

int16_t ParsePortText(const char* text, int16_t highest) {
  const char* rest = AfterPortLetters(text);
  if (rest == nullptr || *rest == '\0') {
    return -1;
  }
  long long number = 0;
  if (!ConvertInteger(rest, number)) {
    return 0;
  }
  return (number >= 1 && number <= highest) ? static_cast<int16_t>(number) : -1;
}

bool DetectBusPort(PortText& name) {
  CloseBusPort();
  name[0] = '\0';
  int16_t portNumber = 1;
  for (; portNumber <= kHighestPortNumber; ++portNumber) {
    if (OpenBusPort(portNumber)) {
      if (BusResync()) {
        break;
      }
      LogEvent(LogLevel::kInfo, "detect", "no card answers on COM%d", portNumber);
      CloseBusPort();
    }
  }
  LastOpenFailure = {};
  if (BusPortHandle == INVALID_HANDLE_VALUE) {
    LogEvent(LogLevel::kWarning, "detect", "%s", kNoCardFoundText);
    return false;
  }
  CloseBusPort();
  PortNameText(portNumber, name);
  LogEvent(LogLevel::kInfo, "detect", "card found on %s", name);
  return true;
}

bool OpenBusPortByText(const char* text) {
  CloseBusPort();
  PortText detected = "";
  const char* name = text;
  if (text[0] == '\0') {
    if (!DetectBusPort(detected)) {
      return false;
    }
    name = detected;
  }
  const int16_t portNumber = ParsePortText(name, kHighestPortNumber);
  if (!OpenBusPort(portNumber)) {
    if (portNumber > 0 && DeviceAbsent(LastOpenFailure.error)) {
      PendingBusPort = portNumber;
    }
    return false;
  }
  return BusResync();
}
