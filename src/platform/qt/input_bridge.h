// The input bridge: real mouse and keyboard events of the control widgets, fed to the model's
// input router (platform/controls/input.h) in the control's client twips (pixels x 15), so the
// models raise their events in the classic toolkit's order. It also keeps the cursor in step
// with the models: the drag pointer while a model drag is active, the hourglass of
// Screen.MousePointer and of a form's MousePointer, and no cursor while ShowCursor hides it.
#pragma once

#include <QKeyEvent>
#include <QObject>
#include <cstdint>
#include <optional>

namespace platform::qt {

// A key as the classic toolkit sees it: its key code and the character it types (0: none; a
// Windows-1252 code, or the code point of a character that code page lacks).
struct VbKey {
  int16_t keyCode = 0;
  int32_t keyAscii = 0;
};
std::optional<VbKey> vbKey(const QKeyEvent& event);
int16_t vbShift(Qt::KeyboardModifiers modifiers);
int16_t vbButton(Qt::MouseButton button);
int16_t vbButtons(Qt::MouseButtons buttons);

// Counts popups and boxes shown: a press whose MouseDown opened one lost its release to it.
void countInteraction();
int64_t interactions();

// Installed on every control widget (and the viewport of scroll-area widgets).
class InputBridge : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override;
};
InputBridge& inputBridge();

// Sets the override and window cursors from the models' state.
void syncCursor();
// Drops the override cursor syncCursor() set (the display goes away).
void releaseCursor();

}  // namespace platform::qt
