// The scripted card: bit cycles and words turned into the status reads a bus
// expects, the record of line operations and the words decoded from it, and
// the port device that records into the card while it is plugged in.
#include "platform/serial/scripted_port_device.h"

#include <utility>

#include "platform/last_error.h"

namespace {

constexpr int kFirstDataCycle = 3;
constexpr int kAnswerFirstCycle = 2;  // answer bits 7 down to 0 on cycles 2 to 9
constexpr int kAnswerLastCycle = 9;

const char* KindName(LineOperationKind kind) {
  switch (kind) {
    case LineOperationKind::SetDtr:
      return "SetDtr";
    case LineOperationKind::SetRts:
      return "SetRts";
    case LineOperationKind::ReadStatus:
      break;
  }
  return "ReadStatus";
}

// The DSR code a well-behaved card shows on cycles 1 to 14; whole and broken words both draw on
// it.
uint16_t WordCycleCode(int cycle) {
  if (cycle == 1) {
    return kCardCodeWordStart;
  }
  if (cycle == 2) {
    return kCardCodeFirstBit;
  }
  return cycle == kCardCyclesPerWord ? kCardCodeWordEnd : kCardCodeDataBit;
}

bool CarriesAnswerBit(int cycle) {
  return cycle >= kAnswerFirstCycle && cycle <= kAnswerLastCycle;
}

bool AnswerBit(uint8_t byte, int cycle) {
  // Highest bit first: cycle 2 shifts by 7 and gives bit 7, cycle 9 shifts by 0 and gives bit 0.
  return ((byte >> (kAnswerLastCycle - cycle)) & 1U) != 0;
}

}  // namespace

void PrintTo(const LineOperation& operation, std::ostream* out) {
  *out << KindName(operation.kind);
  if (operation.kind != LineOperationKind::ReadStatus) {
    *out << (operation.level ? "(on)" : "(off)");
  }
}

void ScriptedCard::AnswerCycle(uint16_t code, bool ctsWhileHigh, bool ctsAfterFall) {
  // A set code bit means DSR off, hence the inversion: code 2 scripts DSR on for the first read
  // and off for the second. The two entries must stay in this order, because ModemStatus hands
  // them out from the front, one per read.
  statusScript_.push_back(((code & 1U) != 0 ? 0 : MS_DSR_ON) | (ctsWhileHigh ? MS_CTS_ON : 0));
  statusScript_.push_back(((code & 2U) != 0 ? 0 : MS_DSR_ON) | (ctsAfterFall ? MS_CTS_ON : 0));
}

void ScriptedCard::AnswerWord(uint8_t byte) {
  for (int cycle = 1; cycle <= kCardCyclesPerWord; ++cycle) {
    if (!CarriesAnswerBit(cycle)) {
      AnswerCycle(WordCycleCode(cycle), true, true);
      continue;
    }
    const bool bit = AnswerBit(byte, cycle);
    // For byte 0x80, cycle 2 reads CTS on then off, and cycles 3 to 9 read off then on.
    AnswerCycle(WordCycleCode(cycle), bit, !bit);
  }
}

void ScriptedCard::AnswerWordBrokenAt(int cycle, uint16_t code) {
  for (int before = 1; before < cycle; ++before) {
    AnswerCycle(WordCycleCode(before));
  }
  // The script stops at the broken cycle; reads after it get 0 unless more is scripted.
  AnswerCycle(code);
}

void ScriptedCard::AnswerResync(int cyclesBefore) {
  for (int cycle = 0; cycle < cyclesBefore; ++cycle) {
    AnswerCycle(kCardCodeDataBit);
  }
  AnswerCycle(kCardCodeWordEnd);
}

std::size_t ScriptedCard::ScriptedReadsLeft() const {
  return statusScript_.size();
}

void ScriptedCard::FailOpensWith(DWORD error) {
  openError_ = error;
}

void ScriptedCard::SetPluggedIn(bool pluggedIn) {
  pluggedIn_ = pluggedIn;
}

bool ScriptedCard::IsOpen() const {
  return open_;
}

int ScriptedCard::OpenCount() const {
  return openCount_;
}

const std::vector<LineOperation>& ScriptedCard::Operations() const {
  return operations_;
}

void ScriptedCard::ClearOperations() {
  operations_.clear();
}

int ScriptedCard::CyclesSent() const {
  int cycles = 0;
  for (const LineOperation& operation : operations_) {
    cycles += operation.kind == LineOperationKind::SetDtr ? 1 : 0;
  }
  return cycles;
}

std::vector<uint16_t> ScriptedCard::SentWords() const {
  std::vector<uint16_t> words;
  uint16_t word = 0;
  int cycle = 0;
  for (const LineOperation& operation : operations_) {
    if (operation.kind != LineOperationKind::SetDtr) {
      continue;
    }
    ++cycle;
    // DTR off stands for a 1 bit. Cycles 1 and 2 carry no data, so off on cycle 3 sets bit 0 and
    // off on cycle 14 sets bit 11.
    if (cycle >= kFirstDataCycle && !operation.level) {
      word = static_cast<uint16_t>(word | (1U << (cycle - kFirstDataCycle)));
    }
    // A word needs its full fourteen cycles; a part-word at the end of the record is dropped.
    if (cycle == kCardCyclesPerWord) {
      words.push_back(word);
      word = 0;
      cycle = 0;
    }
  }
  return words;
}

ScriptedPortDevice::ScriptedPortDevice(std::shared_ptr<ScriptedCard> card)
    : card_(std::move(card)) {
  // Marks the card busy until the destructor runs, which is what makes a second open through
  // AttachScriptedCard's opener fail.
  card_->open_ = true;
  ++card_->openCount_;
}

ScriptedPortDevice::~ScriptedPortDevice() {
  card_->open_ = false;
}

bool ScriptedPortDevice::Record(LineOperationKind kind, bool level) {
  // Checked before recording; because ModemStatus returns on this failure, an unplugged read also
  // leaves the script unconsumed.
  if (!card_->pluggedIn_) {
    SetLastError(ERROR_GEN_FAILURE);
    return false;
  }
  card_->operations_.push_back({kind, level});
  return true;
}

bool ScriptedPortDevice::SetDtr(bool asserted) {
  return Record(LineOperationKind::SetDtr, asserted);
}

bool ScriptedPortDevice::SetRts(bool asserted) {
  return Record(LineOperationKind::SetRts, asserted);
}

bool ScriptedPortDevice::ModemStatus(DWORD& status) {
  status = 0;
  if (!Record(LineOperationKind::ReadStatus, false)) {
    return false;
  }
  if (!card_->statusScript_.empty()) {
    status = card_->statusScript_.front();
    card_->statusScript_.pop_front();
  }
  return true;
}

void AttachScriptedCard(int portNumber, const std::shared_ptr<ScriptedCard>& card) {
  // The opener holds its own reference, so the card lives at least as long as it stays attached.
  const auto open = [card]() -> std::unique_ptr<PortDevice> {
    if (card->openError_ != 0 || card->open_) {
      // An error set by FailOpensWith wins over the sharing violation when both apply.
      SetLastError(card->openError_ != 0 ? card->openError_ : ERROR_SHARING_VIOLATION);
      return nullptr;
    }
    return std::make_unique<ScriptedPortDevice>(card);
  };
  AttachPortDevice(portNumber, open, "scripted card");
}
