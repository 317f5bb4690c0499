// The headless renderer's tables, shared with the operator driver: the queued
// answers, the records of what was shown, and the idle operator.
#pragma once

#include <functional>
#include <string>

#include "platform/answer_queue.h"
#include "platform/window/operator_driver.h"

struct QueuedAnswer {
  AnswerKind kind;
  int button;
  std::string path;
  DWORD filterIndex;  // 1-based; 0 keeps the dialog's own
  AnswerCondition answerWhen;
};

void QueueAnswer(QueuedAnswer answer);
int QueuedAnswerCount();
void SetHeadlessIdleOperator(std::function<void()> act);
const std::vector<ShownMessageBox>& HeadlessMessageBoxes();
const std::vector<ShownDialog>& HeadlessDialogs();
void ClearHeadlessRecords();
void ResetHeadlessRenderer();
