// A scripted interface card for the bus tests. It records every line
// operation in order and answers status reads from a script; helpers script
// whole bit cycles, well-behaved words, broken words and resynchronisations.
// Attach it behind a COM number; the card outlives the ports opened on it, so
// a test can read the record after the port is closed.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <ostream>
#include <vector>

#include "platform/serial/serial.h"

enum class LineOperationKind { SetDtr, SetRts, ReadStatus };

struct LineOperation {
  LineOperationKind kind;
  bool level;  // the line's new level; false for a status read
  friend bool operator==(const LineOperation&, const LineOperation&) = default;
};

void PrintTo(const LineOperation& operation, std::ostream* out);

// Handshake codes of a bit cycle as the bus reads them: bit 0 set when DSR is
// off while the clock is high, bit 1 set when it is off after the clock falls.
inline constexpr uint16_t kCardCodeWordStart = 0;  // cycle 1 of a word
inline constexpr uint16_t kCardCodeFirstBit = 2;   // cycle 2
inline constexpr uint16_t kCardCodeDataBit = 3;    // cycles 3 to 13
inline constexpr uint16_t kCardCodeWordEnd = 1;    // cycle 14
inline constexpr int kCardCyclesPerWord = 14;

class ScriptedCard {
 public:
  // One bit cycle's two status reads: DSR as `code` says, CTS as given for
  // the read while the clock is high and the one after it fell.
  void AnswerCycle(uint16_t code, bool ctsWhileHigh = false, bool ctsAfterFall = false);
  // The fourteen cycles of a card that answers `byte` for the next word. CTS
  // carries each answer bit while the clock is high and its complement after
  // the clock fell, and is on in the cycles that carry no answer bit, so a bus
  // that samples the wrong read or the wrong cycle gets a different byte.
  void AnswerWord(uint8_t byte);
  // A word whose cycles before `cycle` (1..14) are right and whose cycle
  // `cycle` shows `code`.
  void AnswerWordBrokenAt(int cycle, uint16_t code);
  // `cyclesBefore` cycles with DSR off throughout, then a word's end.
  void AnswerResync(int cyclesBefore);
  // Status reads still scripted; once the script is used up a read shows
  // every line off, as a port without a card does.
  std::size_t ScriptedReadsLeft() const;

  // Opens fail while a port is already open on the card (exclusive, like a
  // real port: ERROR_SHARING_VIOLATION), and with `error` while it is not 0.
  void FailOpensWith(DWORD error);
  // An unplugged card's line operations fail (ERROR_GEN_FAILURE) and are not
  // recorded, as on an adapter pulled out; status reads give 0.
  void SetPluggedIn(bool pluggedIn);
  bool IsOpen() const;
  int OpenCount() const;

  const std::vector<LineOperation>& Operations() const;
  void ClearOperations();
  // The bit cycles in the record: a bus cycle starts by setting DTR.
  int CyclesSent() const;
  // The 12-bit words sent, decoded from the recorded DTR levels: every
  // fourteen cycles from the start of the record (or its last clearing) are
  // one word, bits 0 to 11 on cycles 3 to 14.
  std::vector<uint16_t> SentWords() const;

 private:
  friend class ScriptedPortDevice;
  friend void AttachScriptedCard(int portNumber, const std::shared_ptr<ScriptedCard>& card);

  std::vector<LineOperation> operations_;
  std::deque<DWORD> statusScript_;
  bool open_ = false;
  int openCount_ = 0;
  DWORD openError_ = 0;
  bool pluggedIn_ = true;
};

class ScriptedPortDevice final : public PortDevice {
 public:
  explicit ScriptedPortDevice(std::shared_ptr<ScriptedCard> card);
  ~ScriptedPortDevice() override;
  ScriptedPortDevice(const ScriptedPortDevice&) = delete;
  ScriptedPortDevice& operator=(const ScriptedPortDevice&) = delete;

  bool SetDtr(bool asserted) override;
  bool SetRts(bool asserted) override;
  bool ModemStatus(DWORD& status) override;

 private:
  bool Record(LineOperationKind kind, bool level);

  std::shared_ptr<ScriptedCard> card_;
};

// Puts `card` behind COMn (AttachPortDevice, named "scripted card").
void AttachScriptedCard(int portNumber, const std::shared_ptr<ScriptedCard>& card);
