// Message boxes and file and folder choices on screen. Each is a window that
// stays open until the operator answers; the core runs its own message loop
// meanwhile and asks whether the answer has come.
#pragma once

#include <memory>

#include "platform/window/fltk/x_display.h"
#include "platform/window/renderer.h"

class ScreenDialog {
 public:
  virtual ~ScreenDialog() = default;
  // True once answered; the dialog's window is then closed.
  virtual bool Answered(DialogAnswer* answer) = 0;
};

std::unique_ptr<ScreenDialog> OpenScreenMessageBox(const MessageBoxRequest& request);
std::unique_ptr<ScreenDialog> OpenScreenFileDialog(const FileDialogRequest& request);

// The top-left corner that centres a window of this size over `owner` (or
// the screen), kept on the screen.
void CentredPosition(HWND owner, int width, int height, int* x, int* y);
