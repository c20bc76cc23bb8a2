// The dialog service accessor, the title rule every message and input box shares, and the
// headless scripted service.
#include "platform/os/dialogs.h"

#include "platform/app.h"
#include "platform/controls/event_loop.h"
#include "platform/os/files.h"
#include "platform/text.h"

namespace platform::os {
namespace {

// The installed service, or null; while null, dialogs() hands out the scripted service. The
// pointer is stored, not owned, so an installed service must outlive its installation.
DialogService* gService = nullptr;

std::string kindName(const DialogRecord& r) {
  switch (r.kind) {
    case DialogKind::MessageBox:
      return "message box";
    case DialogKind::InputBox:
      return "input box";
    case DialogKind::OpenFile:
      return "open dialog";
    case DialogKind::Pick:
      return r.pickKind + " dialog";
  }
  return "dialog";
}

// Case-insensitive, so "Cancel" and "CANCEL" also cancel.
bool isCancel(std::string_view answer) {
  return iequals(answer, "cancel");
}

}  // namespace

// A file name with a wildcard overrides the filter list: it is split at ';', each piece trimmed,
// and empty pieces dropped. For example, "*.tab; *.mif;" gives {"*.tab", "*.mif"}.
std::vector<std::string> FileOpenRequest::activePatterns() const {
  if (hasWildcard(fileName)) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
      const size_t end = fileName.find(';', start);
      const std::string_view part = trim(
          std::string_view(fileName).substr(start, end == std::string::npos ? end : end - start));
      if (!part.empty()) out.emplace_back(part);
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return out;
  }
  // Any out-of-range index, including the -1 for no filter, gives the empty list, meaning every
  // file.
  if (selectedFilter < 0 || selectedFilter >= static_cast<int32_t>(filters.size())) return {};
  return filters[selectedFilter].patterns;
}

// Only these wrappers resolve an empty title to App::title(), so the virtual messageBox and
// inputBox always receive a title already filled in.
int32_t DialogService::MsgBox(std::string_view prompt, int32_t buttons, std::string_view title) {
  return messageBox(prompt, buttons, title.empty() ? App::title() : title);
}

std::optional<std::string> DialogService::InputBox(std::string_view prompt, std::string_view title,
                                                   std::string_view defaultText) {
  return inputBox(prompt, title.empty() ? App::title() : title, defaultText);
}

void ScriptedDialogs::answer(std::string text, std::string promptContains) {
  answers_.push_back({std::move(text), std::move(promptContains)});
}

// Passing no value removes the default, so that kind fails again once the queue runs dry.
void ScriptedDialogs::setDefaultAnswer(DialogKind kind, std::optional<std::string> text) {
  if (text)
    defaults_[kind] = std::move(*text);
  else
    defaults_.erase(kind);
}

void ScriptedDialogs::reset() {
  answers_.clear();
  defaults_.clear();
  dataFolder_.clear();
  requests_.clear();
}

// The box is open while the loop runs what is pending (timer ticks and callbacks do run
// under a message box); only then does the scripted user answer it.
std::string ScriptedDialogs::take(DialogRecord record, std::string_view matchText) {
  // The record is pushed before doEvents and later reached by index, because callbacks run by the
  // loop may open further dialogs and grow requests_. Such nested dialogs pop their answers before
  // this one does.
  const size_t index = requests_.size();
  requests_.push_back(std::move(record));
  eventLoop().doEvents();
  const DialogRecord& r = requests_[index];
  // An empty queue falls back to the kind's default; with no default either, the wait fails.
  if (answers_.empty()) {
    auto def = defaults_.find(r.kind);
    if (def == defaults_.end())
      throw ModalWaitFailure("no scripted answer for the " + kindName(r) + " \"" + r.prompt +
                             "\" (" + r.title + ")");
    requests_[index].answer = def->second;
    return def->second;
  }
  Answer a = std::move(answers_.front());
  answers_.pop_front();
  // The answer is popped and recorded before the prompt check, so a mismatched answer is still
  // consumed and shows in requests().
  requests_[index].answer = a.text;
  if (!a.promptContains.empty() && matchText.find(a.promptContains) == std::string_view::npos)
    throw ModalWaitFailure("the scripted answer \"" + a.text + "\" expects a " + kindName(r) +
                           " with \"" + a.promptContains + "\", but it shows \"" +
                           std::string(matchText) + "\"");
  return a.text;
}

int32_t ScriptedDialogs::messageBox(std::string_view prompt, int32_t buttons,
                                    std::string_view title) {
  DialogRecord r;
  r.kind = DialogKind::MessageBox;
  r.prompt = prompt;
  r.title = title;
  r.buttons = buttons;
  const std::string text = take(std::move(r), prompt);
  // The low four bits select the button set. For example, buttons = 36 gives 36 & 15 = 4
  // (kMbYesNo), so "yes" returns 6, while "ok" finds no button and throws.
  const int32_t set = buttons & 15;
  const bool hasOk = set == kMbOk || set == kMbOkCancel;
  const bool hasCancel = set == kMbOkCancel || set == kMbYesNoCancel;
  const bool hasYesNo = set == kMbYesNoCancel || set == kMbYesNo;
  if (hasOk && iequals(text, "ok")) return kIdOk;
  if (hasCancel && iequals(text, "cancel")) return kIdCancel;
  if (hasYesNo && iequals(text, "yes")) return kIdYes;
  if (hasYesNo && iequals(text, "no")) return kIdNo;
  throw ModalWaitFailure("the message box \"" + std::string(prompt) + "\" (buttons " +
                         std::to_string(buttons) + ") has no button \"" + text + "\"");
}

std::optional<std::string> ScriptedDialogs::inputBox(std::string_view prompt,
                                                     std::string_view title,
                                                     std::string_view defaultText) {
  DialogRecord r;
  r.kind = DialogKind::InputBox;
  r.prompt = prompt;
  r.title = title;
  r.defaultText = defaultText;
  std::string text = take(std::move(r), prompt);
  // Any text other than a cancel, including "", is returned as the entered text.
  if (isCancel(text)) return std::nullopt;
  return text;
}

std::optional<std::string> ScriptedDialogs::openFile(const FileOpenRequest& request) {
  DialogRecord r;
  r.kind = DialogKind::OpenFile;
  r.title = request.title;
  r.filter = request.filter;
  r.flags = request.flags;
  r.folder = request.initialFolder;
  r.defaultText = request.fileName;
  // An open dialog has no prompt, so a scripted answer's promptContains is matched against the
  // title.
  const std::string text = take(std::move(r), request.title);
  if (isCancel(text)) return std::nullopt;
  std::filesystem::path path(text);
  // A name typed into the dialog names a file of the folder it shows, when that folder has it.
  std::error_code ec;
  // A relative answer is first tried against the initial folder, and is used there only if that
  // file exists. For example, "roads.tab" with initialFolder "/maps" becomes "/maps/roads.tab"
  // when that file is present.
  if (path.is_relative() && !request.initialFolder.empty() &&
      std::filesystem::exists(std::filesystem::path(request.initialFolder) / path, ec))
    path = std::filesystem::path(request.initialFolder) / path;
  // Otherwise the data folder is used; with neither folder set, the path is returned still
  // relative.
  if (path.is_relative() && !dataFolder_.empty()) path = dataFolder_ / path;
  // As the dialog does with a typed name: no extension gets the default one.
  if (!request.defaultExt.empty() && !path.filename().has_extension())
    path += "." + request.defaultExt;
  return path.string();
}

std::optional<std::string> ScriptedDialogs::pick(std::string_view kind, std::string_view prompt,
                                                 const std::vector<std::string>& options) {
  DialogRecord r;
  r.kind = DialogKind::Pick;
  r.pickKind = kind;
  r.prompt = prompt;
  r.options = options;
  std::string text = take(std::move(r), prompt);
  if (isCancel(text)) return std::nullopt;
  return text;
}

// Built on first use and kept for the life of the process; reset() is the only way to clear its
// state.
ScriptedDialogs& scriptedDialogs() {
  static ScriptedDialogs service;
  return service;
}

DialogService& dialogs() {
  return gService ? *gService : scriptedDialogs();
}
void setDialogService(DialogService* service) {
  gService = service;
}

}  // namespace platform::os
