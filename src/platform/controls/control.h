// Control: what every control model of a form shares. Name and array index, container,
// geometry in twips, Visible, Enabled, ToolTipText, z-order, the window handle of windowed
// controls, focus, manual drag, and the raising of its events through the form's handler
// table ("LyrGrid_Click"; array elements pass their Index first).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/automation/variant.h"
#include "platform/os/window_manager.h"

namespace platform::controls {

class Form;
struct ControlDesign;

enum class Kind {
  FlexGrid,
  TreeView,
  ImageList,
  CommonDialog,
  ProgressBar,
  Timer,
  Frame,
  Line,
  Label,
  PictureBox,
  Image,
  CommandButton,
  CheckBox,
  OptionButton,
  TextBox,
  ComboBox,
  RichTextBox,
  MapControl,
};

class Control;

// Arguments of an event or a public procedure, in the toolkit's order. Handlers may write
// back into by-reference arguments (KeyAscii, Cancel). `source` is a drag's source control.
struct EventArgs {
  std::vector<Variant> args;
  Control* source = nullptr;

  Variant& operator[](size_t i) { return args.at(i); }
  const Variant& operator[](size_t i) const { return args.at(i); }
  size_t size() const { return args.size(); }
};

// Mouse buttons and shift bits of mouse and key events.
inline constexpr int16_t kLeftButton = 1, kRightButton = 2, kMiddleButton = 4;
inline constexpr int16_t kShiftMask = 1, kCtrlMask = 2, kAltMask = 4;

// Key codes of KeyDown and KeyUp (KeyPress passes the character itself: its Windows-1252
// code, or the code point of a character that code page lacks, platform::keyAsciiOf).
inline constexpr int16_t kKeyTab = 9, kKeyEnter = 13, kKeyEsc = 27;
inline constexpr int16_t kKeyEnd = 35, kKeyHome = 36, kKeyLeft = 37, kKeyUp = 38, kKeyRight = 39,
                         kKeyDown = 40, kKeyDelete = 46;
// The key code of a character that comes without a key of its own: one Windows-1252 lacks, or
// one an input method composed.
inline constexpr int16_t kKeyPacket = 231;

// Drag actions of Drag().
inline constexpr int16_t kDragCancel = 0, kDragBegin = 1, kDragEnd = 2;

class Control {
 public:
  Control(Form& form, Kind kind, std::string name, int32_t index = -1);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  // Takes the design values every control has: geometry, Visible, Enabled, ToolTipText.
  void applyDesign(const ControlDesign& design);

  Kind kind() const { return kind_; }
  const std::string& name() const { return name_; }
  int32_t index() const { return index_; }  // -1 unless an array element
  bool isArrayElement() const { return index_ >= 0; }
  Form& form() const { return form_; }

  Control* container() const { return container_; }  // nullptr: the form itself
  void setContainer(Control* container) { container_ = container; }
  virtual bool isContainer() const { return false; }

  // Geometry in twips, in the container's client coordinates.
  int32_t left() const { return left_; }
  int32_t top() const { return top_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  void setLeft(int32_t v) { move(v, top_, width_, height_); }
  void setTop(int32_t v) { move(left_, v, width_, height_); }
  // A negative width or height is refused with 380 (invalid property value), as is a Move to
  // one.
  virtual void setWidth(int32_t v) { move(left_, top_, v, height_); }
  virtual void setHeight(int32_t v) { move(left_, top_, width_, v); }
  virtual void move(int32_t left, int32_t top, int32_t width, int32_t height);

  bool visible() const { return visible_; }
  virtual void setVisible(bool visible);
  bool enabled() const { return enabled_; }
  virtual void setEnabled(bool enabled);
  const std::string& toolTipText() const { return toolTip_; }
  void setToolTipText(std::string text);

  // ZOrder 0 brings the control to the front of its container, 1 sends it to the back.
  void zOrder(int32_t position = 0);

  // Drawn only while it and every container (and the form) are visible.
  bool isShown() const;
  // Takes input only while it and every container (and the form) are enabled.
  bool takesInput() const;

  // Windowed controls have a window handle while the form is loaded.
  virtual bool isWindowed() const { return false; }
  os::HWND hWnd() const { return hwnd_; }
  void setFocus();
  bool hasFocus() const;

  // Manual drag (grid, frame, tree): 0 manual, 1 automatic; Drag(0 cancel, 1 begin, 2 end).
  int16_t dragMode() const { return dragMode_; }
  void setDragMode(int16_t mode) { dragMode_ = mode; }
  void drag(int16_t action);

  // Raises "<Name>_<event>" on the form; an array element passes its Index first.
  void raiseEvent(std::string_view event, EventArgs& args);
  void raiseEvent(std::string_view event, std::vector<Variant> args = {});

  // Input hooks, called by the input router once it has decided that this control takes the
  // input. The defaults raise the plain events: MouseDown; MouseUp then Click (a left release
  // that does not end a double click); DblClick; KeyDown, KeyPress, KeyUp; DragOver and
  // DragDrop, which carry X, Y (DragOver also State) in their arguments and the drag's
  // source control in EventArgs::source.
  virtual void onMouseDown(int16_t button, int16_t shift, int32_t x, int32_t y);
  virtual void onMouseMove(int16_t button, int16_t shift, int32_t x, int32_t y);
  virtual void onMouseUp(int16_t button, int16_t shift, int32_t x, int32_t y,
                         bool endsDoubleClick);
  virtual void onDblClick(int16_t shift, int32_t x, int32_t y);
  // Whether two presses hit the same target (a grid compares cells).
  virtual bool sameClickTarget(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
  virtual void onKeyDown(int16_t keyCode, int16_t shift);
  virtual void onKeyPress(int32_t& keyAscii);
  virtual void onKeyUp(int16_t keyCode, int16_t shift);
  virtual void onDragOver(Control& source, int32_t x, int32_t y, int16_t state);
  virtual void onDragDrop(Control& source, int32_t x, int32_t y);
  // Where the context-menu keys (the Menu key, Shift+F10) press the right button, in client
  // twips: a grid's current cell, a tree's selected node. None: the keys do nothing more.
  virtual std::optional<std::pair<int32_t, int32_t>> contextPoint() const { return {}; }
  // Twips from the form's client top-left to this control's client top-left.
  int32_t formX() const;
  int32_t formY() const;

  // Called by the form while loading and unloading: windowed controls take and drop their
  // window-manager record here.
  virtual void attachWindow();
  virtual void detachWindow();

 protected:
  // Tells the form's view that a property changed, so a display can repaint it.
  void changed(std::string_view property);

 private:
  // The window a windowed control's window sits in: the nearest container that has one, else
  // the form's. Windowless containers (frames) only shift the position.
  os::HWND windowParent() const;
  os::Rect windowRect() const;  // pixels in windowParent()'s client area
  // Re-places this control's window, or those of a windowless container's windowed children.
  void placeWindows();

  Form& form_;
  Kind kind_;
  std::string name_;
  int32_t index_;
  Control* container_ = nullptr;
  int32_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  bool visible_ = true;
  bool enabled_ = true;
  std::string toolTip_;
  int16_t dragMode_ = 0;
  os::HWND hwnd_ = 0;
};

}  // namespace platform::controls
