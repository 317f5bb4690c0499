// Opening and closing the bus port by number, port names and numbers, finding
// the card on COM1 to COM127, and opening the port a profile names. The only
// place that changes BusPortHandle and CurrentPortName.
#pragma once

#include <cstdint>

#include "buslink/word_transfer.h"
#include "platform/serial/port_text.h"

// A port text: at most 255 characters and a terminating zero.
using PortText = char[kPortTextCapacity + 1];

// Closes any open port, then opens port `portNumber`; true when it is open and
// BusState is 2.
bool OpenBusPort(int16_t portNumber);

// Closes the port if one is open; afterwards no port, no name, BusState 1.
void CloseBusPort();

// "COM" followed by the number in decimal.
void PortNameText(int16_t portNumber, PortText& text);

// The port number that `text` names ("COMn" or "comn") when it lies in
// 1..highest; 0 when the rest of the text is not a number, -1 otherwise.
int16_t ParsePortText(const char* text, int16_t highest);

// Finds the first port, in ascending order, on which the card resynchronises;
// true and its name when one answered. Always ends with no port open.
bool DetectBusPort(PortText& name);
// What the status bar and the log say when no port had a card.
inline constexpr char kNoCardFoundText[] = "no card found on COM1 to COM127";

// Opens and synchronises the port a profile names, or the detected one when
// the text is empty; true when the port is open and synchronised. A named
// port whose device is absent is opened again by RetryPendingBusPort.
bool OpenBusPortByText(const char* text);

// With no port open, opens the port that OpenBusPortByText found absent; true
// when it is open now (BusState 2). Repeated failures are logged once.
bool RetryPendingBusPort();

// Why the last OpenBusPort failed, as the status bar shows it:
// "COM33 (/dev/ttyUSB0): no such device"; false when it did not fail (a
// detection leaves no failure).
bool PortOpenFailureText(PortText& text);
