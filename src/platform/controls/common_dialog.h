// The common dialog control (non-visual): the open dialog's settings, the toolkit's filter
// parsing, and ShowOpen through the dialog service. FileName is the initial name or pattern
// going in and the chosen path coming out; Cancel with CancelError set raises 32755.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/controls/control.h"
#include "platform/controls/form.h"
#include "platform/os/dialogs.h"

namespace platform::controls {

// Open-dialog flags the program uses.
inline constexpr int32_t kOfnHideReadOnly = 4;
inline constexpr int32_t kOfnNoValidate = 256;
inline constexpr int32_t kOfnCreatePrompt = 8192;

// Splits a Filter text into its entries: "description|patterns" pairs, patterns separated
// by ";"; an empty entry ends the list; a description without patterns takes them from its
// parenthesised part ("MapInfo tables (*.tab)"), and one without either is dropped.
std::vector<os::FileFilter> parseFilter(std::string_view filter);

class CommonDialog : public Control {
 public:
  CommonDialog(Form& form, const ControlDesign& design);

  bool cancelError() const { return cancelError_; }
  void setCancelError(bool v) { cancelError_ = v; }
  int32_t flags() const { return flags_; }
  void setFlags(int32_t v) { flags_ = v; }
  const std::string& dialogTitle() const { return dialogTitle_; }
  void setDialogTitle(std::string v) { dialogTitle_ = std::move(v); }
  const std::string& defaultExt() const { return defaultExt_; }
  void setDefaultExt(std::string v) { defaultExt_ = std::move(v); }
  const std::string& filter() const { return filter_; }
  void setFilter(std::string v) { filter_ = std::move(v); }
  int32_t filterIndex() const { return filterIndex_; }
  void setFilterIndex(int32_t v) { filterIndex_ = v; }
  const std::string& fileName() const { return fileName_; }
  void setFileName(std::string v) { fileName_ = std::move(v); }
  const std::string& initDir() const { return initDir_; }
  void setInitDir(std::string v) { initDir_ = std::move(v); }

  // The parsed Filter, and the entry shown first (0-based; a FilterIndex outside the list
  // selects the first; -1 when there is no filter).
  std::vector<os::FileFilter> filters() const { return parseFilter(filter_); }
  int32_t selectedFilter() const;
  // What ShowOpen sends to the dialog service.
  os::FileOpenRequest request() const;

  // Opens the dialog (a nested loop) and sets FileName to the chosen path. Cancel leaves
  // FileName as it was and raises 32755 when CancelError is set.
  void showOpen();

 private:
  bool cancelError_ = false;
  int32_t flags_ = 0;
  std::string dialogTitle_;
  std::string defaultExt_;
  std::string filter_;
  int32_t filterIndex_ = 0;
  std::string fileName_;
  std::string initDir_;
};

}  // namespace platform::controls
