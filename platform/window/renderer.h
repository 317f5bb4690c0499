// The contract between the window core and whatever shows its windows.
//
// The core owns every window, control, text, state, timer and message; a
// renderer only shows them and reports the operator's input. The core tells
// the renderer what changed (a notification names the window; the renderer
// reads what it needs with the read functions below) and asks it to wait for
// input. The renderer reports input through the Input... functions, which
// only queue messages: no window procedure ever runs inside a renderer call,
// so a renderer may report input from inside its own event handling.
//
// The headless renderer (installed from the start) shows nothing and gets its
// input from the operator driver (operator_driver.h). A program that needs the
// screen calls UseScreenRenderer() of platform/window/fltk/fltk_renderer.h,
// which installs the screen renderer or says why there is no screen.
#pragma once

#include <string>

#include "platform/window/window.h"

// What a renderer draws a window as.
enum class WindowKind {
  TopLevel,   // a window that is not a child: its own window on screen
  Panel,      // a child window of a registered class (drawn as a plain area)
  Button,     // style BS_TYPEMASK part: push, check box, radio button; BS_ICON shows the image
  Static,     // text with SS_LEFT/SS_CENTER/SS_RIGHT, SS_SUNKEN frame, SS_ICON image
  Edit,       // one-line text field
  ComboBox,   // drop-down list
  ListBox,    // list with one selection
  StatusBar,  // parts along the bottom of its parent
};

// One window's state as the core holds it. Texts are single-byte characters
// of the program's code page (a renderer that needs UTF-8 converts them); the
// pointers stay valid until the next change of the window or the next call
// into the core.
struct WindowFacts {
  WindowKind kind;
  HWND parent;       // children only
  HWND owner;        // top-level windows only; may be NULL
  DWORD style;
  DWORD exStyle;
  int id;            // children only
  RECT placement;    // the outer rectangle: in the parent's client coordinates
                     // for children, in screen coordinates for top-level windows
  RECT windowRect;   // the outer rectangle in screen coordinates
  RECT clientRect;   // the client area in screen coordinates
  const char* text;  // window title, button caption, static or edit text
  HFONT font;        // NULL: the system font (see FontFacts)
  bool enabled;      // the window's own flag; input also needs its ancestors enabled
  bool visible;      // the window's own flag; shown only when its ancestors are visible
  bool minimized;    // top-level windows
  bool modified;     // edits: the modified flag
  int check;         // buttons: BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE
  bool pushed;       // buttons: shown pressed (BM_SETSTATE)
  HICON image;       // buttons (BS_ICON) and statics (SS_ICON); may be NULL
  int selection;     // combo and list boxes: the selected item, -1 for none
  int itemCount;     // combo and list boxes
  int partCount;     // status bars
  void* rendererData;  // what the renderer stored with SetRendererData
  HBITMAP bitmap;      // statics (SS_BITMAP): the bitmap shown; may be NULL
};

// A picture for a renderer: width × height pixels, rows from the top, each
// 0xAARRGGBB; alpha 0 is transparent.
struct IconPicture {
  int width;
  int height;
  const DWORD* argb;
};

// A bitmap's pixels for a renderer: width × height, rows from the top, each
// 0x00RRGGBB (the top byte is ignored).
struct BitmapPicture {
  int width;
  int height;
  const DWORD* rgb;
};

// The description of a message box the core wants shown.
struct MessageBoxRequest {
  HWND owner;  // may be NULL
  const char* text;
  const char* title;  // never NULL ("Error" when the caller gave none)
  UINT style;         // MB_ buttons and icon; the answer is one of its buttons' ID values
};

struct FileFilter {
  const char* description;  // "Data Files (*.dat)"
  const char* pattern;      // "*.dat", or several joined by ';'
};

// A save-file or folder choice the core wants made.
struct FileDialogRequest {
  HWND owner;
  bool chooseFolder;          // true: a folder (prompt in `title`); false: a file to save
  const char* title;          // NULL: the renderer's default title
  const char* initialFolder;  // may be empty
  const char* initialName;    // the name field's start text; may be empty
  const FileFilter* filters;
  int filterCount;
  int filterIndex;  // 0-based, the filter selected at the start
  bool openExisting = false;  // a file to open rather than one to save
};

// The operator's answer to a box or dialog.
struct DialogAnswer {
  int button;  // message boxes: IDOK, IDYES, ...; dialogs: IDOK or IDCANCEL
  // Dialogs with IDOK: the chosen path as given (absolute, or relative to the
  // initial folder), zero-terminated; for a folder choice an empty path means
  // something without a file-system path was chosen.
  std::string path;
  int filterIndex;  // file dialogs: 0-based, the filter selected at the end
};

// A dialog the renderer has opened; 0 means it could not open one.
using DialogToken = int;

inline constexpr DWORD kWaitForever = 0xFFFFFFFF;

class WindowRenderer {
 public:
  virtual ~WindowRenderer() = default;

  // --- What changed (notifications may repeat what is shown already) ---

  // The window exists from now on, hidden; its parent (or owner) was created
  // before it. Called before WM_CREATE reaches the window.
  virtual void WindowCreated(HWND window) = 0;
  // The window is going away; called for children before their parent, while
  // the window can still be read.
  virtual void WindowDestroyed(HWND window) = 0;
  virtual void WindowPlaced(HWND window) = 0;     // placement or size changed
  virtual void VisibilityChanged(HWND window) = 0;  // visible or minimized changed
  virtual void TextChanged(HWND window) = 0;
  virtual void FontChanged(HWND window) = 0;
  virtual void EnabledChanged(HWND window) = 0;
  virtual void StateChanged(HWND window) = 0;     // check, pushed, image or modified flag
  virtual void ItemsChanged(HWND window) = 0;     // items of a combo or list box (and selection)
  virtual void SelectionChanged(HWND window) = 0;
  virtual void PartsChanged(HWND window) = 0;     // status bar parts (all their texts)
  virtual void PartTextChanged(HWND window, int part) = 0;
  virtual void FocusChanged(HWND window) = 0;     // the window that has the focus now, or NULL
  // SetCursor chose another cursor: the standard cursor's number (IDC_WAIT's
  // 32514, ...), 0 for the usual arrow or a cursor that is no standard one.
  virtual void CursorChanged(WORD standardCursor) = 0;

  // --- Waiting ---

  // Waits until the operator gives input (reported through Input... before
  // returning) or `timeoutMilliseconds` pass; kWaitForever waits for input
  // only; 0 only collects input that is already there.
  virtual void WaitForInput(DWORD timeoutMilliseconds) = 0;

  // --- Modal boxes and dialogs (the core runs its own loop while one is open) ---

  virtual DialogToken OpenMessageBox(const MessageBoxRequest& request) = 0;
  virtual DialogToken OpenFileDialog(const FileDialogRequest& request) = 0;
  // True once the operator has answered `dialog`, which is then closed and
  // forgotten; `answer` gets the answer.
  virtual bool DialogAnswered(DialogToken dialog, DialogAnswer* answer) = 0;
  // Closes `dialog` unanswered and forgets it: the program is ending.
  virtual void CloseDialog(DialogToken dialog) = 0;
};

// --- Choosing the renderer ---

// Installs `renderer` (not owned) for every window from now on; NULL goes back
// to the headless renderer. Select before the first window is created.
void SelectRenderer(WindowRenderer* renderer);
WindowRenderer* CurrentRenderer();
WindowRenderer* HeadlessRenderer();
// NULL when DISPLAY names a screen; otherwise the one line a program that
// needs the screen prints before it exits non-zero.
const char* ScreenProblem();

// A descriptor that becomes readable when a termination signal comes (see
// QuitOnTerminationSignals); a renderer whose wait can block watches it and
// drains it, so the signal ends the wait. -1 when no pipe could be made.
int TerminationWakeupDescriptor();
void DrainTerminationWakeup();

// --- Reading the core (for renderers) ---

bool GetWindowFacts(HWND window, WindowFacts* facts);
void SetRendererData(HWND window, void* data);
// Items of combo and list boxes; NULL outside the range.
const char* ItemText(HWND window, int index);
// Status bar parts: the right edge in client coordinates, -1 for "to the
// right edge"; the part's text.
int StatusPartRight(HWND window, int part);
const char* StatusPartText(HWND window, int part);
bool GetIconPicture(HICON icon, IconPicture* picture);
// False when `bitmap` is not a live bitmap.
bool GetBitmapPicture(HBITMAP bitmap, BitmapPicture* picture);
// The answers a message box of `style` offers, left to right (IDOK, IDCANCEL,
// IDYES, ...); returns how many (1 to 3).
int MessageBoxButtonIds(UINT style, int ids[3]);
// The description of a font; NULL describes the system font.
bool GetFontFacts(HFONT font, LOGFONTA* facts);
// The top-level windows in creation order; `index` from 0, NULL past the end.
HWND TopLevelWindowAt(int index);
// The children of `window` in creation order (also the tab order).
HWND ChildWindowAt(HWND window, int index);

// --- Input (from renderers and the operator driver) ---
// Each queues the message the input makes and returns true, or returns false
// and changes nothing when the input is refused: the window does not exist,
// is hidden, or it or one of its ancestors is disabled. A renderer whose
// widget changed by itself puts back the state the core holds when refused.

// A click on a control (buttons: the click; other controls: the focus).
bool InputClick(HWND control);
// The operator's typing left `text` as the edit's whole text. The text is
// taken at once and the modified flag set; EN_CHANGE follows from the queue.
bool InputTyped(HWND edit, const char* text);
// The operator chose item `index` of a combo or list box.
bool InputChoose(HWND control, int index, bool doubleClick);
// The operator moved the focus into a control (clicked into a field).
bool InputFocus(HWND control);
// A key press in a top-level window, or in a control of one: WM_KEYDOWN to
// that top-level window.
bool InputKey(HWND window, UINT virtualKey);
// The close box of a top-level window: WM_SYSCOMMAND SC_CLOSE, which
// DefWindowProcA turns into WM_CLOSE.
bool InputCloseBox(HWND window);
// The window was minimised or restored by the operator.
bool InputMinimized(HWND window, bool minimized);
// A top-level window was moved on screen (outer left and top); always taken.
bool InputMoved(HWND window, int left, int top);
// The operator gave a top-level window of style WS_THICKFRAME a new client
// size: it is placed at once and WM_SIZE follows from the queue.
bool InputResized(HWND window, int clientWidth, int clientHeight);
// The mouse over a window's client area (x, y in its client coordinates):
// the left button pressed or let go, WM_LBUTTONDBLCLK for the second press
// of a double click when the window's class has CS_DBLCLKS (else a second
// WM_LBUTTONDOWN), a move with the button held or not, the wheel turned by
// `delta` (WHEEL_DELTA a notch, positive away from the user).
bool InputMouseButton(HWND window, int x, int y, bool down, bool doubleClick);
bool InputMouseMove(HWND window, int x, int y, bool buttonDown);
bool InputMouseWheel(HWND window, int x, int y, int delta);
