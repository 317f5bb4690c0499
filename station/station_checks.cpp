/*
 * Warns, on the status bar and in the log, when the serial adapter's driver is known to report
 * lines late or when a pass over the channels takes longer than a running channel's sample rate.
 * ServiceNextChannel calls the adapter check after every service and the pass check as each new
 * pass begins. What was already told is remembered between calls, so a lasting condition is not
 * repeated every pass.
 */
#include "station/station_checks.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "buslink/bus_port.h"
#include "buslink/word_transfer.h"
#include "engine/channel_table.h"
#include "platform/log/event_log.h"
#include "platform/serial/port_driver.h"
#include "platform/serial/serial.h"
#include "station/station_sinks.h"

namespace {

// Drivers that answer a modem-status read from the status their interrupt
// endpoint last reported, at least a polling interval old: a read right after
// a clock edge gives the previous phase's CTS and DSR.
constexpr const char* kLateLineDrivers[] = {"ch341", "pl2303"};

constexpr double kMillisecondsPerSecond = 1000.0;

PortText CheckedPort = "";
bool PassBegun = false;
DWORD PassStart = 0;
// The sample rate a channel was last told about, 0 for none.
int32_t ToldSampleRate[kChannelCount + 1] = {};

// Matches by prefix, so a driver named ch341-uart is found as ch341; the short name returned goes
// into the warning.
const char* LateLineDriver(const char* driver) {
  for (const char* late : kLateLineDrivers) {
    if (std::strncmp(driver, late, std::strlen(late)) == 0) {
      return late;
    }
  }
  return nullptr;
}

// The text goes through "%s" so that a percent sign in it is not read as a format.
void Tell(LogLevel level, const char* part, const char* text) {
  ReportStatus(text);
  LogEvent(level, part, "%s", text);
}

}  // namespace

// StartStation calls this before it starts the thread, so the plain variables need no lock.
void ResetStationChecks() {
  CheckedPort[0] = '\0';
  PassBegun = false;
  PassStart = 0;
  for (int32_t& rate : ToldSampleRate) {
    rate = 0;
  }
}

void CheckPortAdapter() {
  if (!LinkUp || std::strcmp(CurrentPortName, CheckedPort) == 0) {
    return;
  }
  // Noted before the driver lookup, so a port whose driver cannot be found is not looked up again
  // at every service.
  std::snprintf(CheckedPort, sizeof CheckedPort, "%s", CurrentPortName);
  const std::string device = PortDeviceText(ParsePortText(CurrentPortName, kHighestPortNumber));
  PortDriverName driver;
  if (!FindPortDriver(device.c_str(), driver)) {
    return;
  }
  if (const char* late = LateLineDriver(driver)) {
    const std::string text = std::string(CurrentPortName) + " (" + device + "): a " + late +
                             " adapter reports its lines late; the card will be misread: use an "
                             "FTDI or CP210x adapter or a PCI/PCIe port";
    Tell(LogLevel::kWarning, "link", text.c_str());
  }
}

void CheckPassLength(int16_t channelCount, DWORD time) {
  // Unsigned subtraction stays right when the tick count wraps. The first call has no earlier pass
  // to measure from, hence `measured`.
  const DWORD length = time - PassStart;
  const bool measured = PassBegun;
  PassBegun = true;
  PassStart = time;
  for (int16_t channel = 1; channel <= channelCount; ++channel) {
    const ChannelRecord& record = Channels[channel];
    if (!record.running) {
      // Forgotten once the channel stops, so its next run is warned afresh.
      ToldSampleRate[channel] = 0;
      continue;
    }
    // The rate is known to be positive before the cast to unsigned. At 1 s, a pass of 1000 ms is
    // still fine and one of 1300 ms warns.
    if (!measured || record.sampleRate <= 0 || ToldSampleRate[channel] == record.sampleRate ||
        length <= static_cast<DWORD>(record.sampleRate) * kMillisecondsPerSecond) {
      continue;
    }
    ToldSampleRate[channel] = record.sampleRate;
    char text[kSinkTextCapacity + 1];
    std::snprintf(text, sizeof text,
                  "channel%d: sample rate %d s cannot be kept: one pass of %d channel%s takes %.1f s",
                  channel, record.sampleRate, channelCount, channelCount == 1 ? "" : "s",
                  length / kMillisecondsPerSecond);
    Tell(LogLevel::kWarning, "run", text);
  }
}
