// The style painter: MapInfo pen and brush patterns, MapInfo 3.0 vector symbols, font and
// custom bitmap symbols, and text with its effects, drawn with QPainter at 96 dpi (a point is
// 96/72 px). It draws the style samples and the features of a map.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "platform/controls/picture.h"
#include "platform/mapx.h"
#include "standins/mapx/style.h"

namespace standins::mapx {

inline constexpr double kPixelsPerPoint = 96.0 / 72.0;

// Text needs a QGuiApplication: made on first use (offscreen unless the caller chose a
// platform) when the process has none.
void ensureGui();

// A BGR colour (&H00BBGGRR) as a QColor.
QColor qColor(Color bgr);

// A pen of MapInfo pen number `pattern` (1 none, 2 solid, others dashes), width in pixels
// (unit 0) or tenths of a point (unit 1).
QPen stylePen(int32_t pattern, Color color, int32_t width, int32_t unit);
// The brush of MapInfo brush number `pattern` (2 solid, 3..8 hatches, above 8 dots and
// hatches) in color; pattern 1 gives no brush.
QBrush styleBrush(int32_t pattern, Color color);

// A region: its pattern on its back colour (unless transparent), and its border.
void drawRegion(QPainter& painter, const QPainterPath& path, const StyleValues& style);
// A line of the style's line members.
void drawLine(QPainter& painter, const QPainterPath& path, const StyleValues& style);
// The style's symbol centred on centre.
void drawSymbol(QPainter& painter, QPointF centre, const StyleValues& style);
// Text in the style's text members; the text's box is placed by alignment (Qt flags) about
// anchor, then turned by the text rotation about the anchor. Answers the box drawn, before
// rotation.
QRectF drawText(QPainter& painter, QPointF anchor, std::string_view text, const StyleValues& style,
                int alignment = Qt::AlignCenter);
// The box text would take, placed as drawText places it.
QRectF textBox(QPointF anchor, std::string_view text, const StyleValues& style,
               int alignment = Qt::AlignCenter);
QFont textQFont(const FontValues& font);

// A sample picture, width x height px: white, or back for the text sample.
QImage drawSample(platform::mapx::SampleKind kind, const StyleValues& style, int width, int height,
                  std::string_view text = "Ab", Color back = platform::mapx::kWhite);

platform::Picture toPicture(const QImage& image, std::string source = {});

// The folder of custom bitmap symbols: the program folder's CUSTSYMB unless set.
std::filesystem::path customSymbolFolder();
void setCustomSymbolFolder(std::filesystem::path folder);  // empty restores the default

}  // namespace standins::mapx
