// Label: caption and font.
#include "platform/controls/label.h"

namespace platform::controls {

// After applyDesign, each font value present in design.props replaces the member's default (Arial,
// 8 points, not bold), so a design without "FontSize" keeps 8.
Label::Label(Form& form, const ControlDesign& design)
    : Control(form, Kind::Label, design.name, design.index), caption_(design.caption) {
  applyDesign(design);
  if (auto it = design.props.find("FontName"); it != design.props.end())
    fontName_ = it->second.toString();
  if (auto it = design.props.find("FontSize"); it != design.props.end())
    fontSize_ = it->second.toSingle();
  if (auto it = design.props.find("FontBold"); it != design.props.end())
    fontBold_ = it->second.toBool();
}

// Each setter returns early on an equal value, so changed() fires only on a real change.
void Label::setCaption(std::string caption) {
  if (caption == caption_) return;
  caption_ = std::move(caption);
  changed("Caption");
}

// All three font setters report the one name "Font", so a view that redraws on "Font" hears a
// change of name, size or bold alike.
void Label::setFontName(std::string name) {
  if (name == fontName_) return;
  fontName_ = std::move(name);
  changed("Font");
}

void Label::setFontSize(float points) {
  if (points == fontSize_) return;
  fontSize_ = points;
  changed("Font");
}

void Label::setFontBold(bool bold) {
  if (bold == fontBold_) return;
  fontBold_ = bold;
  changed("Font");
}

}  // namespace platform::controls
