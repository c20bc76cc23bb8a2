// The input bridge: Qt mouse and key events to the model's input router, and the cursors.
#include "platform/qt/input_bridge.h"

#include <QApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <string>

#include "platform/controls/form.h"
#include "platform/controls/input.h"
#include "platform/os/window_manager.h"
#include "platform/qt/control_host.h"
#include "platform/qt/event_loop.h"
#include "platform/qt/form_view.h"
#include "platform/text.h"

namespace platform::qt {
namespace {

namespace input = controls::input;
using controls::Control;

constexpr int16_t kHourglass = 11;
constexpr int kTwips = 15;

int64_t gInteractions = 0;

// Key codes of the classic toolkit for keys that type no character, or whose character
// does not tell the key.
struct SpecialKey {
  int qtKey;
  int16_t keyCode;
  int16_t keyAscii;
};
constexpr SpecialKey kSpecialKeys[] = {
    {Qt::Key_Backspace, 8, 8},    {Qt::Key_Tab, 9, 0},       {Qt::Key_Backtab, 9, 0},
    {Qt::Key_Return, 13, 13},     {Qt::Key_Enter, 13, 13},   {Qt::Key_Shift, 16, 0},
    {Qt::Key_Control, 17, 0},     {Qt::Key_Alt, 18, 0},      {Qt::Key_Pause, 19, 0},
    {Qt::Key_CapsLock, 20, 0},    {Qt::Key_Escape, 27, 27},  {Qt::Key_Space, 32, 32},
    {Qt::Key_PageUp, 33, 0},      {Qt::Key_PageDown, 34, 0}, {Qt::Key_End, 35, 0},
    {Qt::Key_Home, 36, 0},        {Qt::Key_Left, 37, 0},     {Qt::Key_Up, 38, 0},
    {Qt::Key_Right, 39, 0},       {Qt::Key_Down, 40, 0},     {Qt::Key_Insert, 45, 0},
    {Qt::Key_Delete, 46, 0},      {Qt::Key_Menu, 93, 0},     {Qt::Key_NumLock, 144, 0},
    {Qt::Key_ScrollLock, 145, 0},
};

QPoint localPoint(QWidget* from, QWidget* to, QPointF p) {
  return from == to ? p.toPoint() : from->mapTo(to, p.toPoint());
}

// The control under a screen point: within the receiver's own window by its child layout,
// elsewhere by the application's windows.
ControlHost* hostAt(QWidget* receiver, QPoint global) {
  QWidget* top = receiver->window();
  const QPoint inTop = top->mapFromGlobal(global);
  QWidget* w = top->rect().contains(inTop) ? top->childAt(inTop) : QApplication::widgetAt(global);
  ControlHost* host = w ? qt::hostOf(w) : nullptr;
  return host && !host->detached() ? host : nullptr;
}

void pressFor(ControlHost& host, QWidget* receiver, QMouseEvent* e) {
  const int16_t button = vbButton(e->button());
  if (!button) return;
  Control& control = host.control();
  const QPoint p = localPoint(receiver, host.widget(), e->position());
  const int64_t before = gInteractions;
  if (control.takesInput()) host.pressedLook(true);
  QPointer<QWidget> alive(host.widget());
  QtEventLoop::guard([&] {
    input::press(control, button, vbShift(e->modifiers()), p.x() * kTwips, p.y() * kTwips);
  });
  // A popup or box opened by MouseDown took the release.
  if (gInteractions != before) {
    input::dropCapture();
    if (alive && !host.detached()) host.pressedLook(false);
  }
}

void moveFor(ControlHost& host, QWidget* receiver, QMouseEvent* e) {
  const QPoint global = e->globalPosition().toPoint();
  const int16_t buttons = vbButtons(e->buttons()), shift = vbShift(e->modifiers());
  Control* captured = input::captured();
  Control& pressed = captured ? *captured : host.control();
  ControlHost* under = hostAt(receiver, global);
  // The router translates between controls of one form only.
  if (under && &under->control().form() != &pressed.form()) under = nullptr;
  ControlHost* target = under;
  if (!target) {
    if (input::dragSource()) return;  // a drag over no control of ours
    target = hostFor(pressed);
    if (!target) return;
  }
  const QPoint p = target->widget()->mapFromGlobal(global);
  Control& control = target->control();
  QtEventLoop::guard(
      [&] { input::moveTo(control, buttons, shift, p.x() * kTwips, p.y() * kTwips); });
}

void releaseFor(ControlHost& host, QWidget* receiver, QMouseEvent* e) {
  const int16_t button = vbButton(e->button());
  if (!button) return;
  const QPoint global = e->globalPosition().toPoint();
  const int16_t shift = vbShift(e->modifiers());
  host.pressedLook(false);
  Control* captured = input::captured();
  Control& pressed = captured ? *captured : host.control();
  ControlHost* under = hostAt(receiver, global);
  if (under && &under->control().form() != &pressed.form()) under = nullptr;
  ControlHost* target = under;
  if (!target) {
    if (input::dragSource()) {
      // A release over no control that accepts drops just ends the drag.
      input::cancelDrag();
      input::dropCapture();
      return;
    }
    target = hostFor(pressed);
    if (!target) return;
  }
  const QPoint p = target->widget()->mapFromGlobal(global);
  Control& control = target->control();
  QtEventLoop::guard(
      [&] { input::release(control, button, shift, p.x() * kTwips, p.y() * kTwips); });
}

bool keyFor(ControlHost& host, QKeyEvent* e) {
  if ((e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) && !host.takesTab())
    return false;  // Tab moves the focus on
  const std::optional<VbKey> key = vbKey(*e);
  if (!key) return true;
  Control& control = host.control();
  const int16_t shift = vbShift(e->modifiers());
  const bool native = host.keepsNativeKey(e->key());
  QtEventLoop::guard([&] { input::keyStroke(control, key->keyCode, shift, key->keyAscii); });
  return !native;
}

// What an input method composed (a dead key's accent, a character picked from candidates)
// goes to the model as characters typed without keys of their own, once committed; the
// widget shows no composition of its own.
void composedFor(ControlHost& host, const QInputMethodEvent* e) {
  const std::string committed = e->commitString().toStdString();
  if (committed.empty()) return;
  Control& control = host.control();
  QtEventLoop::guard([&] {
    size_t i = 0;
    char32_t c = 0;
    while (i < committed.size())
      if (nextCharacter(committed, i, c))
        if (const int32_t ascii = keyAsciiOf(c); ascii >= 32)
          input::keyStroke(control, controls::kKeyPacket, 0, ascii);
  });
}

bool isMouse(QEvent::Type type) {
  return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
         type == QEvent::MouseMove || type == QEvent::MouseButtonRelease;
}

}  // namespace

std::optional<VbKey> vbKey(const QKeyEvent& event) {
  for (const SpecialKey& k : kSpecialKeys)
    if (k.qtKey == event.key()) return VbKey{k.keyCode, k.keyAscii};
  if (event.key() >= Qt::Key_F1 && event.key() <= Qt::Key_F24)
    return VbKey{static_cast<int16_t>(112 + event.key() - Qt::Key_F1), 0};
  const QString text = event.text();
  const bool letter = event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z;
  const bool digit = event.key() >= Qt::Key_0 && event.key() <= Qt::Key_9;
  if ((event.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == Qt::ControlModifier) {
    // A Ctrl chord types nothing but a letter's control character (Ctrl+A 1 ...), whatever
    // text the window system gives it.
    const auto code = static_cast<int16_t>(event.key());
    if (letter) return VbKey{code, static_cast<int16_t>(code - Qt::Key_A + 1)};
    if (digit) return VbKey{code, 0};
    const char16_t c = text.size() == 1 ? text.at(0).unicode() : 0;
    if (c >= 32 && c < 127)
      return VbKey{input::keyOfCharacter(static_cast<unsigned char>(c)).keyCode, 0};
    return std::nullopt;
  }
  // One character (a pair of surrogates for one beyond the basic plane).
  if (const QList<uint> chars = text.toUcs4(); chars.size() == 1) {
    const char32_t c = chars.front();
    if (c < 32) {
      // Ctrl with a letter types a control character.
      const int16_t code = letter ? static_cast<int16_t>(event.key()) : 0;
      return VbKey{code, static_cast<int32_t>(c)};
    }
    if (c < 127)
      return VbKey{input::keyOfCharacter(static_cast<unsigned char>(c)).keyCode,
                   static_cast<int32_t>(c)};
    // Other characters as KeyPress carries them: a Windows-1252 code under its own key code,
    // a character of another script by its code point.
    const int32_t ascii = keyAsciiOf(c);
    if (ascii == 0) return std::nullopt;
    return VbKey{ascii <= 255 ? static_cast<int16_t>(ascii) : controls::kKeyPacket, ascii};
  }
  if (letter || digit) return VbKey{static_cast<int16_t>(event.key()), 0};
  return std::nullopt;
}

int16_t vbShift(Qt::KeyboardModifiers modifiers) {
  int16_t shift = 0;
  if (modifiers & Qt::ShiftModifier) shift |= controls::kShiftMask;
  if (modifiers & Qt::ControlModifier) shift |= controls::kCtrlMask;
  if (modifiers & Qt::AltModifier) shift |= controls::kAltMask;
  return shift;
}

int16_t vbButton(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton:
      return controls::kLeftButton;
    case Qt::RightButton:
      return controls::kRightButton;
    case Qt::MiddleButton:
      return controls::kMiddleButton;
    default:
      return 0;
  }
}

int16_t vbButtons(Qt::MouseButtons buttons) {
  int16_t mask = 0;
  if (buttons & Qt::LeftButton) mask |= controls::kLeftButton;
  if (buttons & Qt::RightButton) mask |= controls::kRightButton;
  if (buttons & Qt::MiddleButton) mask |= controls::kMiddleButton;
  return mask;
}

void countInteraction() {
  ++gInteractions;
}
int64_t interactions() {
  return gInteractions;
}

InputBridge& inputBridge() {
  static QPointer<InputBridge> bridge;
  if (!bridge) bridge = new InputBridge(qApp);
  return *bridge;
}

bool InputBridge::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  const bool mouse = isMouse(type);
  const bool key = type == QEvent::KeyPress || type == QEvent::KeyRelease ||
                   type == QEvent::InputMethod;
  if (!mouse && !key && type != QEvent::FocusIn && type != QEvent::ContextMenu &&
      type != QEvent::ToolTip)
    return false;
  ControlHost* host = qt::hostOf(watched);
  if (!host || host->detached()) return false;
  // Long work lets Qt draw: what the user does meanwhile waits until the work is over.
  if (QtEventLoop::drawingDuringWork()) {
    if (mouse || key) QtEventLoop::holdInput(watched, event);
    return mouse || key;
  }
  auto* receiver = static_cast<QWidget*>(watched);
  if (type == QEvent::ToolTip) {
    noteToolTipShown(host->widget());
    return false;
  }
  if (type == QEvent::ContextMenu) return true;  // the models have their own popups
  if (type == QEvent::FocusIn) {
    Control& control = host->control();
    if (!control.hasFocus() && control.takesInput())
      QtEventLoop::guard([&] { control.setFocus(); });
    return false;
  }
  if (type == QEvent::InputMethod) {
    composedFor(*host, static_cast<QInputMethodEvent*>(event));
    return true;
  }
  if (key) {
    // The router raises KeyDown, KeyPress and KeyUp from the press.
    if (type == QEvent::KeyRelease)
      return !host->keepsNativeKey(static_cast<QKeyEvent*>(event)->key());
    return keyFor(*host, static_cast<QKeyEvent*>(event));
  }
  if (!host->routesMouse()) return false;
  auto* e = static_cast<QMouseEvent*>(event);
  // A text box places its caret by the left button, never pastes by the middle one.
  const bool native =
      host->keepsNativeMouse() && (type == QEvent::MouseMove || e->button() == Qt::LeftButton);
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:  // the router tells double clicks itself
      pressFor(*host, receiver, e);
      break;
    case QEvent::MouseMove:
      moveFor(*host, receiver, e);
      break;
    default:
      releaseFor(*host, receiver, e);
      break;
  }
  syncCursor();
  return !native;
}

namespace {
// The override cursor syncCursor() set, if any.
std::optional<Qt::CursorShape> gOverride;
}  // namespace

void syncCursor() {
  std::optional<Qt::CursorShape>& current = gOverride;
  std::optional<Qt::CursorShape> want;
  if (!os::windowManager().cursorVisible())
    want = Qt::BlankCursor;
  else if (input::dragSource())
    want = Qt::DragMoveCursor;
  else if (controls::Forms::screenMousePointer() == kHourglass)
    want = Qt::WaitCursor;
  if (want != current) {
    if (current) QGuiApplication::restoreOverrideCursor();
    if (want) QGuiApplication::setOverrideCursor(QCursor(*want));
    current = want;
  }
  for (controls::Form* form : controls::Forms::loaded()) {
    QtFormView* view = viewOf(*form);
    if (!view || !view->window()) continue;
    QWidget* window = view->window()->client();  // the window's own frame keeps its cursors
    const bool busy = form->mousePointer() == kHourglass;
    if (busy && window->cursor().shape() != Qt::WaitCursor)
      window->setCursor(Qt::WaitCursor);
    else if (!busy && window->testAttribute(Qt::WA_SetCursor) &&
             window->cursor().shape() == Qt::WaitCursor)
      window->unsetCursor();
  }
}

void releaseCursor() {
  if (gOverride) QGuiApplication::restoreOverrideCursor();
  gOverride.reset();
}

}  // namespace platform::qt
