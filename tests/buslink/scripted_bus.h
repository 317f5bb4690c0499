// A bus on COM1 with a scripted card behind it, and the line operations that
// the bus is expected to make.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "buslink/bus_port.h"
#include "buslink/word_transfer.h"
#include "platform/serial/scripted_port_device.h"

inline std::vector<LineOperation> CycleOperations(int bit) {
  return {
      {LineOperationKind::SetDtr, bit == 0},  {LineOperationKind::SetRts, true},
      {LineOperationKind::ReadStatus, false}, {LineOperationKind::SetRts, false},
      {LineOperationKind::ReadStatus, false},
  };
}

inline void AppendCycle(std::vector<LineOperation>& operations, int bit) {
  const std::vector<LineOperation> cycle = CycleOperations(bit);
  operations.insert(operations.end(), cycle.begin(), cycle.end());
}

// Two synchronisation cycles sending 0, then bits 0 to 11 of the word.
inline std::vector<LineOperation> WordOperations(uint16_t word) {
  std::vector<LineOperation> operations;
  AppendCycle(operations, 0);
  AppendCycle(operations, 0);
  for (int bit = 0; bit < 12; ++bit) {
    AppendCycle(operations, (word >> bit) & 1);
  }
  return operations;
}

class ScriptedBusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPortMap();
    Restart();
  }

  // The start-up state with a fresh card behind COM1 (for each row of a table).
  void Restart() {
    CloseBusPort();
    InitBusLink();
    card = std::make_shared<ScriptedCard>();
    AttachScriptedCard(1, card);
  }

  void TearDown() override {
    CloseBusPort();
    ResetPortMap();
  }

  // COM1 open and synchronised by one resync; the card's record is cleared,
  // so the counters read BusCycles 0, Resyncs 1, CyclesOk 0, ResyncOk 1.
  void OpenSynchronised() {
    ASSERT_TRUE(OpenBusPort(1));
    card->AnswerResync(0);
    ASSERT_TRUE(BusResync());
    card->ClearOperations();
  }

  std::shared_ptr<ScriptedCard> card;
};
