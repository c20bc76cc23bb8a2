// The window-manager stand-in (records only; the window functions are still to be built).
#include "platform/os/window_manager.h"

#include <algorithm>

namespace platform::os {

WindowManager& windowManager() {
  static WindowManager wm;
  return wm;
}

void WindowManager::setScreenSize(int32_t width, int32_t height) {
  screenWidth_ = width;
  screenHeight_ = height;
}

HWND WindowManager::create(WindowKind kind, std::string title, Rect rect, HWND parentOrOwner) {
  const HWND h = nextHandle_++;
  WindowRecord r;
  r.handle = h;
  r.kind = kind;
  r.title = std::move(title);
  r.rect = r.normalRect = rect;
  const bool child = kind == WindowKind::Child || kind == WindowKind::DocumentArea ||
                     kind == WindowKind::MapInfoDocument;
  if (child) {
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
  for (HWND c : std::vector<HWND>(childOrder_[handle])) destroy(c);
  childOrder_.erase(handle);
  if (it->second.parent) std::erase(childOrder_[it->second.parent], handle);
  std::erase(topMostBand_, handle);
  std::erase(ordinaryBand_, handle);
  for (auto& [h, rec] : records_)
    if (rec.owner == handle) rec.owner = 0;
  records_.erase(handle);
  if (focus_ == handle) focus_ = 0;
  if (active_ == handle) active_ = 0;
  WindowChange c{handle};
  c.destroyed = true;
  notify(c);
}

bool WindowManager::exists(HWND handle) const { return records_.contains(handle); }

const WindowRecord* WindowManager::find(HWND handle) const {
  auto it = records_.find(handle);
  return it == records_.end() ? nullptr : &it->second;
}

WindowRecord* WindowManager::findMutable(HWND handle) {
  auto it = records_.find(handle);
  return it == records_.end() ? nullptr : &it->second;
}

void WindowManager::setRect(HWND handle, Rect rect) {
  WindowRecord* r = findMutable(handle);
  if (!r || r->rect == rect) return;
  WindowChange c{handle};
  c.moved = rect.left != r->rect.left || rect.top != r->rect.top;
  c.resized = rect.width() != r->rect.width() || rect.height() != r->rect.height();
  r->rect = rect;
  if (r->state == WindowState::Normal) r->normalRect = rect;
  notify(c);
}

void WindowManager::setVisible(HWND handle, bool visible) {
  WindowRecord* r = findMutable(handle);
  if (!r || r->visible == visible) return;
  r->visible = visible;
  WindowChange c{handle};
  (visible ? c.shown : c.hidden) = true;
  notify(c);
}

void WindowManager::setEnabled(HWND handle, bool enabled) {
  if (WindowRecord* r = findMutable(handle)) r->enabled = enabled;
}

void WindowManager::setOwner(HWND handle, HWND owner) {
  if (WindowRecord* r = findMutable(handle)) r->owner = owner;
}

void WindowManager::setParent(HWND handle, HWND parent) {
  WindowRecord* r = findMutable(handle);
  if (!r) return;
  if (r->parent) std::erase(childOrder_[r->parent], handle);
  r->parent = parent;
  if (parent) childOrder_[parent].insert(childOrder_[parent].begin(), handle);
}

void WindowManager::setState(HWND handle, WindowState state) {
  WindowRecord* r = findMutable(handle);
  if (!r || r->state == state) return;
  r->state = state;
  WindowChange c{handle};
  c.stateChanged = true;
  notify(c);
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

int32_t WindowManager::SetWindowPos(HWND handle, int64_t, int32_t x, int32_t y, int32_t cx,
                                    int32_t cy, uint32_t flags) {
  WindowRecord* r = findMutable(handle);
  if (!r) return 0;
  Rect rect = r->rect;
  if (!(flags & SWP_NOMOVE)) rect = {x, y, x + rect.width(), y + rect.height()};
  if (!(flags & SWP_NOSIZE)) rect.right = rect.left + cx, rect.bottom = rect.top + cy;
  setRect(handle, rect);
  return 1;
}

int32_t WindowManager::GetWindowPlacement(HWND handle, WindowPlacement& wp) const {
  const WindowRecord* r = find(handle);
  if (!r || wp.length != 44) return 0;
  wp.showCmd = r->forcedShowCmd ? r->forcedShowCmd : SW_SHOWNORMAL;
  wp.rcNormalLeft = r->normalRect.left, wp.rcNormalTop = r->normalRect.top;
  wp.rcNormalRight = r->normalRect.right, wp.rcNormalBottom = r->normalRect.bottom;
  return 1;
}

HWND WindowManager::GetWindow(HWND handle, uint32_t relation) const {
  if (relation != GW_CHILD) return 0;
  auto kids = children(handle);
  return kids.empty() ? 0 : kids.front();
}

HWND WindowManager::SetFocus(HWND handle) {
  const HWND previous = focus_;
  if (exists(handle)) focus_ = handle;
  return previous;
}

int32_t WindowManager::SetForegroundWindow(HWND handle) {
  if (!exists(handle)) return 0;
  active_ = handle;
  return 1;
}

int32_t WindowManager::ShowCursor(bool show) { return cursorCounter_ += show ? 1 : -1; }

int32_t WindowManager::addObserver(Observer observer) {
  observers_[nextObserver_] = std::move(observer);
  return nextObserver_++;
}

void WindowManager::removeObserver(int32_t id) { observers_.erase(id); }

void WindowManager::notify(const WindowChange& change) {
  // Observers may remove themselves while they run.
  std::vector<Observer> copy;
  for (auto& [id, o] : observers_) copy.push_back(o);
  for (auto& o : copy) o(change);
}

void WindowManager::reset() { *this = WindowManager(); }

}  // namespace platform::os
