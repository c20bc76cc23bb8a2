// Form: a window built from its design (controls, menus, geometry). Load builds the design
// state and raises Form_Load; a modal Show runs a nested loop until the form is hidden or
// unloaded; Unload raises Form_Unload and drops every control. A form that is not loaded
// answers no member (364); Hide and Unload then do nothing. Handlers of events and the
// form's public procedures live in one table keyed by name, without regard to case.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/automation/error.h"
#include "platform/controls/control.h"
#include "platform/controls/menu.h"
#include "platform/text.h"

namespace platform::controls {

// Design of one control. `props` holds the kind's own design values ("Caption" aside):
// "Value", "Interval", "Rows", "Cols", "MultiLine", "Picture" (a resource key) ...
struct ControlDesign {
  ControlDesign(Kind kind, std::string name, int32_t index = -1, std::string container = {},
                int32_t left = 0, int32_t top = 0, int32_t width = 0, int32_t height = 0)
      : kind(kind), name(std::move(name)), index(index), container(std::move(container)),
        left(left), top(top), width(width), height(height) {}
  // Chainable design values: {Kind::Label, "Info1"}.withCaption("Record count:").hidden()
  ControlDesign& withCaption(std::string text) { return caption = std::move(text), *this; }
  ControlDesign& withToolTip(std::string text) { return toolTip = std::move(text), *this; }
  ControlDesign& hidden() { return visible = false, *this; }
  ControlDesign& disabled() { return enabled = false, *this; }
  ControlDesign& with(std::string prop, Variant value) {
    return props[std::move(prop)] = std::move(value), *this;
  }

  Kind kind;
  std::string name;
  int32_t index = -1;
  std::string container;  // "" is the form; otherwise a container control's name
  int32_t left = 0, top = 0, width = 0, height = 0;
  std::string caption;
  std::string toolTip;
  bool visible = true;
  bool enabled = true;
  std::map<std::string, Variant, ILess> props;
};

struct MenuDesign {
  MenuDesign(std::string name, std::string caption, bool checked = false, bool enabled = true,
             bool visible = true, std::vector<MenuDesign> children = {})
      : name(std::move(name)), caption(std::move(caption)), checked(checked), enabled(enabled),
        visible(visible), children(std::move(children)) {}

  std::string name;
  std::string caption;
  bool checked = false;
  bool enabled = true;
  bool visible = true;
  std::vector<MenuDesign> children;
};

enum class BorderStyle { None, Sizable, FixedDialog };

struct FormDesign {
  std::string name;
  std::string caption;
  BorderStyle border = BorderStyle::Sizable;
  bool captionBar = true;  // a sizable form may still have no caption bar
  int32_t left = 0, top = 0, width = 4800, height = 3600;  // outer rectangle, screen twips
  bool keyPreview = false;
  std::vector<ControlDesign> controls;
  std::vector<MenuDesign> menus;
};

class Form;

// A display of a form (the Qt view); headless forms have none.
class FormView {
 public:
  virtual ~FormView() = default;
  // control is nullptr for the form's own properties.
  virtual void changed(Control* control, std::string_view property) = 0;
};
using FormViewFactory = std::function<std::unique_ptr<FormView>(Form&)>;
void setFormViewFactory(FormViewFactory factory);

// Creates the model of a control kind; every kind has one.
std::unique_ptr<Control> makeControl(Form& form, const ControlDesign& design);

class Form {
 public:
  using Handler = std::function<Variant(EventArgs&)>;

  explicit Form(FormDesign design);
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  const std::string& name() const { return design_.name; }
  const FormDesign& design() const { return design_; }

  // Lifecycle.
  void load();
  void unload();
  void show(bool modal = false, Form* owner = nullptr);
  void hide();
  bool loaded() const { return loaded_; }
  // Changes, to a value no form had before, each time the controls are made anew (at a
  // load): a caller that keeps a control found by name keeps it while this stays the same.
  uint64_t controlsId() const { return controlsId_; }
  bool isModal() const { return modal_; }

  // Members; each raises 364 while the form is not loaded.
  const std::string& caption() const;
  void setCaption(std::string caption);
  bool visible() const;
  void setVisible(bool visible);
  bool enabled() const;
  void setEnabled(bool enabled);
  bool keyPreview() const;
  int32_t left() const;
  int32_t top() const;
  int32_t width() const;
  int32_t height() const;
  void move(int32_t left, int32_t top, int32_t width, int32_t height);
  void setLeft(int32_t v) { move(v, top(), width(), height()); }
  void setTop(int32_t v) { move(left(), v, width(), height()); }
  void setWidth(int32_t v) { move(left(), top(), v, height()); }
  void setHeight(int32_t v) { move(left(), top(), width(), v); }
  // The client size: the outer size less the border and the caption bar.
  int32_t scaleWidth() const;
  int32_t scaleHeight() const;
  int32_t borderTwips() const;
  int32_t captionTwips() const;
  os::HWND hWnd() const;
  // The handle without the loaded check (0 while unloaded): controls take their windows while
  // the form builds them, before Load completes.
  os::HWND windowHandle() const { return hwnd_; }
  Form* owner() const { return owner_; }
  void zOrder(int32_t position = 0);
  void setFocus();
  void refresh();
  // AutoRedraw: a Boolean the form keeps for its handlers; nothing is drawn differently by it.
  bool autoRedraw() const;
  void setAutoRedraw(bool on);
  // Raises Form_Paint: the display calls it each time it draws the window; without a display
  // the form raises it itself when it is shown and on Refresh.
  void paint();
  // Raises Form_Activate: the window became the active window again (the user clicked it or
  // switched to it from another program). The display calls it when its window is activated.
  void activate();
  // Raises Form_MouseUp (Button, Shift, X, Y in client twips): a mouse button released over
  // the form itself, outside its controls.
  void mouseUp(int16_t button, int16_t shift, int32_t x, int32_t y);
  int16_t mousePointer() const { return mousePointer_; }
  void setMousePointer(int16_t pointer) { mousePointer_ = pointer; }

  // Controls, by name without regard to case; nullptr when missing.
  Control* find(std::string_view name, int32_t index = -1) const;
  // The typed control; raises 364 while unloaded and 438 when the form has no such control.
  template <typename T>
  T& control(std::string_view name, int32_t index = -1) const {
    requireLoaded();
    auto* c = dynamic_cast<T*>(find(name, index));
    if (!c) throw Error(err::kMemberNotSupported, "no control " + std::string(name));
    return *c;
  }
  const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }
  // Controls directly inside a container (nullptr: the form), back to front.
  std::vector<Control*> childrenOf(const Control* container) const;
  void bringToFront(Control& control);
  void sendToBack(Control& control);
  Control* focusedControl() const { return focused_; }
  void setFocusedControl(Control* control);

  // Menus.
  MenuItem* findItem(std::string_view name) const;
  const std::vector<std::unique_ptr<MenuItem>>& menus() const { return menus_; }
  // Shows a popup and, once it closed, runs the chosen item's Click. A popup while another
  // is open is ignored; a menu with no visible item shows nothing.
  void popupMenu(MenuItem& menu);

  // Handlers and public procedures.
  void on(std::string name, Handler handler);
  void on(std::string name, std::function<void(EventArgs&)> handler);
  void on(std::string name, std::function<void()> handler);
  bool hasHandler(std::string_view name) const;
  // Runs the handler when there is one; false when none (an event without handler).
  bool raise(std::string_view name, EventArgs& args);
  // Calls a public procedure late bound; a missing one raises 438.
  Variant call(std::string_view name, std::vector<Variant> args = {});

  // Tells the view that something changed.
  void notifyChanged(Control* control, std::string_view property);
  FormView* view() const { return view_.get(); }

  void requireLoaded() const;

 private:
  void buildFromDesign();
  void syncFromWindow();
  os::Rect pixelRect() const;

  FormDesign design_;
  bool loaded_ = false;
  bool visible_ = false;
  bool enabled_ = true;
  bool modal_ = false;
  bool unloading_ = false;
  bool autoRedraw_ = false;
  std::string caption_;
  int32_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  int16_t mousePointer_ = 0;
  Form* owner_ = nullptr;
  os::HWND hwnd_ = 0;
  int32_t observer_ = 0;
  // What other programs do with presses on their windows that came while this form waited as
  // an in-place editor: they act once its wait is over and its caller has done with the edit.
  std::vector<std::function<void()>> heldPressActs_;
  Control* focused_ = nullptr;
  std::vector<std::unique_ptr<Control>> controls_;
  uint64_t controlsId_ = 0;
  // The controls by name, each name's elements in the order of controls_: the program asks
  // for its controls by name many times a cell.
  std::unordered_map<std::string, std::vector<Control*>, IHash, IEqual> byName_;
  std::vector<Control*> stacking_;  // back to front, all controls
  std::vector<std::unique_ptr<MenuItem>> menus_;
  // Looked up at every event a control raises (a grid raises one at each cell it moves to).
  // Held by shared_ptr so that a raise keeps the handler alive, should it replace itself,
  // without copying it.
  std::unordered_map<std::string, std::shared_ptr<const Handler>, IHash, IEqual> handlers_;
  std::unique_ptr<FormView> view_;
};

// A control found by name once and kept while the form it was found in keeps the same controls
// (controlsId): for code that asks for one control many times a cell. Raises as Form::control
// when the control is looked up.
template <typename T>
class KeptControl {
 public:
  explicit KeptControl(std::string_view name) : name_(name) {}

  T& in(const Form& form) {
    if (&form != form_ || !form.loaded() || form.controlsId() != controlsId_) {
      control_ = &form.control<T>(name_);
      form_ = &form;
      controlsId_ = form.controlsId();
    }
    return *control_;
  }

 private:
  std::string name_;
  const Form* form_ = nullptr;
  uint64_t controlsId_ = 0;
  T* control_ = nullptr;
};

// Screen.MousePointer's values.
inline constexpr int16_t kPointerDefault = 0, kPointerHourglass = 11;

// The forms the program has loaded, and the modal stack: while a modal form is shown, user
// input reaches only the innermost modal form (or the open popup).
class Forms {
 public:
  static const std::vector<Form*>& loaded();
  static const std::vector<Form*>& modalStack();
  static bool takesInput(const Form& form);
  // Screen.MousePointer: 0 default, 11 hourglass.
  static int16_t screenMousePointer();
  static void setScreenMousePointer(int16_t pointer);

 private:
  friend class Form;
  static std::vector<Form*>& loadedMutable();
  static std::vector<Form*>& modalMutable();
};

}  // namespace platform::controls
