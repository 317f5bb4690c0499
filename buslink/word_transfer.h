// The interface card's bus on the serial port's modem lines: DTR carries the
// data bit out, RTS is the clock, CTS brings the card's data bit in and DSR is
// its synchronisation line. One bit per clock cycle, 12-bit words with four
// synchronisation points, resynchronisation, and the program-wide link record.
#pragma once

#include <cstdint>

#include "platform/win_types.h"

// BusState codes.
inline constexpr int16_t kBusOk = 0;               // synchronised
inline constexpr int16_t kBusNoPort = 1;           // no port open
inline constexpr int16_t kBusHardwareFailure = 2;  // port open, card not synchronised
inline constexpr int16_t kBusSyncPoint1 = 3;       // a word is at, or broke at, point 1
inline constexpr int16_t kBusSyncPoint2 = 4;
inline constexpr int16_t kBusSyncPoint3 = 5;  // the data bits
inline constexpr int16_t kBusSyncPoint4 = 6;  // the final bit
inline constexpr int kBusStateCount = 7;

inline constexpr int kBusStateMessageCapacity = 31;
inline constexpr int kPortTextCapacity = 255;

// The link's statistics, in the order the error counters window shows them;
// they wrap silently at the 32-bit limit.
struct BusCounterSet {
  int32_t BusCycles;  // word transfers started
  int32_t Resyncs;    // resynchronisations started, also without a port
  int32_t CyclesOk;   // word transfers that succeeded
  int32_t ResyncOk;   // resynchronisations that succeeded
  int32_t Corrected;  // never incremented
};

// The link record.
extern HANDLE BusPortHandle;
extern int16_t BusState;
extern char CurrentPortName[kPortTextCapacity + 1];
extern BusCounterSet BusCounters;

// The fixed message of each BusState code.
extern const char BusStateMessages[kBusStateCount][kBusStateMessageCapacity + 1];
const char* BusStateMessage(int16_t state);

// One clock cycle sending `bit` (0 or 1); returns the handshake code 0..3 from
// the two DSR readings and sets `receivedBit` from CTS.
uint16_t BusBitCycle(uint16_t bit, uint16_t& receivedBit);

// Sends the low 12 bits of `word`; returns the received byte, or -1 when the
// transfer broke (BusState then says where).
int16_t BusTransferWord(uint16_t word);

// Brings the card back to the end of a word; false without a port or when the
// card never showed a word's end.
bool BusResync();

// True when the link is usable, resynchronising first where the state calls
// for it; without a port, first opening the profile's port if its device was
// absent (RetryPendingBusPort).
bool BusLinkReady();

// The start-up initialisation: no port, zeroed counters.
void InitBusLink();
