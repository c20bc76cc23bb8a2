// Rich-text box, read-only: setting FileName loads that RTF file as the page. The model keeps
// the file name and the page's plain text; the Qt view draws the file's formatting itself.
#pragma once

#include <string>
#include <string_view>

#include "platform/controls/control.h"
#include "platform/controls/form.h"

namespace platform::controls {

class RichTextBox : public Control {
 public:
  RichTextBox(Form& form, const ControlDesign& design)
      : Control(form, Kind::RichTextBox, design.name, design.index) {
    applyDesign(design);
  }

  bool isWindowed() const override { return true; }

  const std::string& fileName() const { return fileName_; }
  // Loads the page; a missing or unreadable file raises 53 and the box keeps its page.
  void setFileName(std::string fileName);
  // The page as plain UTF-8 text; paragraphs and line breaks end in CR LF.
  const std::string& text() const { return text_; }

 private:
  std::string fileName_;
  std::string text_;
};

// The plain text of an RTF document: \par and \line give CR LF, \tab a tab, \'hh the
// Windows-1252 character in UTF-8, \\ \{ \} the character itself. Braces and every other
// control word are dropped; the font and colour tables and the "\*" destinations are
// skipped whole.
std::string rtfPlainText(std::string_view rtf);

}  // namespace platform::controls
