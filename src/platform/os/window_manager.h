// The window-manager stand-in: window records with handles, rectangles in pixels, states,
// z-order bands, owners and parents, focus and the cursor counter, and the window functions
// the program calls (SetWindowPos, GetWindowPlacement, GetWindow, SetFocus,
// SetForegroundWindow, ShowCursor). One pixel is 15 twips on both axes, whatever the screen.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace platform::os {

using HWND = uint32_t;  // non-zero, never reused in a session

inline constexpr int32_t kTwipsPerPixel = 15;

// The smallest size the window system lets a sizable top-level window take.
inline constexpr int32_t kMinTrackWidth = 136;
inline constexpr int32_t kMinTrackHeight = 39;

// Insert-after values of SetWindowPos.
inline constexpr int64_t HWND_TOP = 0;
inline constexpr int64_t HWND_BOTTOM = 1;
inline constexpr int64_t HWND_TOPMOST = -1;
inline constexpr int64_t HWND_NOTOPMOST = -2;

// SetWindowPos flags.
inline constexpr uint32_t SWP_NOSIZE = 1;
inline constexpr uint32_t SWP_NOMOVE = 2;
inline constexpr uint32_t SWP_NOZORDER = 4;
inline constexpr uint32_t SWP_NOACTIVATE = 16;
inline constexpr uint32_t SWP_SHOWWINDOW = 64;
inline constexpr uint32_t SWP_HIDEWINDOW = 128;

// GetWindow relation.
inline constexpr uint32_t GW_CHILD = 5;

// showCmd values of a placement.
inline constexpr int32_t SW_SHOWNORMAL = 1;
inline constexpr int32_t SW_SHOWMINIMIZED = 2;
inline constexpr int32_t SW_SHOWMAXIMIZED = 3;

struct Rect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t width() const { return right - left; }
  int32_t height() const { return bottom - top; }
  bool operator==(const Rect&) const = default;
};

enum class WindowState { Normal, Minimised, Maximised };

enum class WindowKind {
  MapInfoFrame,     // MapInfo's main window; its first child is the document area
  DocumentArea,     // the MDI client inside MapInfo's frame
  MapInfoDocument,  // a MapInfo map, browser, layout ... window
  Form,             // one of our top-level forms
  Child,            // a windowed control of a form (grid, tree, picture box ...)
  HostWindow,       // a MapX host application's main window
};

// The 44-byte WINDOWPLACEMENT record: 11 signed 32-bit fields.
struct WindowPlacement {
  int32_t length = 0;
  int32_t flags = 0;
  int32_t showCmd = 0;
  int32_t ptMinPositionX = 0, ptMinPositionY = 0;
  int32_t ptMaxPositionX = 0, ptMaxPositionY = 0;
  int32_t rcNormalLeft = 0, rcNormalTop = 0, rcNormalRight = 0, rcNormalBottom = 0;
};
static_assert(sizeof(WindowPlacement) == 44);

struct WindowRecord {
  HWND handle = 0;
  WindowKind kind = WindowKind::Form;
  std::string title;
  HWND parent = 0;  // child windows: the parent; rect is in parent-client pixels
  HWND owner = 0;   // top-level windows: the owner
  Rect rect;        // current rectangle (screen pixels for top-level windows)
  Rect normalRect;  // the restored rectangle
  bool visible = false;
  bool enabled = true;
  bool topMost = false;
  bool sizable = false;    // raises 0 x 0 to the minimum tracking size
  bool statusBar = false;  // MapInfo's frame: a 20-px status bar at its bottom edge
  WindowState state = WindowState::Normal;
  int32_t forcedShowCmd = 0;  // scripts: GetWindowPlacement reports this when non-zero
};

// What observers hear: a window moved, was resized, changed state, visibility or z-order.
struct WindowChange {
  HWND handle;
  bool moved = false, resized = false, stateChanged = false, shown = false, hidden = false,
       zorder = false, destroyed = false;
  // The user pressed the mouse on the window (userPress).
  bool pressed = false;
};

class WindowManager {
 public:
  // Screen size in pixels (default 1920 x 1080); the work area is the whole screen.
  int32_t screenWidth() const { return screenWidth_; }
  int32_t screenHeight() const { return screenHeight_; }
  void setScreenSize(int32_t width, int32_t height);
  // The rectangle moved the least way that puts it wholly on the screen; one wider or higher
  // than the screen at its left or top edge.
  Rect onScreen(Rect rect) const;

  // Records. Top-level windows go to the top of the ordinary band (hidden until shown).
  HWND create(WindowKind kind, std::string title, Rect rect, HWND parentOrOwner = 0);
  void destroy(HWND handle);  // also destroys its children and owned windows' ownership
  bool exists(HWND handle) const;
  const WindowRecord* find(HWND handle) const;
  WindowRecord* findMutable(HWND handle);

  void setRect(HWND handle, Rect rect);  // moves and sizes without z-order change
  // Hiding a window hides the windows it owns; showing it again brings those back.
  void setVisible(HWND handle, bool visible);
  void setEnabled(HWND handle, bool enabled);
  // An owned window stays in front of its owner within their band.
  void setOwner(HWND handle, HWND owner);
  void setParent(HWND handle, HWND parent);
  // Minimise, maximise, restore. Maximised, the rectangle is the screen (the parent's client
  // for a child window); restored, it is the normal rectangle again. Minimising a window
  // minimises the windows it owns; restoring it gives them back their state.
  void setState(HWND handle, WindowState state);
  void setStatusBar(HWND handle, bool shown);
  void forceShowCmd(HWND handle, int32_t showCmd);  // scripts: 0 stops forcing

  // Z-order of top-level windows, front first (top-most band, then the ordinary band).
  std::vector<HWND> zOrder() const;
  // Children of a window in z-order, front first.
  std::vector<HWND> children(HWND parent) const;

  // Window functions.
  int32_t SetWindowPos(HWND handle, int64_t insertAfter, int32_t x, int32_t y, int32_t cx,
                       int32_t cy, uint32_t flags);
  int32_t GetWindowPlacement(HWND handle, WindowPlacement& wp) const;
  HWND GetWindow(HWND handle, uint32_t relation) const;
  // The user presses the mouse on a window of another program (MapInfo's map, browser or
  // frame) and that program then acts on the press (act; may be empty). The observers hear of
  // the press first; one of them may take the act (takePressAct) to run it once it has done
  // with the press, otherwise it runs here.
  void userPress(HWND handle, std::function<void()> act = {});
  // While the observers hear of a press: the program's act, taken from the press (empty when
  // there is none, or another observer took it).
  std::function<void()> takePressAct();
  HWND SetFocus(HWND handle);  // returns the previous focus
  int32_t SetForegroundWindow(HWND handle);
  int32_t ShowCursor(bool show);  // returns the new display counter
  HWND focus() const { return focus_; }
  HWND activeWindow() const { return active_; }
  bool cursorVisible() const { return cursorCounter_ >= 0; }

  // Observers (the companion stand-in listens to MapInfo's frame; the Qt view to everything).
  using Observer = std::function<void(const WindowChange&)>;
  int32_t addObserver(Observer observer);
  void removeObserver(int32_t id);

  // Forgets every window and observer and restores the defaults (tests); handles given out
  // before stay unused.
  void reset();

 private:
  // The implementation keeps the records, the z-order lists and the counters here.
  // Owned windows hidden or minimised because their owner was: they come back with it
  // (minimised ones to the state they had).
  std::set<HWND> hiddenWithOwner_;
  std::map<HWND, WindowState> minimisedWithOwner_;
  int32_t screenWidth_ = 1920, screenHeight_ = 1080;
  HWND nextHandle_ = 0x10010;
  HWND focus_ = 0, active_ = 0;
  int32_t cursorCounter_ = 0;
  std::map<HWND, WindowRecord> records_;
  std::vector<HWND> topMostBand_, ordinaryBand_;  // front first
  std::map<HWND, std::vector<HWND>> childOrder_;  // front first
  // Shared so that a change hands each observer on without copying it (every control's
  // window is made, shown, moved and destroyed through here).
  std::map<int32_t, std::shared_ptr<const Observer>> observers_;
  int32_t nextObserver_ = 1;
  // The act of the press the observers are hearing of, until one takes it.
  std::function<void()> pressAct_;

  void notify(const WindowChange& change);
  void showOrHide(HWND handle, bool visible);
  void changeState(HWND handle, WindowState state);
  std::vector<HWND> ownedBy(HWND owner) const;
  HWND topLevelOf(HWND handle) const;
  Rect maximisedRect(const WindowRecord& r) const;
  // Z-order: the list that holds a window (its band, or its parent's children), a snapshot to
  // tell whether anything moved, placement by an insert-after value, and activation.
  std::vector<HWND>* siblingsOf(HWND handle);
  std::vector<HWND> zSnapshot(HWND handle) const;
  void place(HWND handle, int64_t insertAfter);
  void activate(HWND handle);
  void keepOwnedAbove();
};

// The session's window manager.
WindowManager& windowManager();

}  // namespace platform::os
