// Label: a windowless caption (word-wrapped; CR LF breaks lines) in one font, raising Click.
#pragma once

#include <string>

#include "platform/controls/control.h"
#include "platform/controls/form.h"

namespace platform::controls {

class Label : public Control {
 public:
  // Design values: the caption, "FontName", "FontSize" (points) and "FontBold".
  Label(Form& form, const ControlDesign& design);

  const std::string& caption() const { return caption_; }
  void setCaption(std::string caption);

  // Font.Name, Font.Size and Font.Bold.
  const std::string& fontName() const { return fontName_; }
  void setFontName(std::string name);
  float fontSize() const { return fontSize_; }
  void setFontSize(float points);
  bool fontBold() const { return fontBold_; }
  void setFontBold(bool bold);

 private:
  std::string caption_;
  std::string fontName_ = "Arial";
  float fontSize_ = 8;
  bool fontBold_ = false;
};

}  // namespace platform::controls
