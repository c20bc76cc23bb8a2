// The prints of a control, a menu and a window.
#include "session/form_prints.h"

#include <filesystem>
#include <string>

#include "platform/controls/check_box.h"
#include "platform/controls/command_button.h"
#include "platform/controls/control.h"
#include "platform/controls/form.h"
#include "platform/controls/label.h"
#include "platform/controls/menu.h"
#include "platform/controls/option_button.h"
#include "platform/controls/picture_box.h"
#include "platform/controls/rich_text_box.h"
#include "platform/controls/text_box.h"
#include "platform/os/window_manager.h"

namespace tessaly::apps {
namespace {

using namespace platform::controls;

std::string yesNo(bool yes) {
  return yes ? "yes" : "no";
}

std::string captionOf(const Control& c) {
  if (auto* l = dynamic_cast<const Label*>(&c)) return l->caption();
  // Only these four kinds of control have a caption; a text box, for one, gives an empty caption
  // line.
  if (auto* b = dynamic_cast<const CheckBox*>(&c)) return b->caption();
  if (auto* o = dynamic_cast<const OptionButton*>(&c)) return o->caption();
  if (auto* k = dynamic_cast<const CommandButton*>(&c)) return k->caption();
  return "";
}

std::string valueOf(const Control& c) {
  // A check box's value is printed as its number, while an option button's true or false becomes
  // "1" or "0".
  if (auto* b = dynamic_cast<const CheckBox*>(&c)) return std::to_string(b->value());
  if (auto* o = dynamic_cast<const OptionButton*>(&c)) return o->value() ? "1" : "0";
  return "";
}

std::string itemLine(const MenuItem& item, const std::string& indent) {
  std::string marks;
  auto mark = [&marks](bool on, const char* word) {
    if (on) marks += (marks.empty() ? "" : " ") + std::string(word);
  };
  // The marks always come in this order: an item that is checked and disabled ends in "\tchecked
  // disabled", and an item with no marks has no trailing tab.
  mark(item.checked(), "checked");
  mark(!item.enabled(), "disabled");
  mark(!item.visible(), "hidden");
  return indent + item.name() + "\t" + item.caption() + (marks.empty() ? "" : "\t" + marks);
}

// Depth first: each child's line comes just before its own items, which are indented two more
// blanks; the menu itself is not printed.
void addItems(const MenuItem& menu, const std::string& indent, std::vector<std::string>& lines) {
  for (const auto& child : menu.children()) {
    lines.push_back(itemLine(*child, indent));
    addItems(*child, indent + "  ", lines);
  }
}

// Lines split at CR LF or LF; a text ending in a break has no empty last line.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // Only a CR just before an LF is dropped; a lone CR stays in the line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    // For "a\r\nb\n": the first pass gives "a" and moves start to 3, the second gives "b" and
    // moves start to 5, the text's size, so the loop ends with no empty last line. Empty text
    // gives no lines, and "a\n\nb" gives "a", "", "b".
    start = end + 1;
  }
  return lines;
}

}  // namespace

std::vector<std::string> textLines(const Control& control) {
  if (auto* box = dynamic_cast<const RichTextBox*>(&control)) return splitLines(box->text());
  if (auto* box = dynamic_cast<const TextBox*>(&control)) return splitLines(box->text());
  if (auto* label = dynamic_cast<const Label*>(&control)) return splitLines(label->caption());
  return {};
}

// A label's font as "NAME SIZE" (points); other controls none.
std::string fontOf(const Control& c) {
  const auto* label = dynamic_cast<const Label*>(&c);
  if (!label) return {};
  const float size = label->fontSize();
  const auto whole = static_cast<long long>(size);
  // A whole size prints as an integer (10.0 gives "Arial 10"); any other goes through
  // std::to_string, which writes six decimals (8.25 gives "8.250000").
  return label->fontName() + " " +
         (static_cast<float>(whole) == size ? std::to_string(whole) : std::to_string(size));
}

// The file name a picture box's picture was loaded from; none without a picture.
std::string pictureOf(const Control& c) {
  const auto* box = dynamic_cast<const PictureBox*>(&c);
  if (!box || !box->picture()) return {};
  // Only the file name is kept, so the print does not depend on the picture's folder.
  return std::filesystem::path(box->picture()->source).filename().string();
}

std::vector<std::string> controlLines(const Control& control) {
  // There are always seven lines in this order; a control without a value, font or picture keeps
  // its key and tab with nothing after.
  return {"caption\t" + captionOf(control),  "tooltip\t" + control.toolTipText(),
          "value\t" + valueOf(control),      "visible\t" + yesNo(control.visible()),
          "enabled\t" + yesNo(control.enabled()), "font\t" + fontOf(control),
          "picture\t" + pictureOf(control)};
}

std::vector<std::string> menuLines(const MenuItem& menu) {
  std::vector<std::string> lines;
  // A menu item with no items prints its own line unindented; otherwise only its items are
  // printed.
  if (menu.children().empty()) {
    lines.push_back(itemLine(menu, ""));
    return lines;
  }
  addItems(menu, "", lines);
  return lines;
}

std::vector<std::string> windowLines(const Form& form) {
  // A form the window manager has no record of prints "top-most\tno".
  const auto* record = platform::os::windowManager().find(form.hWnd());
  return {"place\t" + std::to_string(form.left()) + " " + std::to_string(form.top()),
          "size\t" + std::to_string(form.width()) + " " + std::to_string(form.height()),
          "top-most\t" + yesNo(record && record->topMost)};
}

}  // namespace tessaly::apps
