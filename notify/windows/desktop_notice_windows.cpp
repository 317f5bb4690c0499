// Windows: a notice is a balloon of an icon of ours (the system's
// application icon) in the taskbar's notification area. The icon, and the
// hidden window the area sends its news to, belong to the thread that shows
// the notices (the desktop's sender): made at its first notice, the icon
// taken out of the area when the thread ends, once its last balloon has been
// up a while (a balloon goes with its icon, and --test-notify ends right
// after its notice). A taskbar that starts again (after explorer crashed,
// say) tells every top-level window, and the icon goes back in.
#include "notify/desktop_notice.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>

#include <cwchar>
#include <string>

#include "notify/windows/notice_area_text.h"

namespace {

constexpr UINT kIconId = 1;
constexpr UINT kIconMessage = WM_APP + 1;
constexpr wchar_t kWindowClass[] = L"Telvorant notices";
constexpr wchar_t kIconTip[] = L"Telvorant";
// The system's own application icon (IDI_APPLICATION).
constexpr WORD kApplicationIcon = 32512;
// How long the last balloon stays up at the thread's end, at least.
constexpr ULONGLONG kLastBalloonMilliseconds = 5000;
constexpr char kNoArea[] =
    "this desktop has no notification area (the taskbar refused the notices' icon)";

struct NoticeArea {
  HWND window = nullptr;
  bool iconIn = false;
  ULONGLONG balloonShownAt = 0;  // GetTickCount64; 0: none shown
  ~NoticeArea();
};

thread_local NoticeArea Area;

NOTIFYICONDATAW IconData(HWND window) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window;
  data.uID = kIconId;
  return data;
}

bool AddIcon(NoticeArea& area) {
  NOTIFYICONDATAW data = IconData(area.window);
  data.uFlags = NIF_ICON | NIF_TIP | NIF_MESSAGE;
  data.uCallbackMessage = kIconMessage;
  data.hIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(kApplicationIcon));
  std::wcsncpy(data.szTip, kIconTip, ARRAYSIZE(data.szTip) - 1);
  if (!Shell_NotifyIconW(NIM_ADD, &data)) return false;
  data.uVersion = NOTIFYICON_VERSION_4;
  Shell_NotifyIconW(NIM_SETVERSION, &data);
  area.iconIn = true;
  return true;
}

UINT TaskbarCreated() {
  static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
  return message;
}

LRESULT CALLBACK NoticeWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == TaskbarCreated() && message != 0) {
    Area.iconIn = false;
    AddIcon(Area);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// Hidden and top-level, not message-only: only top-level windows hear that
// the taskbar started again.
HWND MakeWindow() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = NoticeWindowProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = kWindowClass;
  if (RegisterClassExW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    return nullptr;
  }
  TaskbarCreated();
  return CreateWindowExW(0, kWindowClass, kIconTip, WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr,
                         instance, nullptr);
}

// What the area and the system sent meanwhile: the taskbar's restart, the
// balloon's news.
void PumpMessages(HWND window) {
  MSG message;
  while (PeekMessageW(&message, window, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

NoticeArea::~NoticeArea() {
  if (iconIn && balloonShownAt != 0) {
    for (ULONGLONG now = GetTickCount64(); now < balloonShownAt + kLastBalloonMilliseconds;
         now = GetTickCount64()) {
      const auto left = static_cast<DWORD>(balloonShownAt + kLastBalloonMilliseconds - now);
      MsgWaitForMultipleObjects(0, nullptr, FALSE, left, QS_ALLINPUT);
      PumpMessages(window);
    }
  }
  if (iconIn) {
    NOTIFYICONDATAW data = IconData(window);
    Shell_NotifyIconW(NIM_DELETE, &data);
  }
  if (window != nullptr) DestroyWindow(window);
}

bool ShowBalloon(HWND window, const Notice& notice) {
  const NoticeEventInfo& info = NoticeEventInfoOf(notice.event);
  NOTIFYICONDATAW data = IconData(window);
  data.uFlags = NIF_INFO;
  const std::wstring title = NoticeAreaText(info.summary, ARRAYSIZE(data.szInfoTitle));
  const std::wstring text = NoticeAreaText(DeliveredText(notice), ARRAYSIZE(data.szInfo));
  std::wmemcpy(data.szInfoTitle, title.c_str(), title.size() + 1);
  std::wmemcpy(data.szInfo, text.c_str(), text.size() + 1);
  // How long a balloon stays is the system's choice; halts and lost links
  // ask for the user's attention as errors do.
  data.dwInfoFlags = info.critical ? NIIF_ERROR : NIIF_INFO;
  return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

}  // namespace

DeliveryResult ShowDesktopNotice(const Notice& notice) {
  NoticeArea& area = Area;
  if (area.window == nullptr) area.window = MakeWindow();
  if (area.window == nullptr) {
    // Without a desktop (a service, Wine without a display) the system
    // often gives no error number.
    const DWORD error = GetLastError();
    return {false, "no desktop to show it on (the notices' hidden window cannot be made" +
                       (error != 0 ? ": error " + std::to_string(error) : std::string()) + ")"};
  }
  PumpMessages(area.window);
  if (!area.iconIn && !AddIcon(area)) return {false, kNoArea};
  if (!ShowBalloon(area.window, notice)) {
    // The taskbar may have started again unheard: the icon once more.
    area.iconIn = false;
    if (!AddIcon(area) || !ShowBalloon(area.window, notice)) return {false, kNoArea};
  }
  area.balloonShownAt = GetTickCount64();
  PumpMessages(area.window);
  return {true, {}};
}
