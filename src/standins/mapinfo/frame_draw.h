// MapInfo's main window as a person sees it: the client area of its frame with the band of the
// menu bar and tool bars, the document area, and the document windows inside it at their
// places, back to front, each with its border and caption over the contents Save Window draws.
#pragma once

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>

#include <cstdint>

class QPainter;

namespace standins::mapinfo {

class DocumentWindow;
class Session;

// A document window's frame drawn inside its rectangle, in pixels.
inline constexpr int kDocumentBorder = 2;
inline constexpr int kDocumentCaption = 18;
// A minimised document window: a caption bar of this width along the document area's bottom.
inline constexpr int kMinimisedWidth = 160;

// Paints the frame's client area (the status bar excluded), of the given size, at the
// painter's origin.
void drawFrameClient(Session& session, QPainter& painter, QSize size);

// Where a document window of MapInfo's document area is drawn in the client area: its whole
// rectangle, and the part its contents take (empty when minimised); nothing for a window that
// is hidden or lies outside the document area.
struct DocumentPlace {
  QRect outer;
  QRect contents;
};
DocumentPlace documentPlace(Session& session, const DocumentWindow& window);

// Where the open Message window is drawn in the client area: where Set Window placed it, else
// along the right edge of the part of the document area no window in front of MapInfo covers
// from below (the docked layer window), at its bottom, tall enough for its last lines.
QRect messageWindowPlace(Session& session, const QRect& areaRect);

// The id of the document window drawn at a point of the client area: the front-most one whose
// place holds it inside the document area; 0 for none.
int32_t documentAt(Session& session, QPoint at);

// The user presses the mouse at a point of the frame's client area: a document window there
// is activated, as in MapInfo; anywhere else it is a press on the frame.
void userPressClient(Session& session, QPoint at);

}  // namespace standins::mapinfo
