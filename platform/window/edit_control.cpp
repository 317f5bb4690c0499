// The EDIT class: one line of text with its modified flag. Setting the text
// clears the flag; the operator's typing sets it.
#include "platform/window/window_core.h"

namespace {

constexpr int kDefaultTextLimit = 30000;

void SetModified(HWND handle, Window& edit, bool modified) {
  if (edit.modified != modified) {
    edit.modified = modified;
    Renderer().StateChanged(handle);
  }
}

void NotifyChange(HWND handle) {
  const Window* edit = WindowOf(handle);
  SendMessageA(edit->parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(edit->id), EN_CHANGE),
               reinterpret_cast<LPARAM>(handle));
}

}  // namespace

int EditTextLimit(const Window& edit) {
  return edit.textLimit > 0 ? edit.textLimit : kDefaultTextLimit;
}

LRESULT EditProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* edit = WindowOf(window);
  if (edit == nullptr) {
    return 0;
  }
  switch (message) {
    case WM_SETTEXT: {
      const LRESULT result = DefWindowProcA(window, message, wParam, lParam);
      SetModified(window, *edit, false);
      NotifyChange(window);
      return result;
    }
    case EM_GETMODIFY: return edit->modified ? TRUE : FALSE;
    case EM_SETMODIFY: SetModified(window, *edit, wParam != 0); return 0;
    case EM_LIMITTEXT: edit->textLimit = static_cast<int>(wParam); return 0;
    case EM_GETLIMITTEXT: return EditTextLimit(*edit);
    case EM_SETREADONLY:
      if (wParam != 0) {
        edit->style |= ES_READONLY;
      } else {
        edit->style &= ~ES_READONLY;
      }
      Renderer().StateChanged(window);
      return TRUE;
    case kInputTypedMessage: NotifyChange(window); return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}
