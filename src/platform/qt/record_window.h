// RecordWindow: a real top-level window that mirrors one window-manager record (a host
// application's main window). Its place, size, state and visibility follow the record, and what
// the person does to it (moves, sizes, minimises, maximises, restores) goes back to the record
// through the window manager, so the record's observers follow. It draws its own border, caption
// bar and status bar by the metrics it is given, and leaves its client area to a painter the
// caller supplies.
#pragma once

#include <QPoint>
#include <QString>
#include <QWidget>
#include <functional>

#include "platform/os/window_manager.h"

namespace platform::qt {

// The window's frame in pixels: the client area starts `top` pixels below the outer edge (the
// caption bar included) and `border` pixels in from the left, right and bottom edges. When the
// record shows a status bar, it takes the bottom `statusBar` pixels of the client area.
struct WindowChrome {
  int border = 0;
  int top = 0;
  int statusBar = 0;
};

class RecordWindow : public QWidget {
 public:
  // Paints the client area (status bar excluded) at the painter's origin, of the size given.
  using ClientPainter = std::function<void(QPainter&, QSize)>;
  // What the person did to the window, for the record to take. The defaults call the window
  // manager (setRect, setState); a host that records its user's actions passes its own.
  // clientPress hears a left press in the client area, at client pixels (what the client
  // painter drew there is the host's business); by default nobody does.
  struct UserActions {
    std::function<void(const os::Rect&)> moved;
    std::function<void(os::WindowState)> stateChanged;
    std::function<void(QPoint)> clientPress;
  };

  RecordWindow(os::HWND handle, WindowChrome chrome, ClientPainter paintClient);
  ~RecordWindow() override;

  os::HWND handle() const { return handle_; }
  void setUserActions(UserActions actions);
  // The status bar's text, asked for each time the bar is drawn.
  void setStatusText(std::function<QString()> text) { statusText_ = std::move(text); }
  // The client area in window pixels, the status bar excluded.
  QRect clientRect() const;
  // The caption bar's buttons, in window pixels: minimise, and maximise or restore.
  QRect minimiseButton() const;
  QRect maximiseButton() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  const os::WindowRecord* record() const;
  // The record changed: the window takes its place, state and visibility.
  void follow(const os::WindowChange& change);
  void applyRecord();
  // The person moved or sized the window: the record takes the new rectangle.
  void reportGeometry();
  void reportState(os::WindowState state);
  Qt::Edges edgesAt(const QPoint& p) const;
  QRect captionBar() const;
  QRect statusBarRect() const;

  os::HWND handle_;
  WindowChrome chrome_;
  ClientPainter paintClient_;
  UserActions actions_;
  std::function<QString()> statusText_;
  int32_t observer_ = 0;
  bool applying_ = false;
};

// The window that mirrors a window-manager record; nullptr when none.
RecordWindow* recordWindowOf(os::HWND handle);

}  // namespace platform::qt
