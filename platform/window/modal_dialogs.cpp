// Message boxes, the save-file dialog and the folder browser. Each disables
// its owner, runs the layer's own modal loop until the renderer has the
// operator's answer, and gives the owner back its enabled state and focus.
// The save-file dialog's checks (folder must exist, replace an existing file)
// are made here, so every renderer asks them the same way.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "platform/window/window_core.h"

// A folder the operator chose. The program holds just a pointer to it; BrowseResults owns it until
// CoTaskMemFree or ResetModalDialogs.
struct ITEMIDLIST {
  std::string path;
  bool hasPath;
};

namespace {

constexpr UINT kOpenFileNameSize32 = 76;         // sizeof(OPENFILENAMEA) on 32-bit Windows
constexpr UINT kOpenFileNameSize32Ex = 88;       // with the reserved members
constexpr const char* kDefaultSaveTitle = "Save As";
constexpr const char* kDefaultOpenTitle = "Open";
constexpr const char* kReplaceTitle = "Confirm Save As";

// Reset to 0 when a file dialog starts. After a FALSE return, 0 therefore means the operator
// cancelled, and anything else a failure.
DWORD LastDialogError = 0;
// Held by unique_ptr so that the addresses given to the program stay valid when the vector grows.
std::vector<std::unique_ptr<ITEMIDLIST>> BrowseResults;

// What EndModal needs to undo BeginModal. `disabledHere` is false for an owner that was already
// disabled, so a nested dialog does not enable a window the outer one still blocks.
struct ModalOwner {
  HWND owner;
  bool disabledHere;
  HWND focus;
};

ModalOwner BeginModal(HWND owner) {
  // Read before the owner is disabled, as that may change the focus.
  const HWND focus = GetFocus();
  const bool disable = IsWindow(owner) && IsWindowEnabled(owner);
  if (disable) {
    EnableWindow(owner, FALSE);
  }
  return ModalOwner{owner, disable, focus};
}

void EndModal(const ModalOwner& modal) {
  // The owner may have been destroyed while the modal loop dispatched messages. Enabling comes
  // before the focus step, because TakesInput is asked there about a window that may lie inside
  // the owner.
  if (modal.disabledHere && IsWindow(modal.owner)) {
    EnableWindow(modal.owner, TRUE);
  }
  // Focus is given back only if no window has it, so a choice made by a handler in the meantime
  // stands.
  if (GetFocus() == nullptr && IsWindow(modal.focus) && TakesInput(modal.focus)) {
    SetFocus(modal.focus);
  }
}

int RunBox(HWND owner, const char* text, const char* title, UINT style) {
  // The box blocks the whole top-level window, even when the caller names a control inside it.
  const HWND top = TopLevelOf(owner);
  const ModalOwner modal = BeginModal(top);
  const DialogToken dialog = Renderer().OpenMessageBox(
      MessageBoxRequest{top, text != nullptr ? text : "", title != nullptr ? title : "Error", style});
  int result = 0;
  // Token 0 means the box did not open. The loop is skipped, the owner is still restored, and the
  // result is 0.
  if (dialog != 0) {
    DialogAnswer answer{};
    RunModalLoop(dialog, &answer);
    result = answer.button;
  }
  EndModal(modal);
  return result;
}

// Runs one file or folder dialog; false when it could not open.
bool RunFileDialog(const FileDialogRequest& request, DialogAnswer* answer) {
  const ModalOwner modal = BeginModal(request.owner);
  const DialogToken dialog = Renderer().OpenFileDialog(request);
  if (dialog != 0) {
    RunModalLoop(dialog, answer);
  }
  EndModal(modal);
  return dialog != 0;
}

// Reads pairs of strings ended by an empty one: "Text\0*.txt\0All\0*.*\0\0" gives two filters. The
// filters point into the caller's string, which must outlive them. A description without a pattern
// ends the list and is dropped.
std::vector<FileFilter> ParseFilters(LPCSTR filter) {
  std::vector<FileFilter> filters;
  while (filter != nullptr && *filter != '\0') {
    const char* description = filter;
    filter += std::strlen(filter) + 1;
    if (*filter == '\0') {
      break;
    }
    filters.push_back(FileFilter{description, filter});
    filter += std::strlen(filter) + 1;
  }
  return filters;
}

std::string CurrentFolder() {
  char folder[4096];
  return getcwd(folder, sizeof folder) != nullptr ? std::string(folder) : std::string(".");
}

// An absolute answer is kept. Any other is joined to the initial folder or, without one, the
// current folder: "a.tlv" with "/data" gives "/data/a.tlv". The base is not empty in either case,
// so `back()` is valid.
std::string Resolve(const char* answer, const char* initialFolder) {
  if (answer[0] == '/') {
    return answer;
  }
  std::string base = (initialFolder != nullptr && initialFolder[0] != '\0') ? initialFolder
                                                                            : CurrentFolder();
  if (base.back() != '/') {
    base += '/';
  }
  return base + answer;
}

// Index of the first character after the last slash, 6 for "/data/a.tlv". A path that ends in a
// slash gives its own length, meaning an empty name.
std::size_t NameStart(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

// "*.tlv" gives "tlv"; patterns with wildcards or several parts give nothing.
std::string ExtensionOfPattern(const char* pattern) {
  if (std::strncmp(pattern, "*.", 2) != 0) {
    return {};
  }
  const std::string extension = pattern + 2;
  // "*.*" leaves "*" and "*.a;*.b" leaves "a;*.b"; both contain a character from the set and so
  // give no extension.
  return extension.find_first_of("*?;") == std::string::npos ? extension : std::string{};
}

// A name typed without an extension gets the chosen filter's extension, or
// the dialog's default extension when the filter has none of its own.
void AddDefaultExtension(std::string& path, const OPENFILENAMEA& dialog,
                         const std::vector<FileFilter>& filters, int filterIndex) {
  // A null default extension turns the whole step off, the filter's extension included. The dot is
  // looked for in the name alone, so "/my.dir/plan" still gets an extension while "plan.v2" is
  // left as typed.
  if (dialog.lpstrDefExt == nullptr || path.find('.', NameStart(path)) != std::string::npos) {
    return;
  }
  std::string extension;
  if (filterIndex >= 0 && filterIndex < static_cast<int>(filters.size())) {
    extension = ExtensionOfPattern(filters[static_cast<std::size_t>(filterIndex)].pattern);
  }
  if (extension.empty()) {
    extension = dialog.lpstrDefExt;
  }
  if (!extension.empty()) {
    path += '.' + extension;
  }
}

bool FolderExists(const std::string& path) {
  const std::size_t start = NameStart(path);
  // Cuts the name and its slash: "/data/a.tlv" gives "/data". For a file directly under the root
  // the cut would leave an empty string, so the root is named outright.
  const std::string folder = start <= 1 ? std::string("/") : path.substr(0, start - 1);
  struct stat status{};
  return stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool FileExists(const std::string& path) {
  struct stat status{};
  return stat(path.c_str(), &status) == 0;
}

// The checks the dialog makes before it closes; false sends the operator back.
bool Acceptable(const std::string& path, const OPENFILENAMEA& dialog, bool opening) {
  const HWND owner = TopLevelOf(dialog.hwndOwner);
  const char* title = dialog.lpstrTitle != nullptr ? dialog.lpstrTitle
                      : opening                    ? kDefaultOpenTitle
                                                   : kDefaultSaveTitle;
  if (opening && (dialog.Flags & OFN_FILEMUSTEXIST) != 0 && !FileExists(path)) {
    const std::string text = path.substr(NameStart(path)) +
                             "\nFile not found.\nCheck the file name and try again.";
    RunBox(owner, text.c_str(), title, MB_OK | MB_ICONWARNING);
    return false;
  }
  if ((dialog.Flags & OFN_PATHMUSTEXIST) != 0 && !FolderExists(path)) {
    const std::string text = path + "\nPath does not exist.\nCheck the path and try again.";
    RunBox(owner, text.c_str(), title, MB_OK | MB_ICONWARNING);
    return false;
  }
  if (!opening && (dialog.Flags & OFN_OVERWRITEPROMPT) != 0 && FileExists(path)) {
    const std::string text =
        path.substr(NameStart(path)) + " already exists.\nDo you want to replace it?";
    // Anything but Yes counts as a refusal, including the 0 a box returns when it is ended without
    // an answer.
    return RunBox(owner, text.c_str(), kReplaceTitle, MB_YESNO | MB_ICONWARNING) == IDYES;
  }
  return true;
}

BOOL StoreChosenFile(const std::string& path, OPENFILENAMEA* dialog, int filterIndex,
                     bool hasFilters) {
  // `nMaxFile` counts the terminator too: a path of 260 characters needs 261 bytes.
  if (path.size() + 1 > dialog->nMaxFile) {
    LastDialogError = FNERR_BUFFERTOOSMALL;
    // On failure the first two bytes of the buffer receive the size needed, capped at 65535,
    // provided the buffer has room for them.
    if (dialog->nMaxFile >= 2) {
      const WORD needed = static_cast<WORD>(std::min<std::size_t>(path.size() + 1, 0xFFFF));
      std::memcpy(dialog->lpstrFile, &needed, sizeof needed);
    }
    return FALSE;
  }
  std::memcpy(dialog->lpstrFile, path.c_str(), path.size() + 1);
  const std::size_t nameStart = NameStart(path);
  const std::size_t dot = path.rfind('.');
  dialog->nFileOffset = static_cast<WORD>(nameStart);
  // Offset of the character after the last dot: 8 for "/data/a.tlv", whose name starts at 6. A dot
  // in a folder name does not count. Without an extension the offset points at the terminator.
  dialog->nFileExtension =
      static_cast<WORD>(dot != std::string::npos && dot >= nameStart ? dot + 1 : path.size());
  if (dialog->lpstrFileTitle != nullptr) {
    CopyText(path.substr(nameStart), dialog->lpstrFileTitle,
             static_cast<int>(dialog->nMaxFileTitle));
  }
  if (hasFilters) {
    // Back to the 1-based index of the structure. Without filters the caller's value is left
    // alone.
    dialog->nFilterIndex = static_cast<DWORD>(filterIndex + 1);
  }
  return TRUE;
}

std::string WithoutTrailingSlash(std::string folder) {
  // Stops at one character, so the root "/" stays "/" while "/data//" becomes "/data".
  while (folder.size() > 1 && folder.back() == '/') {
    folder.pop_back();
  }
  return folder;
}

}  // namespace

void ResetModalDialogs() {
  // Frees the folders still held; pointers the program got from SHBrowseForFolderA are invalid
  // from here on.
  BrowseResults.clear();
  LastDialogError = 0;
}

int MessageBoxButtonIds(UINT style, int ids[3]) {
  // Fills all three slots and returns how many hold a button. Unused ones become 0, which works as
  // a marker because no button id is 0.
  const auto set = [ids](int a, int b = 0, int c = 0) {
    ids[0] = a;
    ids[1] = b;
    ids[2] = c;
    return c != 0 ? 3 : (b != 0 ? 2 : 1);
  };
  // The mask removes icon and other flags, so MB_YESNO | MB_ICONWARNING gives Yes and No. An
  // unknown type falls back to a lone OK.
  switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL: return set(IDOK, IDCANCEL);
    case MB_ABORTRETRYIGNORE: return set(IDABORT, IDRETRY, IDIGNORE);
    case MB_YESNOCANCEL: return set(IDYES, IDNO, IDCANCEL);
    case MB_YESNO: return set(IDYES, IDNO);
    case MB_RETRYCANCEL: return set(IDRETRY, IDCANCEL);
    default: return set(IDOK);
  }
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  return RunBox(owner, text, caption, type);
}

DWORD CommDlgExtendedError() { return LastDialogError; }

namespace {

// The save-file and open-file dialogs: the same checks of the structure and
// the same loop until the operator gives an acceptable name or cancels.
BOOL RunFileNameDialog(LPOPENFILENAMEA dialog, bool opening) {
  LastDialogError = 0;
  // Accepts this build's own structure size and both 32-bit sizes, which differ from it when
  // pointers are wider.
  if (dialog == nullptr || (dialog->lStructSize != sizeof(OPENFILENAMEA) &&
                            dialog->lStructSize != kOpenFileNameSize32 &&
                            dialog->lStructSize != kOpenFileNameSize32Ex)) {
    LastDialogError = CDERR_STRUCTSIZE;
    return FALSE;
  }
  if (dialog->lpstrFile == nullptr || dialog->nMaxFile == 0) {
    LastDialogError = CDERR_INITIALIZATION;
    return FALSE;
  }
  const std::vector<FileFilter> filters = ParseFilters(dialog->lpstrFilter);
  // The structure counts filters from 1 and the request from 0. With two filters, 2 becomes 1; 3
  // becomes 2, which is past the end and falls back to 0. An unset 0 also means the first filter.
  int filterIndex = dialog->nFilterIndex == 0 ? 0 : static_cast<int>(dialog->nFilterIndex) - 1;
  if (filterIndex >= static_cast<int>(filters.size())) {
    filterIndex = 0;
  }
  // Copied, because a refused answer replaces the name for the next round while the caller's
  // buffer must stay untouched until a file is accepted.
  std::string name = dialog->lpstrFile;
  for (;;) {
    const FileDialogRequest request{TopLevelOf(dialog->hwndOwner),
                                    false,
                                    dialog->lpstrTitle,
                                    dialog->lpstrInitialDir != nullptr ? dialog->lpstrInitialDir : "",
                                    name.c_str(),
                                    filters.data(),
                                    static_cast<int>(filters.size()),
                                    filterIndex,
                                    opening};
    // A fresh answer for each round, so no button or path is carried over from a refused one.
    auto answer = std::make_unique<DialogAnswer>();
    if (!RunFileDialog(request, answer.get())) {
      LastDialogError = CDERR_INITIALIZATION;
      return FALSE;
    }
    // Cancelling leaves LastDialogError at 0 and the caller's structure unchanged.
    if (answer->button != IDOK || answer->path.empty()) {
      return FALSE;
    }
    filterIndex = answer->filterIndex;
    std::string path = Resolve(answer->path.c_str(), dialog->lpstrInitialDir);
    // Done before the length check and the questions, so they concern the path that will really be
    // stored.
    if (!opening) {
      AddDefaultExtension(path, *dialog, filters, filterIndex);
    }
    // A name longer than the caller's buffer is refused before any question
    // about it (its folder cannot even be looked up past the system's limit).
    if (path.size() + 1 > dialog->nMaxFile) {
      return StoreChosenFile(path, dialog, filterIndex, !filters.empty());
    }
    if (Acceptable(path, *dialog, opening)) {
      return StoreChosenFile(path, dialog, filterIndex, !filters.empty());
    }
    // The dialog opens again with the refused name, any added extension included, and with the
    // filter last chosen. The folder starts again from the caller's initial one.
    name = path.substr(NameStart(path));
  }
}

}  // namespace

BOOL GetSaveFileNameA(LPOPENFILENAMEA dialog) { return RunFileNameDialog(dialog, false); }

BOOL GetOpenFileNameA(LPOPENFILENAMEA dialog) { return RunFileNameDialog(dialog, true); }

LPITEMIDLIST SHBrowseForFolderA(LPBROWSEINFOA browse) {
  if (browse == nullptr) {
    return nullptr;
  }
  const FileDialogRequest request{TopLevelOf(browse->hwndOwner), true, browse->lpszTitle, "", "",
                                  nullptr, 0, 0};
  auto answer = std::make_unique<DialogAnswer>();
  // A dialog that did not open and one that was cancelled both give null here, and LastDialogError
  // is not touched.
  if (!RunFileDialog(request, answer.get()) || answer->button != IDOK) {
    return nullptr;
  }
  auto item = std::make_unique<ITEMIDLIST>();
  // An empty path is kept as a choice without a path. Resolving it would wrongly yield the current
  // folder.
  item->hasPath = !answer->path.empty();
  if (item->hasPath) {
    item->path = WithoutTrailingSlash(Resolve(answer->path.c_str(), nullptr));
  }
  if (browse->pszDisplayName != nullptr) {
    // "/data/maps" shows as "maps". The root has no name after its slash and shows as "/"; a
    // choice without a path gives an empty name.
    const std::string name = item->path.size() > 1 ? item->path.substr(NameStart(item->path))
                                                   : item->path;
    CopyText(name, browse->pszDisplayName, MAX_PATH);
  }
  BrowseResults.push_back(std::move(item));
  return BrowseResults.back().get();
}

BOOL SHGetPathFromIDListA(LPCITEMIDLIST item, LPSTR path) {
  if (path == nullptr) {
    return FALSE;
  }
  // Cleared first, so each later failure leaves an empty string instead of old content.
  path[0] = '\0';
  // The pointer is compared with those held and not followed itself, so null, or one already
  // freed, simply matches nothing and gives FALSE.
  for (const auto& result : BrowseResults) {
    if (result.get() == item) {
      // A path that does not fit together with its terminator is refused, not cut short, since a
      // shortened path would name a different folder.
      if (!result->hasPath ||
          result->path.size() >= static_cast<std::size_t>(kShellPathCapacity)) {
        return FALSE;
      }
      CopyText(result->path, path, kShellPathCapacity);
      return TRUE;
    }
  }
  return FALSE;
}

void CoTaskMemFree(LPVOID memory) {
  // Erasing the entry frees the folder. A pointer that is not in the list, null included, has no
  // effect.
  std::erase_if(BrowseResults, [memory](const auto& result) { return result.get() == memory; });
}
