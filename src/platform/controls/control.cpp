// The control base: geometry, state, focus, drag and event raising.
#include "platform/controls/control.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/automation/error.h"
#include "platform/controls/form.h"
#include "platform/controls/input.h"

namespace platform::controls {

// A new control sits directly on the form (no container) and has no window until attachWindow.
Control::Control(Form& form, Kind kind, std::string name, int32_t index)
    : form_(form), kind_(kind), name_(std::move(name)), index_(index) {}

// The input module is handed this pointer while the object is still whole.
Control::~Control() { input::forget(this); }

// Only stores values: it neither notifies the form nor touches a window, so it suits constructors
// that run before any window exists.
void Control::applyDesign(const ControlDesign& d) {
  left_ = d.left, top_ = d.top, width_ = d.width, height_ = d.height;
  visible_ = d.visible;
  enabled_ = d.enabled;
  toolTip_ = d.toolTip;
}

// The check comes before any change, so a refused Move leaves all four values as they were; a zero
// width or height is accepted.
void Control::move(int32_t left, int32_t top, int32_t width, int32_t height) {
  if (width < 0 || height < 0) raise(err::kInvalidPropertyValue);
  // An unchanged geometry returns without moving windows or notifying.
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  left_ = left, top_ = top, width_ = width, height_ = height;
  placeWindows();
  changed("Geometry");
}

// Walks up the containers and takes the first that has a window; when none has one, the form's
// window is the parent.
os::HWND Control::windowParent() const {
  for (const Control* c = container(); c; c = c->container())
    if (c->hWnd()) return c->hWnd();
  return form_.windowHandle();
}

// Adds only the offsets of windowless containers and stops at the first windowed one, whose client
// area the rectangle is relative to. A button at left 150 in a windowless frame at left 1500 gets
// x = 1650 twips before the division, which truncates.
os::Rect Control::windowRect() const {
  int32_t x = left_, y = top_;
  for (const Control* c = container(); c && !c->hWnd(); c = c->container())
    x += c->left(), y += c->top();
  return {x / os::kTwipsPerPixel, y / os::kTwipsPerPixel, (x + width_) / os::kTwipsPerPixel,
          (y + height_) / os::kTwipsPerPixel};
}

// A windowed control moves its own window. A windowless container moves none of its own but
// re-places each child's, since their pixel positions include its offset; that happens only while
// the form is loaded.
void Control::placeWindows() {
  if (hwnd_) {
    os::windowManager().setRect(hwnd_, windowRect());
  } else if (isContainer() && form_.loaded()) {
    for (Control* child : form_.childrenOf(this)) child->placeWindows();
  }
}

void Control::setVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  // Without a window the flag is only stored; attachWindow applies it when the window is created.
  if (hwnd_) os::windowManager().setVisible(hwnd_, visible);
  changed("Visible");
}

void Control::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (hwnd_) os::windowManager().setEnabled(hwnd_, enabled);
  changed("Enabled");
}

void Control::setToolTipText(std::string text) {
  if (text == toolTip_) return;
  toolTip_ = std::move(text);
  changed("ToolTipText");
}

// Any nonzero position sends the control to the back.
void Control::zOrder(int32_t position) {
  if (position == 0)
    form_.bringToFront(*this);
  else
    form_.sendToBack(*this);
  changed("ZOrder");
}

// The chain includes the control itself and ends at the form, which must also be loaded and
// visible.
bool Control::isShown() const {
  for (const Control* c = this; c; c = c->container())
    if (!c->visible()) return false;
  return form_.loaded() && form_.visible();
}

// Every link must be both enabled and visible; the form-level checks come last.
bool Control::takesInput() const {
  for (const Control* c = this; c; c = c->container())
    if (!c->enabled() || !c->visible()) return false;
  return form_.loaded() && form_.enabled() && form_.visible() && Forms::takesInput(form_);
}

// The form records the focus even for a windowless control; only a windowed one passes it to the
// window manager.
void Control::setFocus() {
  form_.setFocusedControl(this);
  if (hwnd_) os::windowManager().SetFocus(hwnd_);
}

bool Control::hasFocus() const { return form_.focusedControl() == this; }

// Any action other than begin or end, kDragCancel included, cancels the drag.
void Control::drag(int16_t action) {
  switch (action) {
    case kDragBegin: input::beginDrag(*this); break;
    case kDragEnd: input::endDragHere(*this); break;
    default: input::cancelDrag(); break;
  }
}

void Control::raiseEvent(std::string_view event, EventArgs& args) {
  // Events of a control on an unloaded form are dropped.
  if (!form_.loaded()) return;
  // The handler's name, on the stack when it fits: events are raised at every cell move.
  char text[64];
  std::string longer;
  std::string_view handler;
  // "LyrGrid" + "_" + "SelChange" is 17 characters and fits the buffer; longer names fall back to
  // the heap string. No terminator is needed because the result is a view with a length.
  if (name_.size() + 1 + event.size() <= sizeof text) {
    char* end = std::copy(name_.begin(), name_.end(), text);
    *end++ = '_';
    end = std::copy(event.begin(), event.end(), end);
    handler = std::string_view(text, static_cast<size_t>(end - text));
  } else {
    longer.append(name_).append("_").append(event);
    handler = longer;
  }
  if (index_ < 0) {
    form_.raise(handler, args);
    return;
  }
  // Handlers of a control array take the element's Index first.
  EventArgs indexed{{}, args.source};
  indexed.args.reserve(args.args.size() + 1);
  indexed.args.emplace_back(static_cast<int16_t>(index_));
  for (Variant& v : args.args) indexed.args.push_back(std::move(v));
  form_.raise(handler, indexed);
  // After the handler, values are moved back one place to the left, so a by-reference write
  // reaches the caller. Element 3's KeyPress sends (3, 65); a handler that sets KeyAscii to 0
  // leaves args[0] at 0. The Index slot itself is not copied back.
  for (size_t i = 0; i < args.args.size(); ++i) args.args[i] = std::move(indexed.args[i + 1]);
}

// With this overload, anything a handler writes into the arguments is discarded.
void Control::raiseEvent(std::string_view event, std::vector<Variant> args) {
  EventArgs a{std::move(args)};
  raiseEvent(event, a);
}

void Control::attachWindow() {
  // Repeated calls keep the first window, and windowless controls never get one.
  if (!isWindowed() || hwnd_) return;
  hwnd_ = os::windowManager().create(os::WindowKind::Child, name_, windowRect(), windowParent());
  os::windowManager().setVisible(hwnd_, visible_);
}

void Control::detachWindow() {
  // The window is destroyed only if the window manager still knows the handle; the handle is
  // cleared either way, so a second detach does nothing.
  if (hwnd_ && os::windowManager().exists(hwnd_)) os::windowManager().destroy(hwnd_);
  hwnd_ = 0;
}

void Control::onMouseDown(int16_t button, int16_t shift, int32_t x, int32_t y) {
  raiseEvent("MouseDown", {Variant(button), Variant(shift), Variant(float(x)), Variant(float(y))});
}

void Control::onMouseMove(int16_t button, int16_t shift, int32_t x, int32_t y) {
  raiseEvent("MouseMove", {Variant(button), Variant(shift), Variant(float(x)), Variant(float(y))});
}

void Control::onMouseUp(int16_t button, int16_t shift, int32_t x, int32_t y,
                        bool endsDoubleClick) {
  raiseEvent("MouseUp", {Variant(button), Variant(shift), Variant(float(x)), Variant(float(y))});
  // Click follows MouseUp, only for a left release that does not end a double click.
  if (button == kLeftButton && !endsDoubleClick) raiseEvent("Click");
}

void Control::onDblClick(int16_t, int32_t, int32_t) { raiseEvent("DblClick"); }

bool Control::sameClickTarget(int32_t, int32_t, int32_t, int32_t) const { return true; }

void Control::onKeyDown(int16_t keyCode, int16_t shift) {
  raiseEvent("KeyDown", {Variant(keyCode), Variant(shift)});
}

void Control::onKeyPress(int32_t& keyAscii) {
  EventArgs args{{Variant(keyAscii)}};
  raiseEvent("KeyPress", args);
  // The caller gets back whatever KeyAscii the handler left.
  keyAscii = args[0].toLong();
}

void Control::onKeyUp(int16_t keyCode, int16_t shift) {
  raiseEvent("KeyUp", {Variant(keyCode), Variant(shift)});
}

void Control::onDragOver(Control& source, int32_t x, int32_t y, int16_t state) {
  // X and Y reach the handler as floats, followed by State.
  EventArgs args{{Variant(float(x)), Variant(float(y)), Variant(state)}, &source};
  raiseEvent("DragOver", args);
}

void Control::onDragDrop(Control& source, int32_t x, int32_t y) {
  EventArgs args{{Variant(float(x)), Variant(float(y))}, &source};
  raiseEvent("DragDrop", args);
}

// Includes the control's own Left, then each container's Left up to the form.
int32_t Control::formX() const {
  int32_t x = 0;
  for (const Control* c = this; c; c = c->container()) x += c->left();
  return x;
}

int32_t Control::formY() const {
  int32_t y = 0;
  for (const Control* c = this; c; c = c->container()) y += c->top();
  return y;
}

// Every property notification goes through the form.
void Control::changed(std::string_view property) { form_.notifyChanged(this, property); }

}  // namespace platform::controls
