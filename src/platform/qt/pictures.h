// What the Qt display paints with: model pictures as QImage/QPixmap (cached per picture), model
// colours (BGR or system colours) as QColor, and model fonts (points at 96 dpi) as QFont.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <cstdint>
#include <string>

#include "platform/controls/picture.h"

namespace platform::qt {

// Pixels per point at the fixed 96 dpi of the models.
inline constexpr double kPixelsPerPoint = 96.0 / 72.0;

// Twips to whole pixels (15 twips a pixel), rounding down as window rectangles do.
inline int toPixels(int32_t twips) {
  return twips / 15;
}
// The first pixel at or right of a twip edge: a pixel p lies inside [a, b) twips exactly when
// ceilPixels(a) <= p < ceilPixels(b), so drawing by these edges matches the models' hit tests.
inline int ceilPixels(int64_t twips) {
  return static_cast<int>(twips >= 0 ? (twips + 14) / 15 : twips / 15);
}

QImage toImage(const Picture& picture);
// Cached per picture while it lives; a null pixmap for no picture.
QPixmap toPixmap(const Picture& picture);
Picture fromImage(const QImage& image, std::string source = {});

// A model colour: &H00BBGGRR or a system colour &H800000nn.
QColor modelColor(int32_t color);

// A font by name, size in points and weight, sized in pixels at 96 dpi.
QFont modelFont(const std::string& name, double points, bool bold = false);

// The classic palette's colours the display draws with.
inline const QColor kButtonFace{212, 208, 200};
inline const QColor kButtonShadow{128, 128, 128};
inline const QColor kButtonDarkShadow{64, 64, 64};
inline const QColor kButtonHighlight{255, 255, 255};
inline const QColor kHighlight{10, 36, 106};

}  // namespace platform::qt
