// Document windows: opening maps, browsers and layouts with their records in the window
// manager, ids and titles, the front window and z-order, geometry, closing (with the tables
// they own and the companion's advice), the tables they show, and user actions.
#include "standins/mapinfo/windows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/automation/error.h"
#include "platform/text.h"
#include "standins/mapinfo/errors.h"
#include "standins/mapinfo/maps.h"
#include "standins/mapinfo/tables.h"

namespace standins::mapinfo {

namespace os = platform::os;

namespace {

// New windows in MapInfo's document area cascade from its top-left corner at a size that
// leaves room around them.
constexpr int32_t kCascadeStep = 20;
// Each document-area window is offset 20 pixels further right and down than the last. The offset
// cycles back to 0 every 10 windows.
constexpr int32_t kCascadeSteps = 10;
// Default size is 60% of the parent's width and height, but never below 200 by 150.
constexpr double kDefaultShare = 0.6;
constexpr int32_t kMinDefaultWidth = 200;
constexpr int32_t kMinDefaultHeight = 150;

std::string referenceText(int64_t n) {
  return std::to_string(n);
}

// Records a simulated user action in the session transcript before it is carried out.
void noteUserAction(Session& s, std::string text) {
  s.transcript().add(Origin::test(), Channel::UserAction, text, Outcome::Done);
}

}  // namespace

// Rounds half away from zero. Worked example: 5 cm at 96 dpi with inchesPerUnit 1/2.54 gives
// 188.98, which rounds to 189 pixels.
int32_t paperToPixels(double value, double inchesPerUnit, int32_t dpi) {
  return static_cast<int32_t>(roundToWhole(value * inchesPerUnit * dpi));
}

double pixelsToPaper(int32_t pixels, double inchesPerUnit, int32_t dpi) {
  // Units per inch first: 480 pixels answer 12.7 cm, not 12.700000000000001.
  return static_cast<double>(pixels) / dpi * (1 / inchesPerUnit);
}

// ---------------------------------------------------------------------------------------------
// Set-up.

Windows::Windows(Session& session, Tables& tables) : session_(session), tables_(tables) {
  // The callbacks capture this. tables_ calls them when a table closes, when it asks whether a
  // table is shown in a window, and after a table is packed.
  tables_.onClosing([this](Table& t) { tableClosing(t); });
  tables_.setShownInWindow([this](const Table& t) { return shows(t); });
  tables_.onPacked([this](Table& t) { tablePacked(t); });
}

Windows::~Windows() {
  // Windows inside outside parents are not destroyed with MapInfo's frame.
  os::WindowManager& wm = os::windowManager();
  for (const auto& w : windows_)
    if (w->insideOuterParent) wm.destroy(w->handle);
}

os::HWND Windows::documentArea() const {
  return session_.documentAreaHandle();
}

// ---------------------------------------------------------------------------------------------
// Finding windows.

int32_t Windows::idAt(int32_t position) const {
  // Positions are 1-based over windows_, which is in creation order, not z-order. Any position out
  // of range gives 0.
  if (position < 1 || position > count()) return 0;
  return windows_[static_cast<size_t>(position - 1)]->id;
}

DocumentWindow* Windows::find(int32_t id) const noexcept {
  for (const auto& w : windows_)
    if (w->id == id) return w.get();
  return nullptr;
}

MapWindow* Windows::findMap(int32_t id) const noexcept {
  DocumentWindow* w = find(id);
  return w && w->type == kMapWindow ? static_cast<MapWindow*>(w) : nullptr;
}

std::vector<DocumentWindow*> Windows::all() const {
  std::vector<DocumentWindow*> out;
  out.reserve(windows_.size());
  for (const auto& w : windows_) out.push_back(w.get());
  return out;
}

// The reference is tried as a window id first, then as a 1-based position, so an existing id wins.
// With ids 5 and 7 open, 2 names window 7 by position and 5 names window 5.
DocumentWindow& Windows::resolve(int64_t reference) const {
  if (reference >= 1 && reference <= INT32_MAX) {
    const auto n = static_cast<int32_t>(reference);
    if (DocumentWindow* w = find(n)) return *w;
    if (n <= count()) return *windows_[static_cast<size_t>(n - 1)];
  }
  errors::noWindow(referenceText(reference));
}

MapWindow& Windows::resolveMap(int64_t reference) const {
  DocumentWindow& w = resolve(reference);
  if (w.type != kMapWindow) errors::notMapWindow(referenceText(reference));
  return static_cast<MapWindow&>(w);
}

MapWindow& Windows::frontMap() const {
  const int32_t front = frontId();
  // No front window raises no window for "0". A front window that is not a map raises not a map
  // window.
  if (front == 0) errors::noWindow("0");
  MapWindow* map = findMap(front);
  if (!map) errors::notMapWindow(std::to_string(front));
  return *map;
}

MapWindow* Windows::topmostMap() const {
  // zOrder_ holds ids topmost first, so the first map found is the highest one.
  for (int32_t id : zOrder_)
    if (MapWindow* m = findMap(id)) return m;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Opening windows.

Windows::Parent Windows::takeParent() {
  Parent parent{documentArea(), false};
  if (const std::optional<NextDocument> next = session_.takeNextDocument(); next && next->parent) {
    if (!os::windowManager().exists(next->parent)) errors::noWindow(std::to_string(next->parent));
    parent = {next->parent, true};
  }
  return parent;
}

// Works out the rectangle, gives the window an id and an OS window, appends it to windows_, and
// puts it first in zOrder_. Each new window therefore becomes the front window and is reported as
// such.
template <class W>
W& Windows::add(std::unique_ptr<W> window, const std::string& title, const Placement& placement,
                const Parent& where) {
  os::WindowManager& wm = os::windowManager();
  const os::HWND parent = where.handle;
  const bool inside = where.inside;
  const os::WindowRecord* parentRecord = wm.find(parent);
  const int32_t parentWidth = parentRecord ? parentRecord->rect.width() : 0;
  const int32_t parentHeight = parentRecord ? parentRecord->rect.height() : 0;

  os::Rect rect;
  if (inside) {
    // Inside an outside parent (the program's picture box): its whole client area.
    rect = {0, 0, parentWidth, parentHeight};
  } else {
    // Only windows in the document area count toward the cascade. Worked example: three of them
    // give offset 60, and a parent 1000 by 700 gives 600 by 420. With no parent record, the size
    // falls back to 200 by 150.
    int32_t cascaded = 0;
    for (const auto& w : windows_) cascaded += w->insideOuterParent ? 0 : 1;
    const int32_t offset = kCascadeStep * (cascaded % kCascadeSteps);
    const int32_t width =
        std::max(kMinDefaultWidth, static_cast<int32_t>(std::lround(parentWidth * kDefaultShare)));
    const int32_t height = std::max(
        kMinDefaultHeight, static_cast<int32_t>(std::lround(parentHeight * kDefaultShare)));
    rect = {offset, offset, offset + width, offset + height};
  }
  // An explicit x or y moves the window while keeping its size, and a missing coordinate keeps its
  // computed value. A negative width or height is taken as 0.
  if (placement.x || placement.y) {
    const int32_t x = placement.x.value_or(rect.left), y = placement.y.value_or(rect.top);
    rect = {x, y, x + rect.width(), y + rect.height()};
  }
  if (placement.width) rect.right = rect.left + std::max(0, *placement.width);
  if (placement.height) rect.bottom = rect.top + std::max(0, *placement.height);

  W& w = *window;
  w.id = session_.allocateWindowId();
  w.insideOuterParent = inside;
  w.framed->id = w.id;
  w.framed->title = title;
  w.handle = wm.create(os::WindowKind::MapInfoDocument, title, rect, parent);
  wm.setVisible(w.handle, true);
  // A non-normal state is applied only after the window is created and shown.
  if (placement.state != os::WindowState::Normal) wm.setState(w.handle, placement.state);
  windows_.push_back(std::move(window));
  zOrder_.insert(zOrder_.begin(), w.id);
  session_.noteWindowChanged(w.id);
  session_.reportWindowFronted(w.id, inside);
  return w;
}

// Titles are compared exactly. If "A Map" is taken, the result is "A Map:2", then "A Map:3", and
// so on until one is free.
std::string Windows::freeTitle(const std::string& base) const {
  auto taken = [&](const std::string& t) {
    for (const auto& w : windows_)
      if (w->title() == t) return true;
    return false;
  };
  if (!taken(base)) return base;
  for (int k = 2;; ++k) {
    std::string candidate = base + ":" + std::to_string(k);
    if (!taken(candidate)) return candidate;
  }
}

// tables must not be empty, since the first supplies the coordinate system and bounds. Every table
// is checked as mappable before the parent is taken or a cosmetic table made, so a failure leaves
// nothing behind.
MapWindow& Windows::openMap(const std::vector<Table*>& tables, const Placement& placement) {
  std::string title;
  for (Table* t : tables) {
    if (!t->mappable()) errors::notMappable(t->name());
    if (!title.empty()) title += ",";
    title += t->name();
  }
  const Parent parent = takeParent();
  auto map = std::make_unique<MapWindow>();
  map->type = kMapWindow;
  const Table& first = *tables.front();
  map->view.coordSys = first.coordSys();
  map->view.bounds = first.coordBounds();
  map->view.distanceUnits = session_.distanceUnits();
  map->view.areaUnits = session_.areaUnits();

  // The cosmetic layer's table.
  const std::string cosmeticName = "Cosmetic" + std::to_string(mapsOpened_ + 1);
  auto cosmetic = std::make_unique<BaseTable>(cosmeticName, std::vector<Column>{});
  cosmetic->setFile("", map->view.coordSys, map->view.bounds, "WindowsLatin1");
  BaseTable& cosmeticTable = *cosmetic;
  tables_.add(std::move(cosmetic), false);
  ++mapsOpened_;
  map->cosmetic = &cosmeticTable;
  // Layer 0 is always the cosmetic layer, and table layers follow from 1. Each shown table gains a
  // reference, which removeLayers and closeWindow drop again.
  Layer layer0;
  layer0.type = Layer::Type::Cosmetic;
  layer0.table = &cosmeticTable;
  layer0.editable = true;
  map->layers.push_back(std::move(layer0));
  for (Table* t : tables) {
    Layer layer;
    layer.table = t;
    if (t->kind() == Table::Kind::Image) layer.type = Layer::Type::Image;
    map->layers.push_back(std::move(layer));
    t->addReference();
  }
  MapWindow& m = *map;

  add(std::move(map), freeTitle(title + " Map"), placement, parent);
  // Runs after add, because zoomEntire reads the window's rectangle for its aspect ratio.
  zoomEntire(m);
  return m;
}

BrowserWindow& Windows::openBrowser(Table& table, std::vector<std::string> columns,
                                    const Placement& placement) {
  const Parent parent = takeParent();
  auto browser = std::make_unique<BrowserWindow>();
  browser->type = kBrowserWindow;
  browser->table = &table;
  browser->columns = std::move(columns);
  BrowserWindow& b =
      add(std::move(browser), freeTitle(table.name() + " Browser"), placement, parent);
  table.addReference();
  return b;
}

// Each layout owns a table named LayoutN, measured in inches. N counts layouts opened in the
// session, and the title is "Layout:N".
LayoutWindow& Windows::openLayout(const Placement& placement) {
  const Parent parent = takeParent();
  const int32_t n = layoutsOpened_ + 1;
  auto table = std::make_unique<BaseTable>("Layout" + std::to_string(n), std::vector<Column>{});
  table->setFile("", "Layout Units \"in\"", {0, 0, 0, 0}, "WindowsLatin1");
  BaseTable& t = *table;
  tables_.add(std::move(table), false);
  ++layoutsOpened_;
  auto layout = std::make_unique<LayoutWindow>();
  layout->type = kLayoutWindow;
  layout->table = &t;
  return add(std::move(layout), "Layout:" + std::to_string(n), placement, parent);
}

MapWindow& Windows::cloneFrontMap() {
  const int32_t front = frontId();
  if (front == 0) errors::noWindow("0");
  const MapWindow* source = findMap(front);
  if (!source) errors::notMapWindow(std::to_string(front));

  Placement placement;
  // The next-document request is inspected before takeParent consumes it. With an outside parent,
  // the placement stays empty so the clone fills that parent. Otherwise the source's restore
  // rectangle is copied, so a maximized source clones at its normal size.
  if (!session_.nextDocument() || !session_.nextDocument()->parent) {
    // At the front window's place and size, in the document area.
    const os::Rect r = normalRect(*source);
    placement.x = r.left;
    placement.y = r.top;
    placement.width = r.width();
    placement.height = r.height();
  }
  const Parent parent = takeParent();
  auto map = std::make_unique<MapWindow>();
  map->type = kMapWindow;
  map->view = source->view;
  map->sysMenuClose = source->sysMenuClose;
  map->autoscroll = source->autoscroll;
  map->scrollBars = source->scrollBars;
  const std::string cosmeticName = "Cosmetic" + std::to_string(mapsOpened_ + 1);
  auto cosmetic = std::make_unique<BaseTable>(cosmeticName, std::vector<Column>{});
  cosmetic->setFile("", map->view.coordSys, map->view.bounds, "WindowsLatin1");
  BaseTable& cosmeticTable = *cosmetic;
  tables_.add(std::move(cosmetic), false);
  ++mapsOpened_;
  map->cosmetic = &cosmeticTable;
  std::string title;
  // Layer 0 keeps its settings but is pointed at the new cosmetic table. Thematic layers take no
  // table reference and add nothing to the title, matching what closeWindow drops.
  for (size_t k = 0; k < source->layers.size(); ++k) {
    Layer layer = source->layers[k];
    if (k == 0) {
      layer.table = &cosmeticTable;
    } else {
      if (layer.type != Layer::Type::Thematic) {
        layer.table->addReference();
        if (!title.empty()) title += ",";
        title += layer.table->name();
      }
    }
    map->layers.push_back(std::move(layer));
  }
  return add(std::move(map), freeTitle(title + " Map"), placement, parent);
}

// ---------------------------------------------------------------------------------------------
// Front window and geometry.

void Windows::bringToFront(int32_t id) {
  DocumentWindow* w = find(id);
  // Nothing happens for an unknown id or for the window already in front, so no fronting is
  // reported.
  if (!w || frontId() == id) return;
  std::erase(zOrder_, id);
  zOrder_.insert(zOrder_.begin(), id);
  os::windowManager().SetWindowPos(w->handle, os::HWND_TOP, 0, 0, 0, 0,
                                   os::SWP_NOMOVE | os::SWP_NOSIZE | os::SWP_NOACTIVATE);
  session_.reportWindowFronted(id, w->insideOuterParent);
}

os::Rect Windows::rect(const DocumentWindow& w) const {
  const os::WindowRecord* r = os::windowManager().find(w.handle);
  return r ? r->rect : os::Rect{};
}

os::Rect Windows::normalRect(const DocumentWindow& w) const {
  const os::WindowRecord* r = os::windowManager().find(w.handle);
  return r ? r->normalRect : os::Rect{};
}

os::WindowState Windows::state(const DocumentWindow& w) const {
  const os::WindowRecord* r = os::windowManager().find(w.handle);
  return r ? r->state : os::WindowState::Normal;
}

// The session hears of the change only when the window's actual size changes; a move alone is not
// noted.
void Windows::setGeometry(DocumentWindow& w, const os::Rect& normal, os::WindowState state) {
  os::WindowManager& wm = os::windowManager();
  os::WindowRecord* r = wm.findMutable(w.handle);
  if (!r) return;
  const os::Rect before = r->rect;
  // A window not in its normal state keeps the rectangle for its restore.
  if (r->state == os::WindowState::Normal)
    wm.setRect(w.handle, normal);
  else
    r->normalRect = normal;
  wm.setState(w.handle, state);
  if (const os::WindowRecord* after = wm.find(w.handle);
      after && (after->rect.width() != before.width() || after->rect.height() != before.height()))
    session_.noteWindowChanged(w.id);
}

void Windows::setTitle(DocumentWindow& w, std::string title) {
  // Keeps the OS record's title and the framed object's title the same.
  if (os::WindowRecord* r = os::windowManager().findMutable(w.handle)) r->title = title;
  w.framed->title = std::move(title);
}

// ---------------------------------------------------------------------------------------------
// Closing.

void Windows::close(int32_t id) {
  closeWindow(id, true);
}

// The window leaves windows_ and zOrder_ before its tables are touched. Whether it was in front is
// read before zOrder_ loses its id.
void Windows::closeWindow(int32_t id, bool report) {
  auto it =
      std::find_if(windows_.begin(), windows_.end(), [id](const auto& w) { return w->id == id; });
  if (it == windows_.end()) return;
  std::unique_ptr<DocumentWindow> w = std::move(*it);
  windows_.erase(it);
  const bool wasFront = frontId() == id;
  std::erase(zOrder_, id);
  w->framed->open = false;
  os::windowManager().destroy(w->handle);

  // The tables it owns go with it; the tables it shows lose a reference.
  closingWindow_ = true;
  try {
    if (w->type == kMapWindow) {
      auto& map = static_cast<MapWindow&>(*w);
      for (size_t k = 1; k < map.layers.size(); ++k)
        if (map.layers[k].type != Layer::Type::Thematic) map.layers[k].table->dropReference();
      // The owned table is closed only if tables_ still holds that exact object under its name. It
      // may already have been closed by a statement.
      if (map.cosmetic && tables_.find(map.cosmetic->name()) == map.cosmetic)
        tables_.close(*map.cosmetic);
    } else if (w->type == kBrowserWindow) {
      static_cast<BrowserWindow&>(*w).table->dropReference();
    } else if (w->type == kLayoutWindow) {
      auto& layout = static_cast<LayoutWindow&>(*w);
      if (layout.table && tables_.find(layout.table->name()) == layout.table)
        tables_.close(*layout.table);
    }
  } catch (...) {
    closingWindow_ = false;
    throw;
  }
  closingWindow_ = false;

  if (report) session_.reportWindowClosed(id, w->insideOuterParent);
  // The next window in zOrder_ is brought to the OS top and reported as fronted.
  if (wasFront && !zOrder_.empty()) {
    DocumentWindow* next = find(zOrder_.front());
    os::windowManager().SetWindowPos(next->handle, os::HWND_TOP, 0, 0, 0, 0,
                                     os::SWP_NOMOVE | os::SWP_NOSIZE | os::SWP_NOACTIVATE);
    session_.reportWindowFronted(next->id, next->insideOuterParent);
  }
}

// Ids are gathered first and closed after the loop, because closeWindow erases from windows_,
// which is being walked.
void Windows::tableClosing(Table& table) {
  if (closingWindow_) return;
  std::vector<int32_t> toClose;
  for (const auto& w : windows_) {
    if (w->type == kMapWindow) {
      auto& map = static_cast<MapWindow&>(*w);
      if (map.cosmetic == &table) {
        // Its cosmetic table closed by a statement: the map goes with it.
        map.cosmetic = nullptr;
        toClose.push_back(map.id);
        continue;
      }
      std::vector<int32_t> numbers;
      // Layer numbers start at 1; index 0 is the cosmetic layer and is handled above. A map left
      // with no table layers closes.
      for (int32_t k = 1; k <= map.layerCount(); ++k)
        if (map.layers[static_cast<size_t>(k)].table == &table) numbers.push_back(k);
      if (numbers.empty()) continue;
      removeLayers(map, numbers);
      if (map.layerCount() == 0) toClose.push_back(map.id);
    } else if (w->type == kBrowserWindow) {
      if (static_cast<BrowserWindow&>(*w).table == &table) toClose.push_back(w->id);
    } else if (w->type == kLayoutWindow) {
      auto& layout = static_cast<LayoutWindow&>(*w);
      if (layout.table == &table) {
        layout.table = nullptr;
        toClose.push_back(w->id);
      }
    }
  }
  for (int32_t id : toClose) closeWindow(id, true);
}

// A packed table shown in a window is reopened: its layers and browsers go as when it closes.
void Windows::tablePacked(Table& table) {
  tableClosing(table);
}

// ---------------------------------------------------------------------------------------------
// Tables and windows.

bool Windows::shows(const Table& table) const {
  for (const auto& w : windows_) {
    if (w->type == kMapWindow) {
      const auto& map = static_cast<const MapWindow&>(*w);
      for (size_t k = 1; k < map.layers.size(); ++k)
        if (map.layers[k].table == &table) return true;
    } else if (w->type == kBrowserWindow) {
      if (static_cast<const BrowserWindow&>(*w).table == &table) return true;
    }
  }
  return false;
}

BaseTable& Windows::objectTarget(int32_t windowId) {
  // 0 means the front window, though errors report the id as passed. A map answers its cosmetic
  // table and a layout its own table; a browser raises not a map window.
  const int32_t id = windowId == 0 ? frontId() : windowId;
  DocumentWindow* w = find(id);
  if (!w) errors::noWindow(std::to_string(windowId));
  if (w->type == kMapWindow) return *static_cast<MapWindow&>(*w).cosmetic;
  if (w->type == kLayoutWindow) return *static_cast<LayoutWindow&>(*w).table;
  errors::notMapWindow(std::to_string(windowId));
}

namespace {

// Calls fn with every table a window shows or owns.
template <class Fn>
void forEachShownTable(const DocumentWindow& w, Fn&& fn) {
  if (w.type == kMapWindow) {
    const auto& map = static_cast<const MapWindow&>(w);
    for (const Layer& l : map.layers) {
      if (!l.table) continue;
      fn(*l.table);
      if (&l.table->mapTable() != l.table) fn(l.table->mapTable());
    }
  } else if (w.type == kBrowserWindow) {
    const Table* t = static_cast<const BrowserWindow&>(w).table;
    fn(*t);
    if (&t->mapTable() != t) fn(t->mapTable());
  } else if (w.type == kLayoutWindow) {
    if (const Table* t = static_cast<const LayoutWindow&>(w).table) fn(*t);
  }
}

}  // namespace

// Every window that shows or owns the table is marked changed, in creation order.
void Windows::tableChanged(const Table& table) {
  for (const auto& w : windows_) {
    bool showsIt = false;
    forEachShownTable(*w, [&](const Table& t) { showsIt = showsIt || &t == &table; });
    if (showsIt) session_.noteWindowChanged(w->id);
  }
}

#ifndef NDEBUG
namespace {

// The edited tables a window shows, in the order of their first showing, walking its layers:
// what the look-up in the window's shown tables must answer.
std::vector<const Table*> editedShownIn(const DocumentWindow& w,
                                        const std::vector<Table*>& edited) {
  std::vector<const Table*> mine;
  forEachShownTable(w, [&](const Table& t) {
    if (std::find(edited.begin(), edited.end(), &t) != edited.end() &&
        std::find(mine.begin(), mine.end(), &t) == mine.end())
      mine.push_back(&t);
  });
  return mine;
}

}  // namespace
#endif

// Drops the window's cached look-up so noteEditedTables rebuilds it. Any change to what a window
// shows must be followed by this call; otherwise the debug check aborts.
void Windows::forgetShownTables(int32_t id) noexcept {
  if (DocumentWindow* w = find(id)) w->shownTables.reset();
}

void Windows::noteEditedTables() {
  if (!tables_.anyEdited()) return;
  const std::vector<Table*> edited = tables_.takeEdited();
  // The edited tables each window shows, in the order it shows them, looked up in what each
  // window shows (walked once after each change of the window: a map of many layers is not
  // walked again at every edit of another window's table).
  std::vector<std::vector<const Table*>> shown(windows_.size());
  for (size_t k = 0; k < windows_.size(); ++k) {
    DocumentWindow& w = *windows_[k];
    if (!w.shownTables) {
      // Places follow walk order. emplace keeps a table's first place when it appears again.
      auto& first = w.shownTables.emplace();
      uint32_t place = 0;
      forEachShownTable(w, [&](const Table& t) { first.emplace(&t, place++); });
    }
    std::vector<std::pair<uint32_t, const Table*>> found;
    for (const Table* t : edited)
      if (const auto it = w.shownTables->find(t); it != w.shownTables->end())
        found.emplace_back(it->second, t);
    // Sorting by place puts each window's edited tables in the order it first shows them, and the
    // find below skips repeats.
    std::sort(found.begin(), found.end());
    for (const auto& [place, t] : found)
      if (std::find(shown[k].begin(), shown[k].end(), t) == shown[k].end()) shown[k].push_back(t);
#ifndef NDEBUG
    // A change of a window's contents that was not noted would leave its look-up stale.
    if (shown[k] != editedShownIn(w, edited)) {
      std::fprintf(stderr, "window %d changed unnoted: its shown tables are stale\n", w.id);
      std::abort();
    }
#endif
  }
  // Windows in creation order: each edited table is noted at the first window that shows it,
  // and then every window that shows it hears, in creation order.
  std::vector<const Table*> noted;
  // Worked example: if window 1 shows B then A, and window 2 shows A, B is noted first (window 1),
  // then A (window 1, then window 2).
  for (const std::vector<const Table*>& tables : shown) {
    for (const Table* t : tables) {
      if (std::find(noted.begin(), noted.end(), t) != noted.end()) continue;
      noted.push_back(t);
      for (size_t k = 0; k < windows_.size(); ++k)
        if (std::find(shown[k].begin(), shown[k].end(), t) != shown[k].end())
          session_.noteWindowChanged(windows_[k]->id);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Layers.

void Windows::insertLayer(MapWindow& map, Table& table, int32_t position) {
  if (!table.mappable()) errors::notMappable(table.name());
  Layer layer;
  layer.table = &table;
  if (table.kind() == Table::Kind::Image) layer.type = Layer::Type::Image;
  // Out-of-range positions are clamped: 0 inserts at layer 1, and anything past the end appends.
  const auto at = static_cast<size_t>(std::clamp(position, 1, map.layerCount() + 1));
  map.layers.insert(map.layers.begin() + static_cast<std::ptrdiff_t>(at), std::move(layer));
  table.addReference();
  session_.noteWindowChanged(map.id);
}

// Every number is checked before any layer goes, so a bad number removes nothing. After sort and
// unique, layers are erased from the highest down so lower indices stay valid: {3,1,3} erases 3,
// then 1.
void Windows::removeLayers(MapWindow& map, std::vector<int32_t> numbers) {
  for (int32_t n : numbers)
    if (n < 1 || n > map.layerCount())
      errors::invalidLayer(std::to_string(n), std::to_string(map.id));
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  for (auto it = numbers.rbegin(); it != numbers.rend(); ++it) {
    Layer& layer = map.layers[static_cast<size_t>(*it)];
    if (layer.type != Layer::Type::Thematic) layer.table->dropReference();
    map.layers.erase(map.layers.begin() + *it);
  }
  session_.noteWindowChanged(map.id);
}

void Windows::zoomEntire(MapWindow& map, std::optional<int32_t> only) {
  const os::Rect r = rect(map);
  // The aspect is width over height, and 1.0 for a window with no size. The session is told only
  // when entireView reports that the view changed.
  const double aspect =
      r.height() > 0 && r.width() > 0 ? static_cast<double>(r.width()) / r.height() : 1.0;
  if (entireView(map.layers, only, aspect, map.view)) session_.noteWindowChanged(map.id);
}

// ---------------------------------------------------------------------------------------------
// User actions.

// Each is a press on the window: another program's window loses the keyboard first, and
// MapInfo acts once that program has done with the press (the window may be gone by then).

void Windows::userActivate(int32_t id) {
  noteUserAction(session_, "activate window " + std::to_string(id));
  const DocumentWindow* w = find(id);
  // A window already gone sends the press to handle 0. The callback checks the id again because
  // the window may vanish before MapInfo acts.
  session_.userPress(w ? w->handle : 0, [this, id] {
    if (find(id)) bringToFront(id);
  });
}

void Windows::userClose(int32_t id) {
  noteUserAction(session_, "close window " + std::to_string(id));
  const DocumentWindow* w = find(id);
  session_.userPress(w ? w->handle : 0, [this, id] {
    if (find(id)) close(id);
  });
}

void Windows::userDeleteLayoutObject(int32_t layoutId, int32_t row) {
  noteUserAction(session_,
                 "delete object " + std::to_string(row) + " of layout " + std::to_string(layoutId));
  const DocumentWindow* pressed = find(layoutId);
  // When the press lands, it does nothing unless the id is still a layout and the row is still
  // live.
  session_.userPress(pressed ? pressed->handle : 0, [this, layoutId, row] {
    DocumentWindow* w = find(layoutId);
    if (!w || w->type != kLayoutWindow) return;
    BaseTable& t = *static_cast<LayoutWindow&>(*w).table;
    if (!t.isLive(row)) return;
    t.deleteRow(row);
    session_.noteWindowChanged(layoutId);
  });
}

}  // namespace standins::mapinfo
