// The dialog service: message boxes, input boxes, the open-file dialog and the stand-ins'
// own dialogs (style, seamless sheet, locate file, save question, MapX picks) all go through
// one DialogService. ScriptedDialogs is the headless one: it answers from a script, records
// every request, and runs what the event loop has pending while its "box" is open.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::os {

// Message box button sets (the low four bits of the buttons argument) and answers.
inline constexpr int32_t kMbOk = 0;
inline constexpr int32_t kMbOkCancel = 1;
inline constexpr int32_t kMbYesNoCancel = 3;
inline constexpr int32_t kMbYesNo = 4;
inline constexpr int32_t kIdOk = 1;
inline constexpr int32_t kIdCancel = 2;
inline constexpr int32_t kIdYes = 6;
inline constexpr int32_t kIdNo = 7;

// One entry of an open dialog's type list: "MapInfo tables (*.tab)" with {"*.tab"}.
struct FileFilter {
  std::string description;
  std::vector<std::string> patterns;
  bool operator==(const FileFilter&) const = default;
};

// What the common dialog control asks of the open dialog.
struct FileOpenRequest {
  std::string title;  // "Open" when the control's DialogTitle is empty
  int32_t flags = 0;
  std::string filter;               // as the program wrote it
  std::vector<FileFilter> filters;  // parsed by the toolkit's rules
  int32_t filterIndex = 0;          // as the program set it (1-based)
  int32_t selectedFilter = -1;      // the filter shown first, 0-based; -1 when none
  std::string fileName;             // initial name, or wildcards that filter the list
  std::string initialFolder;
  std::string defaultExt;  // added to a chosen name that has no extension

  // The wildcards the list shows: those of a wildcard file name, else the selected filter's
  // (empty: every file).
  std::vector<std::string> activePatterns() const;
};

enum class DialogKind { MessageBox, InputBox, OpenFile, Pick };

// A request as the headless service records it.
struct DialogRecord {
  DialogKind kind = DialogKind::MessageBox;
  std::string pickKind;  // Pick: the stand-in's name for its dialog ("style", "seamless" ...)
  std::string prompt;
  std::string title;
  int32_t buttons = 0;
  std::string filter;
  int32_t flags = 0;
  std::string folder;
  std::string defaultText;           // InputBox default; OpenFile initial file name
  std::vector<std::string> options;  // Pick: what it offers
  std::string answer;                // the answer given ("cancel" included)
};

class DialogService {
 public:
  virtual ~DialogService() = default;

  // MsgBox: the answer is kIdOk, kIdCancel, kIdYes or kIdNo. An empty title is App.Title.
  int32_t MsgBox(std::string_view prompt, int32_t buttons = kMbOk, std::string_view title = {});
  // InputBox: the text, or no value on Cancel. An empty title is App.Title.
  std::optional<std::string> InputBox(std::string_view prompt, std::string_view title = {},
                                      std::string_view defaultText = {});
  // The open dialog: the chosen path, or no value on Cancel.
  virtual std::optional<std::string> openFile(const FileOpenRequest& request) = 0;
  // A stand-in's own dialog: its answer as text, or no value on Cancel.
  virtual std::optional<std::string> pick(std::string_view kind, std::string_view prompt,
                                          const std::vector<std::string>& options) = 0;
  // What a dialog says of an answer it cannot read ("" when it reads it).
  using AnswerCheck = std::function<std::string(const std::string& answer)>;
  // pick() for a dialog that reads its answer: a person's answer it cannot read gets the
  // check's message and the dialog stays open. Here (and headless) the answer is given as it
  // is, for the caller to refuse.
  virtual std::optional<std::string> pickChecked(std::string_view kind, std::string_view prompt,
                                                 const std::vector<std::string>& options,
                                                 const AnswerCheck& check) {
    (void)check;
    return pick(kind, prompt, options);
  }

 protected:
  // The title is already resolved.
  virtual int32_t messageBox(std::string_view prompt, int32_t buttons, std::string_view title) = 0;
  virtual std::optional<std::string> inputBox(std::string_view prompt, std::string_view title,
                                              std::string_view defaultText) = 0;
};

// The headless service. Answers are taken in order from one queue: "ok", "cancel", "yes",
// "no" for message boxes; text or "cancel" for input boxes; a path or "cancel" for the open
// dialog (a relative path resolves against the data folder); text or "cancel" for picks.
// An answer may name a text the prompt (a file dialog's title) must contain. A request
// with no answer left takes the default configured for its kind, or fails loudly with
// platform::ModalWaitFailure, as does an answer the request cannot take.
class ScriptedDialogs : public DialogService {
 public:
  void answer(std::string text, std::string promptContains = {});
  void setDefaultAnswer(DialogKind kind, std::optional<std::string> text);
  void setDataFolder(std::filesystem::path folder) { dataFolder_ = std::move(folder); }

  std::optional<std::string> openFile(const FileOpenRequest& request) override;
  std::optional<std::string> pick(std::string_view kind, std::string_view prompt,
                                  const std::vector<std::string>& options) override;

  const std::vector<DialogRecord>& requests() const { return requests_; }
  size_t pendingAnswers() const { return answers_.size(); }
  // Drops the answers, defaults, the data folder and the record.
  void reset();

 protected:
  int32_t messageBox(std::string_view prompt, int32_t buttons, std::string_view title) override;
  std::optional<std::string> inputBox(std::string_view prompt, std::string_view title,
                                      std::string_view defaultText) override;

 private:
  struct Answer {
    std::string text;
    std::string promptContains;
  };
  // Lets the loop run, then takes the answer for a request and records both.
  std::string take(DialogRecord record, std::string_view matchText);

  std::deque<Answer> answers_;
  std::map<DialogKind, std::string> defaults_;
  std::filesystem::path dataFolder_;
  std::vector<DialogRecord> requests_;
};

// The service in use: the headless one unless the Qt display installed its own.
DialogService& dialogs();
void setDialogService(DialogService* service);  // nullptr restores the headless one
ScriptedDialogs& scriptedDialogs();

}  // namespace platform::os
