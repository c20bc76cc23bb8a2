// The simulated MapInfo's document windows: maps with their layers and view, browsers, and
// layouts with their tables of frames; their ids, positions, titles, z-order and geometry (a
// record each in the window manager); and the registration of the window, map and layout
// statements and functions.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/os/window_manager.h"
#include "standins/mapinfo/ast.h"
#include "standins/mapinfo/layouts.h"
#include "standins/mapinfo/session.h"
#include "standins/mapinfo/value.h"

class QPainter;
class QRectF;

namespace standins::mapinfo {

class BaseTable;
class Table;
class Tables;

// WindowInfo(w, 3) of document windows.
inline constexpr int32_t kMapWindow = 1;
inline constexpr int32_t kBrowserWindow = 2;
inline constexpr int32_t kLayoutWindow = 3;

// Menu commands of the map tools.
inline constexpr int32_t kSelectTool = 1701;
inline constexpr int32_t kPanTool = 1702;
inline constexpr int32_t kZoomInTool = 1705;
inline constexpr int32_t kZoomOutTool = 1706;

// Zoom ranges and zoom widths are kept in metres; 10 000 km is the open end of a range.
inline constexpr double kMaxZoomMetres = 1e7;

// Display modes (LayerInfo 9).
inline constexpr int32_t kDisplayOff = 0;
inline constexpr int32_t kDisplayGraphic = 1;
inline constexpr int32_t kDisplayGlobal = 2;
inline constexpr int32_t kDisplayValue = 3;

// A layer's label settings (the Label clauses of Set Map, LayerInfo 15-33).
struct LabelSettings {
  std::optional<std::string> expression;  // With <e> as written, trimmed; none: the first column
  int32_t line = 0;                       // 0 none, 1 simple, 2 arrow
  Font font;
  Pen pen;  // the label line's pen
  bool currentFont = false;
  bool parallel = false;
  int32_t position = 0;    // 0 centre, 1 above left ... 8 below right
  int32_t visibility = 3;  // 1 off, 2 zoom range, 3 on
  double zoomMin = 0, zoomMax = kMaxZoomMetres;
  bool autoLabel = false;
  bool overlap = false;
  bool duplicates = true;
  int32_t offset = 2;  // points
  int32_t max = 2147483647;
  bool partialSegments = false;
};

// The ranges or values of a thematic layer made by Shade, kept as given.
struct Thematic {
  enum class Kind : uint8_t { Ranges, Values };
  struct Bin {
    Value low, high;  // Values: low only
    std::optional<Pen> pen;
    std::optional<Brush> brush;
    std::optional<Symbol> symbol;
  };
  Kind kind = Kind::Ranges;
  std::string expression;            // as written, trimmed
  std::shared_ptr<const Expr> expr;  // evaluated over the base table's rows
  std::vector<Bin> bins;
};

struct Layer {
  // LayerInfo 24.
  enum class Type : int32_t { Normal = 0, Cosmetic = 1, Image = 2, Thematic = 3, Grid = 4 };
  Type type = Type::Normal;
  Table* table = nullptr;  // the table shown (thematic: the base layer's table)
  int32_t display = kDisplayGraphic;
  bool selectable = true;
  bool editable = false;
  bool nodes = false;
  bool arrows = false;
  bool centroids = false;
  bool zoomLayering = false;
  double zoomMin = 0, zoomMax = kMaxZoomMetres;
  // The global styles of Display Global.
  Pen linePen;
  Pen regionPen;
  Brush brush;
  Symbol symbol;
  Font font;
  LabelSettings label;
  std::shared_ptr<const Thematic> thematic;
};

// What a map window looks at.
struct MapView {
  std::string coordSys;                      // the map's coordsys clause without "CoordSys"
  std::array<double, 4> bounds{0, 0, 0, 0};  // its coordinate range
  double centerX = 0, centerY = 0;           // in the map's coordsys
  double zoom = 1000;                        // metres across the window
  std::string distanceUnits = "mi";
  std::string areaUnits = "sq mi";
  std::string xyUnits;  // "" the coordsys's own
  bool redraw = true;
  int32_t preserve = 0;       // 0 zoom, 1 scale
  int32_t statusDisplay = 1;  // MapperInfo 15: 0 scale, 1 zoom, 2 position
  int32_t tool = kSelectTool;
};

class DocumentWindow {
 public:
  virtual ~DocumentWindow() = default;
  int32_t id = 0;
  int32_t type = kMapWindow;
  platform::os::HWND handle = 0;
  // Made inside a window outside MapInfo (Set Next Document Parent).
  bool insideOuterParent = false;
  bool sysMenuClose = true;
  bool autoscroll = true;
  bool scrollBars = false;
  // Shared with the layout frames that show this window.
  std::shared_ptr<FramedWindow> framed = std::make_shared<FramedWindow>();

  const std::string& title() const noexcept { return framed->title; }

  // The tables the window shows, each with the place of its first showing, as
  // Windows::noteEditedTables looks them up; dropped whenever the window is noted as changed.
  std::optional<std::unordered_map<const Table*, uint32_t>> shownTables;
};

class MapWindow final : public DocumentWindow {
 public:
  // [0] the cosmetic layer, then layers 1..n top to bottom.
  std::vector<Layer> layers;
  MapView view;
  BaseTable* cosmetic = nullptr;

  int32_t layerCount() const noexcept { return static_cast<int32_t>(layers.size()) - 1; }
};

class BrowserWindow final : public DocumentWindow {
 public:
  Table* table = nullptr;
  std::vector<std::string> columns;  // empty: every column
};

class LayoutWindow final : public DocumentWindow {
 public:
  BaseTable* table = nullptr;  // "LayoutN": one row per frame or drawn object
};

// Where and how a new document window opens; what is not given takes the defaults.
struct Placement {
  std::optional<int32_t> x, y, width, height;  // pixels in the parent's client area
  platform::os::WindowState state = platform::os::WindowState::Normal;
};

class Windows final : public DocumentWindows {
 public:
  Windows(Session& session, Tables& tables);
  ~Windows() override;
  Windows(const Windows&) = delete;
  Windows& operator=(const Windows&) = delete;

  // ---- DocumentWindows.
  int32_t count() const override { return static_cast<int32_t>(windows_.size()); }
  int32_t idAt(int32_t position) const override;
  int32_t frontId() const override { return zOrder_.empty() ? 0 : zOrder_.front(); }
  bool isOpen(int32_t id) const override { return find(id) != nullptr; }
  // Close Window: drops its cosmetic or layout table, tells the companion, fronts the next.
  void close(int32_t id) override;

  Session& session() noexcept { return session_; }
  Tables& tables() noexcept { return tables_; }

  // ---- Finding windows.
  DocumentWindow* find(int32_t id) const noexcept;
  MapWindow* findMap(int32_t id) const noexcept;
  // In creation order.
  std::vector<DocumentWindow*> all() const;
  // Front first.
  const std::vector<int32_t>& zOrder() const noexcept { return zOrder_; }
  // A window reference <w>: an open document window by id or position; "Window <w> does not
  // exist." otherwise, and "Window <w> is not a Map window." for resolveMap.
  DocumentWindow& resolve(int64_t reference) const;
  MapWindow& resolveMap(int64_t reference) const;
  // The front window as Set Map without Window takes it: it must be a map.
  MapWindow& frontMap() const;
  // The topmost map window in z-order, nullptr when none.
  MapWindow* topmostMap() const;

  // ---- Opening windows. Each takes the pending Set Next Document, gets the next id, becomes
  // the front window and notes its contents as changed.
  // Map From: layers top to bottom in list order; the tables must be mappable.
  MapWindow& openMap(const std::vector<Table*>& tables, const Placement& placement);
  BrowserWindow& openBrowser(Table& table, std::vector<std::string> columns,
                             const Placement& placement);
  LayoutWindow& openLayout(const Placement& placement);
  // Menu command 811: a copy of the front map window.
  MapWindow& cloneFrontMap();

  // ---- Front window and geometry.
  // Makes a window the front one; the companion hears "focus" when the front window changed.
  void bringToFront(int32_t id);
  // The window's rectangle in pixels of its parent's client area, and its state.
  platform::os::Rect rect(const DocumentWindow& w) const;
  platform::os::WindowState state(const DocumentWindow& w) const;
  // The restored rectangle and the state; a change of size counts as a change of contents.
  void setGeometry(DocumentWindow& w, const platform::os::Rect& normal,
                   platform::os::WindowState state);
  platform::os::Rect normalRect(const DocumentWindow& w) const;
  void setTitle(DocumentWindow& w, std::string title);
  // The title a new window takes: base, or base with ":2", ":3" ... when an open window has it.
  std::string freeTitle(const std::string& base) const;

  // ---- Tables and windows.
  // A layer or browser shows the table (Pack reopens such a table at the end of the list).
  bool shows(const Table& table) const;
  // The table objects go to with Into Window <w> (0: the front window): a map's cosmetic
  // table or a layout's table; "Window <w> does not exist." otherwise.
  BaseTable& objectTarget(int32_t windowId);
  // Notes the windows showing the table as changed.
  void tableChanged(const Table& table);
  // At the end of a call: the windows showing a table edited since the last call are noted;
  // nothing to do when no table was edited.
  void noteEditedTables();
  // The window's contents changed: what it shows is looked at again when next needed.
  void forgetShownTables(int32_t id) noexcept;

  // ---- Layers (the map's coordsys and view are set from its first layer at creation).
  // A new layer showing table at position (1 the top). The table must be mappable.
  void insertLayer(MapWindow& map, Table& table, int32_t position);
  // Removes layers by their numbers (1..n); the cosmetic layer stays.
  void removeLayers(MapWindow& map, std::vector<int32_t> numbers);
  // Zoom Entire: fits all layers (or one) with a 5 % margin.
  void zoomEntire(MapWindow& map, std::optional<int32_t> layer = std::nullopt);

  // ---- User actions inside MapInfo (tests and the interactive view), recorded.
  void userActivate(int32_t id);
  void userClose(int32_t id);
  // Deletes a layout's object: its row becomes a deleted row.
  void userDeleteLayoutObject(int32_t layoutId, int32_t row);

 private:
  // Where a new window goes: MapInfo's document area, or the parent Set Next Document gave
  // (taken, and refused when the window manager does not know it).
  struct Parent {
    platform::os::HWND handle;
    bool inside;  // an outside parent
  };
  Parent takeParent();
  // Records a new window (its id, title, geometry, z-order) and fronts it.
  template <class W>
  W& add(std::unique_ptr<W> window, const std::string& title, const Placement& placement,
         const Parent& parent);
  void closeWindow(int32_t id, bool report);
  void tableClosing(Table& table);
  void tablePacked(Table& table);
  platform::os::HWND documentArea() const;

  Session& session_;
  Tables& tables_;
  std::vector<std::unique_ptr<DocumentWindow>> windows_;  // creation order
  std::vector<int32_t> zOrder_;                           // front first
  int32_t mapsOpened_ = 0;                                // numbers the cosmetic tables
  int32_t layoutsOpened_ = 0;                             // numbers the layout tables
  bool closingWindow_ = false;                            // its own tables are being closed
};

// Paper units: pixels at the session's dpi.
int32_t paperToPixels(double value, double inchesPerUnit, int32_t dpi);
double pixelsToPaper(int32_t pixels, double inchesPerUnit, int32_t dpi);

// Registers Map From, Browse, Layout, Set Window <w>, Create Frame, Set Map, Add Map, Remove
// Map, Create Map For, Shade, Save Window, WindowInfo, MapperInfo, LayerInfo and the window
// menu commands (207, 306, 811, 1701, 1702, 1705, 1706) into the session.
void registerWindowStatements(Session& session);

// Parts of registerWindowStatements.
void registerDocumentStatements(Session& session);  // windows, layouts, WindowInfo, menus
void registerMapStatements(Session& session);       // Set Map ..., MapperInfo, LayerInfo
void registerSaveWindow(Session& session);          // Save Window

// Draws a document window's contents into the target rectangle as Save Window does, at the
// session's dpi.
void drawDocumentWindow(Session& session, const DocumentWindow& window, QPainter& painter,
                        const QRectF& target);

}  // namespace standins::mapinfo
