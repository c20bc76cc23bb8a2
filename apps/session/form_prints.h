// What `print control`, `print menu` and `print window` show of the program's windows: a
// control's caption, tooltip, value and states, a menu's items with their marks, a window's
// place, size and z-order.
#pragma once

#include <string>
#include <vector>

namespace platform::controls {
class Control;
class Form;
class MenuItem;
}  // namespace platform::controls

namespace tessaly::apps {

// "caption\tTEXT", "tooltip\tTEXT", "value\tV", "visible\tyes|no", "enabled\tyes|no",
// "font\tNAME SIZE", "picture\tFILE". The value of a check box is 0 (unchecked), 1 (checked) or
// 2 (greyed), of an option button 1 or 0; other controls have none (empty). A label has a font,
// a picture box the file name of its picture; other controls none.
std::vector<std::string> controlLines(const platform::controls::Control& control);
// The text a control shows, a line each: a label's caption, a text box's text, a rich-text
// box's page as plain text (one line a paragraph or line break). Other controls show none.
std::vector<std::string> textLines(const platform::controls::Control& control);
// One line an item below the menu, in order, two blanks of indent a submenu level:
// "NAME\tCAPTION" and, when any applies, a tab and the marks "checked", "disabled", "hidden"
// joined by blanks (a separator's caption is "-"). An item without items prints its own line.
std::vector<std::string> menuLines(const platform::controls::MenuItem& menu);
// "place\tLEFT TOP", "size\tWIDTH HEIGHT" (twips) and "top-most\tyes|no".
std::vector<std::string> windowLines(const platform::controls::Form& form);

}  // namespace tessaly::apps
