// The answers a test queues for the message boxes and common dialogs the
// program will open, taken in order by either system's operator driver.
#pragma once

#include <deque>
#include <string>
#include <utility>

// Before the kinds: on Windows its headers make MessageBox a macro, which
// the kinds' names must go through alike wherever they are used.
#include "platform/window/window.h"

enum class AnswerKind { MessageBox, SaveFile, OpenFile, Folder };

// Each system's window layer ends the test with what was waiting.
[[noreturn]] void FailLoudly(const char* what, const char* detail);

inline const char* AnswerKindName(AnswerKind kind) {
  switch (kind) {
    case AnswerKind::MessageBox: return "a message box";
    case AnswerKind::SaveFile: return "a save-file dialog";
    case AnswerKind::OpenFile: return "an open-file dialog";
    case AnswerKind::Folder: return "a folder dialog";
  }
  return "a box";
}

// The next answer, which must be for a box of `kind`; `shown` names the box
// in the failure.
template <typename Answer>
Answer TakeAnswer(std::deque<Answer>& answers, AnswerKind kind, const std::string& shown) {
  if (answers.empty()) {
    FailLoudly((std::string(AnswerKindName(kind)) + " opened with no answer queued").c_str(),
               shown.c_str());
  }
  if (answers.front().kind != kind) {
    FailLoudly((std::string(AnswerKindName(kind)) + " opened, but the next answer queued is for " +
                AnswerKindName(answers.front().kind))
                   .c_str(),
               shown.c_str());
  }
  Answer answer = std::move(answers.front());
  answers.pop_front();
  return answer;
}
