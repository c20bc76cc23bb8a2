// The window-manager stand-in: records, z-order bands and sibling lists, states with their
// restore rectangles, owners that carry their owned windows along, and the window functions.
#include "platform/os/window_manager.h"

#include <algorithm>
#include <utility>

namespace platform::os {
namespace {

// Windows of these kinds take parentOrOwner as their parent and live in its child list. Every
// other kind is top-level and takes it as its owner.
bool isChildKind(WindowKind kind) {
  return kind == WindowKind::Child || kind == WindowKind::DocumentArea ||
         kind == WindowKind::MapInfoDocument;
}

// Erasing first means the handle never appears twice, whether or not it was already in the list.
void moveToFront(std::vector<HWND>& list, HWND handle) {
  std::erase(list, handle);
  list.insert(list.begin(), handle);
}

}  // namespace

WindowManager& windowManager() {
  static WindowManager wm;
  return wm;
}

void WindowManager::setScreenSize(int32_t width, int32_t height) {
  screenWidth_ = width;
  screenHeight_ = height;
}

Rect WindowManager::onScreen(Rect rect) const {
  // Example on a 1920-wide screen: left -50, right 150 gives 50, so the window spans 0..200. Left
  // 1800, right 2000 gives 1920-2000 = -80, so it spans 1720..1920. A window wider than the screen
  // is moved so its left edge is at 0.
  const auto shift = [](int32_t from, int32_t to, int32_t limit) {
    if (from < 0 || to - from > limit) return -from;
    return to > limit ? limit - to : 0;
  };
  const int32_t dx = shift(rect.left, rect.right, screenWidth_);
  const int32_t dy = shift(rect.top, rect.bottom, screenHeight_);
  return {rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
}

HWND WindowManager::create(WindowKind kind, std::string title, Rect rect, HWND parentOrOwner) {
  // Handles count upward and are never handed out twice. Creation notifies no observer and does
  // not reorder owned windows.
  const HWND h = nextHandle_++;
  WindowRecord r;
  r.handle = h;
  r.kind = kind;
  r.title = std::move(title);
  // The normal rectangle starts equal to the creation rectangle, so restoring before any move
  // returns the window there.
  r.rect = r.normalRect = rect;
  if (isChildKind(kind)) {
    r.parent = parentOrOwner;
    childOrder_[parentOrOwner].insert(childOrder_[parentOrOwner].begin(), h);
  } else {
    r.owner = parentOrOwner;
    ordinaryBand_.insert(ordinaryBand_.begin(), h);
  }
  records_[h] = std::move(r);
  return h;
}

void WindowManager::destroy(HWND handle) {
  auto it = records_.find(handle);
  if (it == records_.end()) return;
  // The loop walks a copy because each recursive destroy erases from childOrder_. Children are
  // destroyed, and notified, before their parent.
  for (HWND c : std::vector<HWND>(childOrder_[handle])) destroy(c);
  childOrder_.erase(handle);
  if (it->second.parent) std::erase(childOrder_[it->second.parent], handle);
  std::erase(topMostBand_, handle);
  std::erase(ordinaryBand_, handle);
  // Owned windows outlive their owner as unowned windows, and they lose any pending return with
  // it.
  for (auto& [h, rec] : records_)
    if (rec.owner == handle) {
      rec.owner = 0;
      hiddenWithOwner_.erase(h);
      minimisedWithOwner_.erase(h);
    }
  records_.erase(handle);
  hiddenWithOwner_.erase(handle);
  minimisedWithOwner_.erase(handle);
  // Focus and activation are cleared so that neither names a handle that is gone.
  if (focus_ == handle) focus_ = 0;
  if (active_ == handle) active_ = 0;
  WindowChange c{handle};
  c.destroyed = true;
  // Observers hear this after the record is erased, so find(handle) already answers nullptr.
  notify(c);
}

bool WindowManager::exists(HWND handle) const {
  return records_.contains(handle);
}

const WindowRecord* WindowManager::find(HWND handle) const {
  auto it = records_.find(handle);
  return it == records_.end() ? nullptr : &it->second;
}

WindowRecord* WindowManager::findMutable(HWND handle) {
  auto it = records_.find(handle);
  return it == records_.end() ? nullptr : &it->second;
}

std::vector<HWND> WindowManager::ownedBy(HWND owner) const {
  std::vector<HWND> out;
  for (const auto& [h, rec] : records_)
    if (rec.owner == owner) out.push_back(h);
  return out;
}

HWND WindowManager::topLevelOf(HWND handle) const {
  const WindowRecord* r = find(handle);
  while (r && r->parent) r = find(r->parent);
  return r ? r->handle : 0;
}

void WindowManager::setRect(HWND handle, Rect rect) {
  WindowRecord* r = findMutable(handle);
  // An unchanged rectangle notifies nobody. Moved and resized are set separately: {0,0,100,50} to
  // {10,0,110,50} is moved only.
  if (!r || r->rect == rect) return;
  WindowChange c{handle};
  c.moved = rect.left != r->rect.left || rect.top != r->rect.top;
  c.resized = rect.width() != r->rect.width() || rect.height() != r->rect.height();
  r->rect = rect;
  // Only a Normal window updates its restore rectangle, so moving a maximised one leaves the
  // rectangle it will restore to.
  if (r->state == WindowState::Normal) r->normalRect = rect;
  notify(c);
}

void WindowManager::setVisible(HWND handle, bool visible) {
  // Shown or hidden on its own account: it no longer waits for its owner.
  hiddenWithOwner_.erase(handle);
  showOrHide(handle, visible);
}

void WindowManager::showOrHide(HWND handle, bool visible) {
  WindowRecord* r = findMutable(handle);
  // This early return stops the recursion from notifying twice. An owned window that was already
  // hidden on its own is not marked, so showing its owner does not show it.
  if (!r || r->visible == visible) return;
  r->visible = visible;
  WindowChange c{handle};
  (visible ? c.shown : c.hidden) = true;
  notify(c);
  for (HWND o : ownedBy(handle)) {
    const WindowRecord* owned = find(o);
    if (!owned) continue;
    if (!visible && owned->visible) {
      hiddenWithOwner_.insert(o);
      showOrHide(o, false);
    } else if (visible && hiddenWithOwner_.erase(o)) {
      showOrHide(o, true);
    }
  }
}

void WindowManager::setEnabled(HWND handle, bool enabled) {
  if (WindowRecord* r = findMutable(handle)) r->enabled = enabled;
}

void WindowManager::setOwner(HWND handle, HWND owner) {
  WindowRecord* r = findMutable(handle);
  if (!r) return;
  // The order is compared before and after, so observers hear of a z-order change only when
  // reordering the owned windows moved something.
  const std::vector<HWND> before = zSnapshot(handle);
  r->owner = owner;
  keepOwnedAbove();
  if (zSnapshot(handle) != before) {
    WindowChange c{handle};
    c.zorder = true;
    notify(c);
  }
}

void WindowManager::setParent(HWND handle, HWND parent) {
  WindowRecord* r = findMutable(handle);
  if (!r) return;
  if (r->parent) std::erase(childOrder_[r->parent], handle);
  r->parent = parent;
  if (parent) childOrder_[parent].insert(childOrder_[parent].begin(), handle);
}

Rect WindowManager::maximisedRect(const WindowRecord& r) const {
  // A maximised child fills its parent's client area from the origin. A top-level window fills the
  // screen.
  if (const WindowRecord* parent = r.parent ? find(r.parent) : nullptr)
    return {0, 0, parent->rect.width(), parent->rect.height()};
  return {0, 0, screenWidth_, screenHeight_};
}

void WindowManager::setState(HWND handle, WindowState state) {
  // An explicit state change drops the memory of the owner's minimise, so the owner's later
  // restore leaves this window alone.
  minimisedWithOwner_.erase(handle);
  changeState(handle, state);
}

void WindowManager::changeState(HWND handle, WindowState state) {
  WindowRecord* r = findMutable(handle);
  if (!r || r->state == state) return;
  const WindowState old = r->state;
  Rect rect = r->rect;
  // Minimising keeps the current rectangle. Only maximise and restore change it.
  if (state == WindowState::Maximised) rect = maximisedRect(*r);
  if (state == WindowState::Normal) rect = r->normalRect;
  WindowChange c{handle};
  c.stateChanged = true;
  c.moved = rect.left != r->rect.left || rect.top != r->rect.top;
  c.resized = rect.width() != r->rect.width() || rect.height() != r->rect.height();
  r->state = state;
  r->rect = rect;
  notify(c);
  for (HWND o : ownedBy(handle)) {
    const WindowRecord* owned = find(o);
    if (!owned) continue;
    // Example: the owner goes Normal to Minimised while an owned window is Maximised. Maximised is
    // recorded and the owned window is minimised. When the owner later leaves Minimised, the owned
    // window goes back to Maximised.
    if (state == WindowState::Minimised && owned->state != WindowState::Minimised) {
      minimisedWithOwner_[o] = owned->state;
      changeState(o, WindowState::Minimised);
    } else if (old == WindowState::Minimised) {
      auto it = minimisedWithOwner_.find(o);
      if (it == minimisedWithOwner_.end()) continue;
      const WindowState back = it->second;
      minimisedWithOwner_.erase(it);
      changeState(o, back);
    }
  }
}

void WindowManager::setStatusBar(HWND handle, bool shown) {
  if (WindowRecord* r = findMutable(handle)) r->statusBar = shown;
}

void WindowManager::forceShowCmd(HWND handle, int32_t showCmd) {
  if (WindowRecord* r = findMutable(handle)) r->forcedShowCmd = showCmd;
}

std::vector<HWND> WindowManager::zOrder() const {
  std::vector<HWND> out(topMostBand_);
  out.insert(out.end(), ordinaryBand_.begin(), ordinaryBand_.end());
  return out;
}

std::vector<HWND> WindowManager::children(HWND parent) const {
  auto it = childOrder_.find(parent);
  return it == childOrder_.end() ? std::vector<HWND>{} : it->second;
}

std::vector<HWND>* WindowManager::siblingsOf(HWND handle) {
  const WindowRecord* r = find(handle);
  if (!r) return nullptr;
  // This points into the manager's own lists, so place and activate edit the real order. The
  // answer is nullptr for an unknown handle.
  if (r->parent) return &childOrder_[r->parent];
  return r->topMost ? &topMostBand_ : &ordinaryBand_;
}

// The order a change of this window can affect, with the size of the top-most band so that a
// window crossing between the bands counts as a change.
std::vector<HWND> WindowManager::zSnapshot(HWND handle) const {
  const WindowRecord* r = find(handle);
  if (r && r->parent) return children(r->parent);
  std::vector<HWND> out = zOrder();
  // Example: top-most [A], ordinary [B], then A is made not top-most. The order becomes [A], [B]
  // on one side and [], [A, B] on the other, so the handles read A, B either way, but the appended
  // size goes from 1 to 0.
  out.push_back(static_cast<HWND>(topMostBand_.size()));
  return out;
}

// Places a window by an insert-after value (a window handle has been checked to be a sibling).
void WindowManager::place(HWND handle, int64_t insertAfter) {
  // The handle is known to exist, since SetWindowPos checked it first.
  WindowRecord* r = findMutable(handle);
  std::vector<HWND>& list = *siblingsOf(handle);
  if (r->parent) {
    // Child windows have no top-most band.
    if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST) {
      moveToFront(list, handle);
    } else if (insertAfter == HWND_BOTTOM) {
      std::erase(list, handle);
      list.push_back(handle);
    } else if (insertAfter != HWND_NOTOPMOST) {
      const HWND ref = static_cast<HWND>(insertAfter);
      if (ref == handle) return;
      std::erase(list, handle);
      // The handle is erased before the reference is found, so inserting one past the reference
      // lands just behind it.
      list.insert(std::find(list.begin(), list.end(), ref) + 1, handle);
    }
    return;
  }
  switch (insertAfter) {
    case HWND_TOP:
      moveToFront(list, handle);
      return;
    case HWND_BOTTOM:
      std::erase(list, handle);
      // Going to the bottom also drops top-most status, to the end of the ordinary band.
      r->topMost = false;
      ordinaryBand_.push_back(handle);
      return;
    case HWND_TOPMOST:
      std::erase(list, handle);
      r->topMost = true;
      topMostBand_.insert(topMostBand_.begin(), handle);
      return;
    case HWND_NOTOPMOST:
      // A window that is not top-most keeps its place.
      if (r->topMost) {
        std::erase(topMostBand_, handle);
        r->topMost = false;
        ordinaryBand_.insert(ordinaryBand_.begin(), handle);
      }
      return;
    default:
      break;
  }
  const HWND ref = static_cast<HWND>(insertAfter);
  if (ref == handle) return;
  const WindowRecord* other = find(ref);
  std::erase(list, handle);
  // The window joins the reference's band just behind it, so placing it after a top-most window
  // makes it top-most.
  r->topMost = other->topMost;
  std::vector<HWND>& band = other->topMost ? topMostBand_ : ordinaryBand_;
  band.insert(std::find(band.begin(), band.end(), ref) + 1, handle);
}

// Activation brings a top-level window to the top of its band and makes it the active
// window; SetForegroundWindow on a child window acts on the child's top-level window.
void WindowManager::activate(HWND handle) {
  const HWND top = topLevelOf(handle);
  if (!top) return;
  moveToFront(*siblingsOf(top), top);
  active_ = top;
}

// An owned window stays in front of its owner when both are in the same band. Owned windows
// that fell behind move to just in front of the owner, keeping their order among themselves.
void WindowManager::keepOwnedAbove() {
  for (std::vector<HWND>* band : {&topMostBand_, &ordinaryBand_}) {
    // The scan restarts after each move, because erase and insert shift the indices.
    for (bool moved = true; moved;) {
      moved = false;
      for (size_t i = 0; i < band->size() && !moved; ++i) {
        const WindowRecord* r = find((*band)[i]);
        if (!r || !r->owner) continue;
        // Only windows ahead of i are searched. Finding the owner there means this window is
        // behind it.
        auto owner = std::find(band->begin(), band->begin() + i, r->owner);
        if (owner == band->begin() + i) continue;  // in front of it, or in another band
        const HWND h = (*band)[i];
        band->erase(band->begin() + i);
        // Inserting at the owner's position puts the window just in front of it. Example: [O, W1,
        // W2] becomes [W1, O, W2], then [W1, W2, O], so the owned windows keep their order.
        band->insert(std::find(band->begin(), band->end(), r->owner), h);
        moved = true;
      }
    }
  }
}

int32_t WindowManager::SetWindowPos(HWND handle, int64_t insertAfter, int32_t x, int32_t y,
                                    int32_t cx, int32_t cy, uint32_t flags) {
  WindowRecord* r = findMutable(handle);
  // An unknown handle, or an insert-after handle that is not a sibling, answers 0 before anything
  // changes.
  if (!r) return 0;
  const bool zorder = !(flags & SWP_NOZORDER);
  if (zorder && insertAfter != HWND_TOP && insertAfter != HWND_BOTTOM &&
      insertAfter != HWND_TOPMOST && insertAfter != HWND_NOTOPMOST) {
    const WindowRecord* ref = find(static_cast<HWND>(insertAfter));
    // Top-level windows all have parent 0, so any top-level handle counts as a sibling of another.
    if (!ref || ref->parent != r->parent) return 0;
  }

  Rect rect = r->rect;
  // A move keeps the size. A resize keeps the left and top edges.
  if (!(flags & SWP_NOMOVE)) rect = {x, y, x + rect.width(), y + rect.height()};
  if (!(flags & SWP_NOSIZE)) {
    if (r->sizable && !r->parent) {
      // Only for sizable top-level windows: a requested 0 x 0 becomes 136 x 39. Children take any
      // size.
      cx = std::max(cx, kMinTrackWidth);
      cy = std::max(cy, kMinTrackHeight);
    }
    rect.right = rect.left + cx;
    rect.bottom = rect.top + cy;
  }
  // Taken before setRect, whose observers may change the records.
  const bool child = r->parent != 0;
  setRect(handle, rect);
  // An observer of the resize (a form's Resize handler) may have unloaded the window.
  if (!exists(handle)) return 1;

  if (zorder) {
    const std::vector<HWND> before = zSnapshot(handle);
    place(handle, insertAfter);
    // Children are never activated. A top-level window is activated unless SWP_NOACTIVATE is set.
    if (!(flags & SWP_NOACTIVATE) && !child) activate(handle);
    keepOwnedAbove();
    // One notification covers placement, activation and the reordering of owned windows together.
    if (zSnapshot(handle) != before) {
      WindowChange c{handle};
      c.zorder = true;
      notify(c);
    }
  }

  // When both flags are set, showing wins.
  if (flags & SWP_SHOWWINDOW)
    setVisible(handle, true);
  else if (flags & SWP_HIDEWINDOW)
    setVisible(handle, false);
  return 1;
}

int32_t WindowManager::GetWindowPlacement(HWND handle, WindowPlacement& wp) const {
  const WindowRecord* r = find(handle);
  // The caller must set length to 44. Otherwise the answer is 0 and wp is left untouched.
  if (!r || wp.length != static_cast<int32_t>(sizeof(WindowPlacement))) return 0;
  int32_t showCmd = SW_SHOWNORMAL;
  if (r->state == WindowState::Minimised) showCmd = SW_SHOWMINIMIZED;
  if (r->state == WindowState::Maximised) showCmd = SW_SHOWMAXIMIZED;
  wp.flags = 0;
  // A forced value overrides the state-derived one. Flags and the minimised and maximised
  // positions are always reported as zero.
  wp.showCmd = r->forcedShowCmd ? r->forcedShowCmd : showCmd;
  wp.ptMinPositionX = wp.ptMinPositionY = wp.ptMaxPositionX = wp.ptMaxPositionY = 0;
  wp.rcNormalLeft = r->normalRect.left, wp.rcNormalTop = r->normalRect.top;
  wp.rcNormalRight = r->normalRect.right, wp.rcNormalBottom = r->normalRect.bottom;
  return 1;
}

HWND WindowManager::GetWindow(HWND handle, uint32_t relation) const {
  // Only GW_CHILD is answered, with the frontmost child. Any other relation gives 0.
  if (relation != GW_CHILD) return 0;
  auto kids = children(handle);
  return kids.empty() ? 0 : kids.front();
}

HWND WindowManager::SetFocus(HWND handle) {
  const HWND previous = focus_;
  // SetFocus(0) clears the focus and returns the previous one. An unknown non-zero handle returns
  // 0 and leaves the focus as it was.
  if (handle && !exists(handle)) return 0;
  focus_ = handle;
  return previous;
}

int32_t WindowManager::SetForegroundWindow(HWND handle) {
  if (!exists(handle)) return 0;
  const HWND top = topLevelOf(handle);
  // The snapshot is of the top-level window's lists, since activation moves the top-level window
  // rather than the child.
  const std::vector<HWND> before = zSnapshot(top);
  activate(handle);
  keepOwnedAbove();
  if (zSnapshot(top) != before) {
    WindowChange c{top};
    c.zorder = true;
    notify(c);
  }
  return 1;
}

int32_t WindowManager::ShowCursor(bool show) {
  // The counter starts at 0, and the cursor shows while it is at least 0. Two hides make it -2, so
  // two shows are needed.
  return cursorCounter_ += show ? 1 : -1;
}

int32_t WindowManager::addObserver(Observer observer) {
  observers_[nextObserver_] = std::make_shared<const Observer>(std::move(observer));
  // Ids start at 1 and are never reused, so removing a stale id cannot remove a newer observer.
  return nextObserver_++;
}

void WindowManager::removeObserver(int32_t id) {
  observers_.erase(id);
}

void WindowManager::userPress(HWND handle, std::function<void()> act) {
  if (!exists(handle)) {
    if (act) act();
    return;
  }
  WindowChange change{handle};
  change.pressed = true;
  // A press heard while another is told (an observer's own press) keeps its own act.
  std::function<void()> outer = std::exchange(pressAct_, std::move(act));
  try {
    notify(change);
  } catch (...) {
    pressAct_ = std::move(outer);
    throw;
  }
  // If no observer took the act, it runs after every observer has heard the press. The enclosing
  // act is restored first, so a press made by the act starts clean.
  std::function<void()> left = std::exchange(pressAct_, std::move(outer));
  if (left) left();
}

std::function<void()> WindowManager::takePressAct() {
  return std::exchange(pressAct_, nullptr);
}

void WindowManager::notify(const WindowChange& change) {
  // The observers as they are now: they may remove themselves, or others, while they run.
  std::vector<std::shared_ptr<const Observer>> held;
  held.reserve(observers_.size());
  // A removed observer still hears the change in progress. Observers added during notification do
  // not hear it.
  for (const auto& [id, o] : observers_) held.push_back(o);
  for (const auto& o : held) (*o)(change);
}

void WindowManager::reset() {
  // Handles stay unique across resets: a test may still hold one from before.
  const HWND next = nextHandle_;
  *this = WindowManager();
  // Everything else goes back to its default, including the screen size, the bands, the observers
  // and the cursor counter.
  nextHandle_ = next;
}

}  // namespace platform::os
