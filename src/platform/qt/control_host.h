// ControlHost: what every widget that shows a control model shares. It knows its control and
// its form view, places itself by the model's geometry (twips / 15), follows Visible, Enabled,
// ToolTipText and focus, and leaves mouse and keyboard input to the input bridge, which feeds
// it to the model's input router. Once its view is gone (the form unloaded, perhaps from inside
// one of this widget's own events) a host is detached and touches the model no more.
#pragma once

#include <QRect>
#include <QWidget>
#include <string_view>

#include "platform/controls/control.h"

namespace platform::qt {

class QtFormView;

class ControlHost {
 public:
  ControlHost(QtFormView& view, controls::Control& control);
  virtual ~ControlHost() = default;
  ControlHost(const ControlHost&) = delete;
  ControlHost& operator=(const ControlHost&) = delete;

  virtual QWidget* widget() = 0;
  // Where the controls inside this one go (containers).
  virtual QWidget* childArea() { return widget(); }

  controls::Control& control() const { return *control_; }
  QtFormView* view() const { return view_; }
  bool detached() const { return view_ == nullptr; }
  void detach() { view_ = nullptr; }

  // The widget's rectangle in its parent, in pixels, from the model.
  virtual QRect modelRect() const;
  // Whether the model wants the widget shown (Visible; a header glyph is drawn by its grid).
  virtual bool wantsShown() const { return control_->visible(); }

  // Takes every common property from the model.
  void syncAll();
  void syncGeometry();
  void syncVisible();
  void syncEnabled();
  void syncToolTip();
  // A kind's own properties ("Cell", "Caption", "Value" ...) changed in the model.
  virtual void modelChanged(std::string_view property) = 0;

  // --- Input policy, for the bridge ---
  // Keys the widget handles itself after the model saw them (a text box's caret moves).
  virtual bool keepsNativeKey(int qtKey) const {
    (void)qtKey;
    return false;
  }
  // Presses the widget also handles itself (a text box places its caret).
  virtual bool keepsNativeMouse() const { return false; }
  // Whether mouse input goes through the model's router (a combo box opens its list instead).
  virtual bool routesMouse() const { return true; }
  // Whether Tab reaches the model instead of moving the focus.
  virtual bool takesTab() const { return false; }
  // A press or release the router accepted: buttons show their pressed look.
  virtual void pressedLook(bool down) { (void)down; }

 private:
  QtFormView* view_;
  controls::Control* control_;
};

// The host of a widget, or of the nearest widget above it that has one; nullptr when none.
ControlHost* hostOf(QObject* object);
// A tooltip opened over this widget: a new ToolTipText replaces the open tip's text.
void noteToolTipShown(QWidget* widget);

}  // namespace platform::qt
