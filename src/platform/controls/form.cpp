// Form lifecycle, members, controls, menus and the handler table.
#include "platform/controls/form.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/controls/event_loop.h"
#include "platform/controls/input.h"

namespace platform::controls {
namespace {

// A function-local static, so the factory exists before any call reaches it. setFormViewFactory
// replaces it, and load only calls it when it holds a target.
FormViewFactory& viewFactory() {
  static FormViewFactory factory;
  return factory;
}

// Shared by every form. Forms::screenMousePointer and setScreenMousePointer only store and return
// it.
int16_t gScreenPointer = 0;
// True only while popupMenu's presenter is showing. While it is set, Forms::takesInput refuses
// every form and popupMenu refuses a second popup.
bool gPopupOpen = false;

// Recurses depth-first, adding children in design order, so the built menu tree has the same shape
// and order as the design tree.
void buildMenu(Form& form, MenuItem& item, const MenuDesign& d) {
  item.setChecked(d.checked);
  item.setEnabled(d.enabled);
  item.setVisible(d.visible);
  for (const MenuDesign& c : d.children) buildMenu(form, item.addChild(c.name, c.caption), c);
}

}  // namespace

void setFormViewFactory(FormViewFactory factory) { viewFactory() = std::move(factory); }

Form::Form(FormDesign design) : design_(std::move(design)) {}

// Only a loaded form still holds a window, an observer and entries in the loaded and modal lists.
// An unloaded one already released them in unload. No Form_Unload is raised here.
Form::~Form() {
  if (loaded_) {
    // Destroying a loaded form drops its window records without raising events.
    for (auto& c : controls_) c->detachWindow();
    if (observer_) os::windowManager().removeObserver(observer_);
    if (hwnd_ && os::windowManager().exists(hwnd_)) os::windowManager().destroy(hwnd_);
    std::erase(Forms::loadedMutable(), this);
    std::erase(Forms::modalMutable(), this);
  }
}

void Form::requireLoaded() const {
  if (!loaded_) platform::raise(err::kObjectUnloaded);
}

// The right and bottom edges come from (left + width) and (top + height) divided once, so rounding
// is not added twice. At 15 twips per pixel, left 100 and width 200 give left 6 and right 20.
os::Rect Form::pixelRect() const {
  return {left_ / os::kTwipsPerPixel, top_ / os::kTwipsPerPixel,
          (left_ + width_) / os::kTwipsPerPixel, (top_ + height_) / os::kTwipsPerPixel};
}

// Every load starts again from the design values, so changes made during an earlier load do not
// carry over.
void Form::buildFromDesign() {
  caption_ = design_.caption;
  left_ = design_.left, top_ = design_.top, width_ = design_.width, height_ = design_.height;
  visible_ = false;
  enabled_ = true;
  focused_ = nullptr;
  mousePointer_ = 0;

  auto& wm = os::windowManager();
  hwnd_ = wm.create(os::WindowKind::Form, caption_, pixelRect());
  if (auto* rec = wm.findMutable(hwnd_)) rec->sizable = design_.border == BorderStyle::Sizable;
  // The lambda captures this, so unload and the destructor both remove the observer before the
  // form's state goes away.
  observer_ = wm.addObserver([this](const os::WindowChange& change) {
    if (change.handle == hwnd_ && (change.moved || change.resized)) syncFromWindow();
    // The user pressed on another program's window while this in-place editor waits: the
    // editor ends as a click elsewhere ends it, once the window system has done with the
    // press, and that program acts on the press only once the edit is over.
    if (change.pressed && change.handle != hwnd_ && input::editingForm() == this) {
      const std::string what = "the press on another program's window";
      eventLoop().post(what, [what] { input::endEditingFormFirst(nullptr, what, [] {}); });
      // The other program's handling of the press is taken from the window manager and kept until
      // show's modal wait ends.
      if (auto act = os::windowManager().takePressAct()) heldPressActs_.push_back(std::move(act));
    }
  });

  controls_.clear();
  stacking_.clear();
  byName_.clear();
  // The counter is shared by all forms. Each rebuild gets a new id, so anything keyed by an old id
  // can tell that the controls were replaced.
  static uint64_t lastControlsId = 0;
  controlsId_ = ++lastControlsId;
  for (const ControlDesign& d : design_.controls) {
    controls_.push_back(makeControl(*this, d));
    stacking_.push_back(controls_.back().get());
    // byName_ keeps every control of a name in design order; elements of a control array share the
    // name and differ only by index().
    byName_[controls_.back()->name()].push_back(controls_.back().get());
  }
  // A container is the last control of that name that is no array element.
  for (size_t i = 0; i < controls_.size(); ++i) {
    const std::string& container = design_.controls[i].container;
    if (container.empty()) continue;
    const auto named = byName_.find(container);
    if (named == byName_.end()) continue;
    // The scan runs backwards so that the last non-array control wins. A name with no entry, or
    // with only array elements, leaves the control without a container.
    for (auto c = named->second.rbegin(); c != named->second.rend(); ++c)
      if ((*c)->index() < 0) {
        controls_[i]->setContainer(*c);
        break;
      }
  }
  // Containers before their children, so a child's window has its parent.
  std::vector<Control*> byDepth(stacking_);
  // Counts container hops: a top-level control is 0, and a control inside a frame that is itself
  // inside another container is 2. The loop assumes the container chain has no cycle.
  auto depth = [](const Control* c) {
    int d = 0;
    for (; c->container(); c = c->container()) ++d;
    return d;
  };
  // stable_sort keeps design order among controls of equal depth.
  std::stable_sort(byDepth.begin(), byDepth.end(),
                   [&](const Control* a, const Control* b) { return depth(a) < depth(b); });
  for (Control* c : byDepth) c->attachWindow();

  menus_.clear();
  for (const MenuDesign& d : design_.menus) {
    menus_.push_back(std::make_unique<MenuItem>(*this, nullptr, d.name, d.caption));
    buildMenu(*this, *menus_.back(), d);
  }
}

void Form::load() {
  if (loaded_) return;
  buildFromDesign();
  // The form is marked loaded and listed before Form_Load runs, so the handler can use members
  // that require loading, and can even unload the form.
  loaded_ = true;
  Forms::loadedMutable().push_back(this);
  autoRedraw_ = false;
  if (viewFactory()) view_ = viewFactory()(*this);
  EventArgs args;
  raise("Form_Load", args);
}

void Form::unload() {
  if (!loaded_ || unloading_) return;
  // unloading_ stops a nested unload from a handler inside Form_Unload. It is cleared again if the
  // handler throws.
  unloading_ = true;
  EventArgs args{{Variant(int16_t{0})}};
  try {
    raise("Form_Unload", args);
  } catch (...) {
    unloading_ = false;
    throw;
  }
  unloading_ = false;
  // args[0] starts at 0, and the handler sets it to nonzero to keep the form loaded.
  if (args[0].toLong() != 0) return;  // the handler cancelled

  // Controls stay alive until the next load: an unload may come from inside one of their
  // own event handlers.
  for (auto& c : controls_) c->detachWindow();
  view_.reset();
  auto& wm = os::windowManager();
  if (observer_) wm.removeObserver(observer_);
  observer_ = 0;
  if (hwnd_ && wm.exists(hwnd_)) wm.destroy(hwnd_);
  hwnd_ = 0;
  loaded_ = false;
  visible_ = false;
  owner_ = nullptr;
  std::erase(Forms::loadedMutable(), this);
  std::erase(Forms::modalMutable(), this);
}

void Form::show(bool modal, Form* owner) {
  if (!loaded_) {
    load();
    // Form_Load may have unloaded the form: there is nothing left to show.
    if (!loaded_) platform::raise(err::kObjectUnloaded);
  }
  // The owner is recorded only when it is another form. The window-level owner link is made only
  // if that owner is loaded.
  if (owner && owner != this) {
    owner_ = owner;
    if (owner->loaded()) os::windowManager().setOwner(hwnd_, owner->hWnd());
  }
  setVisible(true);
  if (!modal) return;
  modal_ = true;
  // While this form is on top of the modal stack, Forms::takesInput admits only it. runModal
  // returns once the form is unloaded or hidden.
  Forms::modalMutable().push_back(this);
  try {
    // Keys typed while the form opened are its own.
    input::formWaits();
    eventLoop().runModal([this] { return !loaded_ || !visible_; }, "the window " + name());
  } catch (...) {
    modal_ = false;
    std::erase(Forms::modalMutable(), this);
    // If the wait throws, any held presses are dropped rather than posted.
    heldPressActs_.clear();
    throw;
  }
  modal_ = false;
  std::erase(Forms::modalMutable(), this);
  // Behind what the caller does once the wait is over.
  for (auto& act : std::exchange(heldPressActs_, {}))
    eventLoop().post("a press held back by " + name(), std::move(act));
}

void Form::hide() {
  if (!loaded_) return;
  setVisible(false);
}

const std::string& Form::caption() const {
  requireLoaded();
  return caption_;
}

void Form::setCaption(std::string caption) {
  requireLoaded();
  caption_ = std::move(caption);
  if (auto* rec = os::windowManager().findMutable(hwnd_)) rec->title = caption_;
  notifyChanged(nullptr, "Caption");
}

bool Form::visible() const {
  requireLoaded();
  return visible_;
}

void Form::setVisible(bool visible) {
  requireLoaded();
  // An unchanged value returns early, so Visible is reported only on a real change. Without a
  // view, showing raises Form_Paint directly.
  if (visible == visible_) return;
  visible_ = visible;
  os::windowManager().setVisible(hwnd_, visible);
  notifyChanged(nullptr, "Visible");
  if (visible && !view_) paint();
}

bool Form::enabled() const {
  requireLoaded();
  return enabled_;
}

void Form::setEnabled(bool enabled) {
  requireLoaded();
  // Unlike setVisible, this applies and reports the value even when it is unchanged.
  enabled_ = enabled;
  os::windowManager().setEnabled(hwnd_, enabled);
  notifyChanged(nullptr, "Enabled");
}

// Read from the design, with no loaded check.
bool Form::keyPreview() const { return design_.keyPreview; }

// The comma operator runs requireLoaded before yielding the field.
int32_t Form::left() const { return requireLoaded(), left_; }
int32_t Form::top() const { return requireLoaded(), top_; }
int32_t Form::width() const { return requireLoaded(), width_; }
int32_t Form::height() const { return requireLoaded(), height_; }

void Form::move(int32_t left, int32_t top, int32_t width, int32_t height) {
  requireLoaded();
  const bool resized = width != width_ || height != height_;
  left_ = left, top_ = top, width_ = width, height_ = height;
  const int32_t obs = observer_;
  // syncFromWindow returns at once while observer_ is 0. Without this, the rounded pixel rectangle
  // would be read back over the exact twips just stored.
  observer_ = 0;  // our own change: nothing to read back
  os::windowManager().setRect(hwnd_, pixelRect());
  observer_ = obs;
  notifyChanged(nullptr, "Geometry");
  // Form_Resize follows only a size change, not a pure move.
  if (resized) {
    EventArgs args;
    raise("Form_Resize", args);
  }
}

void Form::syncFromWindow() {
  if (!observer_) return;
  const os::WindowRecord* rec = os::windowManager().find(hwnd_);
  if (!rec) return;
  const os::Rect mine = pixelRect();
  const os::Rect r = rec->rect;
  // Compares in pixels, so twips rounding alone never counts as a change.
  if (r == mine) return;
  // The user moved or sized this window while an in-place editor over it waits: the editor
  // ends as a click elsewhere ends it, once the window system has done with the move.
  if (input::editingForm(this)) {
    std::string what = "the move of " + name();
    eventLoop().post(what, [this, what] { input::endEditingFormFirst(this, what, [] {}); });
  }
  // A window the user moves by its caption bar stays on the screen, its caption and buttons in
  // reach: one moved partly off it comes back as far as it went over the edge.
  if (captionTwips() > 0) {
    if (const os::Rect kept = os::windowManager().onScreen(r); !(kept == r)) {
      const int32_t px = os::kTwipsPerPixel;
      // move stores the kept rectangle, reports it and raises Form_Resize if the size changed, so
      // the rest of this method is skipped.
      move(kept.left * px, kept.top * px, kept.width() * px, kept.height() * px);
      return;
    }
  }
  const bool resized = r.width() != mine.width() || r.height() != mine.height();
  // Keep our whole twips where the pixel edge did not move.
  if (r.left != mine.left) left_ = r.left * os::kTwipsPerPixel;
  if (r.top != mine.top) top_ = r.top * os::kTwipsPerPixel;
  if (r.width() != mine.width()) width_ = r.width() * os::kTwipsPerPixel;
  if (r.height() != mine.height()) height_ = r.height() * os::kTwipsPerPixel;
  notifyChanged(nullptr, "Geometry");
  if (resized) {
    EventArgs args;
    raise("Form_Resize", args);
  }
}

// 60 twips per side for any border except None.
int32_t Form::borderTwips() const { return design_.border == BorderStyle::None ? 0 : 60; }

int32_t Form::captionTwips() const {
  // Only a bordered form with a caption bar has a caption. With one, height 3600 gives scaleHeight
  // 3600 - 120 - 285 = 3195.
  return design_.border != BorderStyle::None && design_.captionBar ? 285 : 0;
}

int32_t Form::scaleWidth() const { return std::max(0, width() - 2 * borderTwips()); }

int32_t Form::scaleHeight() const {
  return std::max(0, height() - 2 * borderTwips() - captionTwips());
}

os::HWND Form::hWnd() const {
  requireLoaded();
  return hwnd_;
}

void Form::zOrder(int32_t position) {
  requireLoaded();
  // Sending to the back must not activate: activation would bring the form to the front.
  const uint32_t flags =
      os::SWP_NOMOVE | os::SWP_NOSIZE | (position == 0 ? 0u : os::SWP_NOACTIVATE);
  os::windowManager().SetWindowPos(hwnd_, position == 0 ? os::HWND_TOP : os::HWND_BOTTOM, 0, 0,
                                   0, 0, flags);
}

void Form::setFocus() {
  requireLoaded();
  os::windowManager().SetFocus(hwnd_);
}

void Form::refresh() {
  requireLoaded();
  notifyChanged(nullptr, "Refresh");
  // The view is always told; without a view, only a visible form is painted directly.
  if (!view_ && visible_) paint();
}

bool Form::autoRedraw() const {
  requireLoaded();
  return autoRedraw_;
}

void Form::setAutoRedraw(bool on) {
  requireLoaded();
  autoRedraw_ = on;
}

void Form::paint() {
  // Quietly does nothing when unloaded, unlike the property accessors, which call requireLoaded.
  if (!loaded_) return;
  EventArgs args;
  raise("Form_Paint", args);
}

void Form::activate() {
  if (!loaded_) return;
  EventArgs args;
  raise("Form_Activate", args);
}

void Form::mouseUp(int16_t button, int16_t shift, int32_t x, int32_t y) {
  if (!loaded_) return;
  EventArgs args{{Variant(button), Variant(shift), Variant(static_cast<float>(x)),
                  Variant(static_cast<float>(y))}};
  raise("Form_MouseUp", args);
}

Control* Form::find(std::string_view name, int32_t index) const {
  if (!loaded_) return nullptr;
  const auto named = byName_.find(name);
  if (named == byName_.end()) return nullptr;
  // Index must match exactly, so a non-array control is found only with its own negative index.
  for (Control* c : named->second)
    if (c->index() == index) return c;
  return nullptr;
}

std::vector<Control*> Form::childrenOf(const Control* container) const {
  std::vector<Control*> out;
  // Returned in stacking order. A null container gives the top-level controls.
  for (Control* c : stacking_)
    if (c->container() == container) out.push_back(c);
  return out;
}

void Form::bringToFront(Control& control) {
  // The end of stacking_ is the front and the beginning is the back.
  std::erase(stacking_, &control);
  stacking_.push_back(&control);
}

void Form::sendToBack(Control& control) {
  std::erase(stacking_, &control);
  stacking_.insert(stacking_.begin(), &control);
}

void Form::setFocusedControl(Control* control) {
  if (focused_ == control) return;
  Control* previous = focused_;
  focused_ = control;
  // The view learns the new focus, which may be null, before the previous control's LostFocus
  // runs, so that handler already sees the new focus.
  notifyChanged(control, "Focus");
  if (previous) previous->raiseEvent("LostFocus");
}

MenuItem* Form::findItem(std::string_view name) const {
  for (const auto& m : menus_)
    if (MenuItem* item = m->find(name)) return item;
  return nullptr;
}

void Form::popupMenu(MenuItem& menu) {
  requireLoaded();
  // Does nothing if another popup is open or the menu has no visible item.
  if (gPopupOpen || !menu.hasVisibleItem()) return;
  gPopupOpen = true;
  MenuItem* chosen = nullptr;
  try {
    chosen = popupPresenter().show(menu);
  } catch (...) {
    gPopupOpen = false;
    throw;
  }
  gPopupOpen = false;
  // The chosen item is clicked after the flag is cleared, so its handler may open another popup.
  if (chosen) chosen->click();
}

void Form::on(std::string name, Handler handler) {
  // Replaces any handler already stored under the name. The shared_ptr lets a running handler
  // outlive its own replacement.
  handlers_[std::move(name)] = std::make_shared<const Handler>(std::move(handler));
}

void Form::on(std::string name, std::function<void(EventArgs&)> handler) {
  // This adapter, like the next one, returns an empty Variant.
  on(std::move(name), Handler([h = std::move(handler)](EventArgs& a) {
       h(a);
       return Variant();
     }));
}

void Form::on(std::string name, std::function<void()> handler) {
  on(std::move(name), Handler([h = std::move(handler)](EventArgs&) {
       h();
       return Variant();
     }));
}

bool Form::hasHandler(std::string_view name) const { return handlers_.contains(name); }

bool Form::raise(std::string_view name, EventArgs& args) {
  auto it = handlers_.find(name);
  // Returns false when nothing handles the name. Callers such as unload read back the args the
  // handler changed.
  if (it == handlers_.end()) return false;
  const std::shared_ptr<const Handler> handler = it->second;  // the handler may replace itself
  (*handler)(args);
  return true;
}

Variant Form::call(std::string_view name, std::vector<Variant> args) {
  auto it = handlers_.find(name);
  // Unlike raise, a missing handler is an error that names the member.
  if (it == handlers_.end())
    throw Error(err::kMemberNotSupported, errorText(err::kMemberNotSupported) + ": " + std::string(name));
  const std::shared_ptr<const Handler> handler = it->second;
  EventArgs a{std::move(args)};
  return (*handler)(a);
}

void Form::notifyChanged(Control* control, std::string_view property) {
  // Without a view, changes are not reported anywhere.
  if (view_) view_->changed(control, property);
}

// --- Forms ---

std::vector<Form*>& Forms::loadedMutable() {
  // Function-local statics, shared by all forms; load and unload keep these lists up to date.
  static std::vector<Form*> forms;
  return forms;
}

std::vector<Form*>& Forms::modalMutable() {
  static std::vector<Form*> stack;
  return stack;
}

const std::vector<Form*>& Forms::loaded() { return loadedMutable(); }
const std::vector<Form*>& Forms::modalStack() { return modalMutable(); }

bool Forms::takesInput(const Form& form) {
  if (gPopupOpen) return false;
  const auto& stack = modalMutable();
  // For example, if A shows B modally, only B takes input until B's wait ends.
  return stack.empty() || stack.back() == &form;
}

int16_t Forms::screenMousePointer() { return gScreenPointer; }
void Forms::setScreenMousePointer(int16_t pointer) { gScreenPointer = pointer; }

}  // namespace platform::controls
