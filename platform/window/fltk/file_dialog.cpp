// The save-file and folder choices on screen: FLTK's file chooser, shown and
// left to the core's own loop. Its parts that would run a loop of their own
// (the new-folder and custom-filter prompts) are taken away.
#include <FL/Fl.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_File_Input.H>
#include <FL/filename.H>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/text/code_page.h"
#include "platform/window/fltk/screen_dialogs.h"

namespace {

// "*.dat;*.txt" in FLTK's pattern syntax; "*.*" matches every name.
std::string FltkPattern(const char* pattern) {
  std::string result;
  int count = 0;
  const std::string all = pattern;
  size_t start = 0;
  while (start <= all.size()) {
    const size_t end = std::min(all.find(';', start), all.size());
    const std::string one = all.substr(start, end - start);
    if (!one.empty()) {
      result += (count++ > 0 ? "," : "") + (one == "*.*" ? std::string("*") : one);
    }
    start = end + 1;
  }
  if (count == 0) {
    return "*";
  }
  return count == 1 ? result : "{" + result + "}";
}

// FLTK takes a filter's pattern from the parentheses of its label, so the
// label keeps its words and gets the pattern in parentheses.
std::string FltkFilter(const FileFilter& filter) {
  std::string label = filter.description;
  label = label.substr(0, label.find('('));
  while (!label.empty() && label.back() == ' ') {
    label.pop_back();
  }
  return Utf8FromCodePage(label.c_str()) + " (" + Utf8FromCodePage(FltkPattern(filter.pattern).c_str()) + ")";
}

std::string FltkFilters(const FileDialogRequest& request) {
  std::string filters;
  // Appended piece by piece: GCC 12 at -O3 takes a literal plus a temporary
  // string for an overlapping copy (a false -Wrestrict).
  for (int i = 0; i < request.filterCount; ++i) {
    if (i > 0) filters += '\t';
    filters += FltkFilter(request.filters[i]);
  }
  return filters;
}

// The chooser keeps its parts to itself; they are found by their kind.
template <typename Part>
Part* FindPart(Fl_Group& group) {
  for (int i = 0; i < group.children(); ++i) {
    Fl_Widget* child = group.child(i);
    if (auto* part = dynamic_cast<Part*>(child)) {
      return part;
    }
    if (Fl_Group* inner = child->as_group()) {
      if (Part* part = FindPart<Part>(*inner)) {
        return part;
      }
    }
  }
  return nullptr;
}

class FileChoiceDialog final : public ScreenDialog {
 public:
  explicit FileChoiceDialog(const FileDialogRequest& request)
      : owner_(request.owner),
        chooseFolder_(request.chooseFolder),
        filterCount_(request.filterCount),
        firstFilter_(request.filterIndex) {
    const std::string folder = Utf8FromCodePage(request.initialFolder);
    const std::string filters = chooseFolder_ ? std::string("*") : FltkFilters(request);
    const char* title = request.title != nullptr ? request.title
                        : chooseFolder_          ? "Browse for Folder"
                        : request.openExisting   ? "Open"
                                                 : "Save As";
    title_ = Utf8FromCodePage(title);
    Fl_Group::current(nullptr);
    chooser_ = std::make_unique<Fl_File_Chooser>(
        folder.empty() ? "." : folder.c_str(), filters.c_str(),
        chooseFolder_          ? Fl_File_Chooser::DIRECTORY | Fl_File_Chooser::CREATE
        : request.openExisting ? Fl_File_Chooser::SINGLE
                               : Fl_File_Chooser::CREATE,
        title_.c_str());
    chooser_->ok_label(chooseFolder_ ? "OK" : request.openExisting ? "Open" : "Save");
    chooser_->preview(0);
    chooser_->newButton->hide();
    KeepOnlyOwnFilters();
    if (!chooseFolder_ && firstFilter_ >= 0 && firstFilter_ < filterCount_) {
      chooser_->filter_value(firstFilter_);
    }
    const std::string name = Utf8FromCodePage(request.initialName);
    if (!name.empty()) {
      chooser_->value((name.front() == '/' || folder.empty() ? name : folder + "/" + name).c_str());
    }
    ShowPlaced();
  }

  bool Answered(DialogAnswer* answer) override {
    if (chooser_->shown()) {
      return false;
    }
    const char* value = chooser_->value();
    if (value == nullptr) {
      answer->button = IDCANCEL;
      return true;
    }
    std::string path = value;
    if (chooseFolder_) {
      while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
      }
      // Only a folder that exists can be chosen; the chooser stays open.
      if (!fl_filename_isdir(path.c_str())) {
        ShowPlaced();
        return false;
      }
    }
    // A name the code page cannot hold is handed on as the file system has it.
    const std::string text = FitsCodePage(path.c_str()) ? CodePageFromUtf8(path.c_str()) : path;
    answer->button = IDOK;
    answer->path = text;
    const int chosenFilter = chooser_->filter_value();
    answer->filterIndex =
        chosenFilter >= 0 && chosenFilter < filterCount_ ? chosenFilter : firstFilter_;
    return true;
  }

 private:
  Fl_Window& ChooserWindow() { return *chooser_->previewButton->window(); }

  // FLTK adds "All Files" and "Custom Filter" to the caller's filters; the
  // caller knows only its own, and the custom one asks in a loop of its own.
  void KeepOnlyOwnFilters() {
    Fl_Choice* choice = FindPart<Fl_Choice>(ChooserWindow());
    if (choice == nullptr) {
      return;
    }
    const int keep = chooseFolder_ || filterCount_ == 0 ? 1 : filterCount_;
    while (choice->size() - 1 > keep) {
      choice->remove(choice->size() - 2);
    }
  }

  // The chooser places itself under the pointer; it belongs over its owner.
  // Its name field opens with the folder selected (and without the slash
  // after it), and a bare name typed over it would be taken relative to the
  // program's working folder: the folder gets its slash and the cursor goes
  // to the end, so a typed name lands in the shown folder.
  void ShowPlaced() {
    chooser_->show();
    Fl_Window& window = ChooserWindow();
    int x = 0;
    int y = 0;
    CentredPosition(owner_, window.w(), window.h(), &x, &y);
    window.position(x, y);
    if (Fl_File_Input* name = FindPart<Fl_File_Input>(window)) {
      const std::string shown = name->value();
      if (fl_filename_isdir(shown.c_str()) && !shown.empty() && shown.back() != '/') {
        name->value((shown + "/").c_str());
      }
      name->position(name->size());
    }
  }

  HWND owner_;
  bool chooseFolder_;
  int filterCount_;
  int firstFilter_;
  std::string title_;  // the chooser keeps a pointer to it
  std::unique_ptr<Fl_File_Chooser> chooser_;
};

}  // namespace

std::unique_ptr<ScreenDialog> OpenScreenFileDialog(const FileDialogRequest& request) {
  return std::make_unique<FileChoiceDialog>(request);
}
