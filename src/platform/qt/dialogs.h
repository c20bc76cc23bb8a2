// The Qt dialog service: message boxes (QMessageBox, no icons, the first button the default,
// Esc answering Cancel where there is one and OK in an OK-only box, a Yes/No box closable only
// by an answer), input boxes (QInputDialog), the open dialog (a non-native QFileDialog) and a
// simple pick dialog for the stand-ins' own dialogs. Each runs in its own nested loop, where
// timer ticks and posted events go on, in front of every window (the top-most layer window
// too).
#pragma once

#include "platform/os/dialogs.h"

namespace platform::qt {

class QtDialogs : public os::DialogService {
 public:
  std::optional<std::string> openFile(const os::FileOpenRequest& request) override;
  // An editable list of the options (or a plain text field without options); the answer is
  // the text in it.
  std::optional<std::string> pick(std::string_view kind, std::string_view prompt,
                                  const std::vector<std::string>& options) override;
  // The same dialog, whose OK takes only text the check reads; other text gets the check's
  // message in a message box, and the dialog stays open.
  std::optional<std::string> pickChecked(std::string_view kind, std::string_view prompt,
                                         const std::vector<std::string>& options,
                                         const AnswerCheck& check) override;

 protected:
  int32_t messageBox(std::string_view prompt, int32_t buttons, std::string_view title) override;
  std::optional<std::string> inputBox(std::string_view prompt, std::string_view title,
                                      std::string_view defaultText) override;
};

// The "description (patterns)" entry a file dialog shows for a filter.
std::string qtNameFilter(const os::FileFilter& filter);

}  // namespace platform::qt
