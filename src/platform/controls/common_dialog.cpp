// The common dialog control: filter parsing and the open dialog through the dialog service.
#include "platform/controls/common_dialog.h"

#include "platform/automation/error.h"
#include "platform/text.h"

namespace platform::controls {
namespace {

// Returns every piece, empty ones included: "a||b" gives "a", "", "b", a trailing separator adds
// an empty last piece, and an empty input gives one empty piece. The views point into s, so s must
// outlive the result.
std::vector<std::string_view> split(std::string_view s, char separator) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (;;) {
    const size_t end = s.find(separator, start);
    // When no separator is left, end is npos and substr takes the rest of the text.
    out.push_back(s.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return out;
    start = end + 1;
  }
}

// Blank patterns are dropped after trimming: "*.tab; ;*.mif" gives "*.tab" and "*.mif".
std::vector<std::string> patternsOf(std::string_view list) {
  std::vector<std::string> out;
  for (std::string_view p : split(list, ';')) {
    p = trim(p);
    if (!p.empty()) out.emplace_back(p);
  }
  return out;
}

// "MapInfo tables (*.tab)" gives "*.tab": the last parenthesised part of a description.
std::string_view parenthesised(std::string_view description) {
  // rfind picks the last opening parenthesis, so "Tables (old) (*.tab)" gives "*.tab"; without a
  // matching ")" the result is empty and the entry gets no patterns.
  const size_t open = description.rfind('(');
  if (open == std::string_view::npos) return {};
  const size_t close = description.find(')', open);
  if (close == std::string_view::npos) return {};
  return description.substr(open + 1, close - open - 1);
}

}  // namespace

std::vector<os::FileFilter> parseFilter(std::string_view filter) {
  std::vector<os::FileFilter> out;
  if (filter.empty()) return out;
  const std::vector<std::string_view> entries = split(filter, '|');
  // Entries are read in pairs. "Text (*.txt)|*.txt|All|*.*" splits into four entries and gives two
  // filters; "Maps (*.tab)" alone takes "*.tab" from its description and then ends the loop.
  for (size_t i = 0; i < entries.size(); i += 2) {
    const std::string_view description = entries[i];
    if (description.empty()) break;  // "||" ends the list
    const bool hasPattern = i + 1 < entries.size() && !entries[i + 1].empty();
    os::FileFilter f{std::string(description),
                     patternsOf(hasPattern ? entries[i + 1] : parenthesised(description))};
    // An entry whose pattern text holds only blanks or ";" yields no patterns and is skipped, but
    // the loop goes on to the next pair.
    if (!f.patterns.empty()) out.push_back(std::move(f));
    if (!hasPattern) break;  // its pattern entry was empty or missing: the list ends here
  }
  return out;
}

CommonDialog::CommonDialog(Form& form, const ControlDesign& design)
    : Control(form, Kind::CommonDialog, design.name, design.index) {
  applyDesign(design);
  // Both helpers overwrite a member only when the design has the property, so absent properties
  // keep the member defaults.
  auto text = [&](const char* name, std::string& member) {
    if (auto it = design.props.find(name); it != design.props.end()) member = it->second.toString();
  };
  auto number = [&](const char* name, int32_t& member) {
    if (auto it = design.props.find(name); it != design.props.end()) member = it->second.toLong();
  };
  if (auto it = design.props.find("CancelError"); it != design.props.end())
    cancelError_ = it->second.toBool();
  number("Flags", flags_);
  number("FilterIndex", filterIndex_);
  text("DialogTitle", dialogTitle_);
  text("DefaultExt", defaultExt_);
  text("Filter", filter_);
  text("FileName", fileName_);
  text("InitDir", initDir_);
}

// FilterIndex is 1-based. With three filters, FilterIndex 2 gives 1, and FilterIndex 0 or 5 gives
// 0.
int32_t CommonDialog::selectedFilter() const {
  // filters() parses Filter afresh on every call.
  const auto count = static_cast<int32_t>(filters().size());
  if (count == 0) return -1;
  return filterIndex_ >= 1 && filterIndex_ <= count ? filterIndex_ - 1 : 0;
}

os::FileOpenRequest CommonDialog::request() const {
  os::FileOpenRequest r;
  r.title = dialogTitle_.empty() ? "Open" : dialogTitle_;
  r.flags = flags_;
  r.filter = filter_;
  r.filters = filters();
  // Both the raw FilterIndex and the resolved 0-based entry go into the request.
  r.filterIndex = filterIndex_;
  r.selectedFilter = selectedFilter();
  r.fileName = fileName_;
  r.initialFolder = initDir_;
  r.defaultExt = defaultExt_;
  return r;
}

void CommonDialog::showOpen() {
  // An empty optional means the user cancelled.
  std::optional<std::string> chosen = os::dialogs().openFile(request());
  if (chosen) {
    fileName_ = std::move(*chosen);
    return;
  }
  // On cancel FileName keeps its old value; the error is raised only when CancelError is set.
  if (cancelError_) platform::raise(err::kCancelSelected);
}

}  // namespace platform::controls
