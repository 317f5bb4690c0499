// The bus port's lifecycle over the link record of the word transfer. Only the
// modem lines are used: no line settings are made on the port.
#include "buslink/bus_port.h"

#include <charconv>
#include <cstring>

#include "platform/files/files.h"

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

}  // namespace

void CloseBusPort() {
  if (BusPortHandle != INVALID_HANDLE_VALUE) {
    CloseHandle(BusPortHandle);
  }
  BusPortHandle = INVALID_HANDLE_VALUE;
  CurrentPortName[0] = '\0';
  BusState = kBusNoPort;
}

bool OpenBusPort(int16_t portNumber) {
  CloseBusPort();
  if (portNumber <= 0) {
    return false;
  }
  DeviceName deviceName;
  BuildDeviceName(portNumber, deviceName);
  BusPortHandle = CreateFileA(deviceName, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
  if (BusPortHandle == INVALID_HANDLE_VALUE) {
    return false;
  }
  BusState = kBusHardwareFailure;
  PortNameText(portNumber, CurrentPortName);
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
      CloseBusPort();
    }
  }
  if (BusPortHandle == INVALID_HANDLE_VALUE) {
    return false;
  }
  CloseBusPort();
  PortNameText(portNumber, name);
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
  return OpenBusPort(ParsePortText(name, kHighestPortNumber)) && BusResync();
}
