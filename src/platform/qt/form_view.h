// QtFormView: the Qt display of one loaded form. The form is a real top-level window at the
// model's place and size (twips / 15) that draws its own border and caption bar by the form's
// metrics (60-twip border, 285-twip caption), and each control is a widget of its kind kept in
// step with the model through FormView::changed. Moving or sizing the window by the user goes
// back to the window manager's record, from which the form takes its new geometry.
#pragma once

#include <QPointer>
#include <QWidget>
#include <map>
#include <string_view>
#include <vector>

#include "platform/controls/form.h"

namespace platform::controls {
class FlexGrid;
class Image;
}  // namespace platform::controls

namespace platform::qt {

class ControlHost;
class QtFormView;

// The form's top-level window: border, caption bar and the client area the controls sit in.
class FormWindow : public QWidget {
 public:
  FormWindow(QtFormView& view, const controls::Form& form);

  QWidget* client() const { return client_; }
  int borderPixels() const { return border_; }
  int captionPixels() const { return caption_; }
  // Applies the model's outer rectangle without echoing it back to the window manager.
  void applyGeometry(const QRect& outer);
  void detach() { view_ = nullptr; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  Qt::Edges edgesAt(const QPoint& p) const;
  void reportGeometry();

  QtFormView* view_;
  QWidget* client_;
  int border_;
  int caption_;
  bool sizable_;
  bool applying_ = false;
};

class QtFormView : public controls::FormView {
 public:
  explicit QtFormView(controls::Form& form);
  ~QtFormView() override;

  void changed(controls::Control* control, std::string_view property) override;

  controls::Form& form() const { return form_; }
  FormWindow* window() const { return window_; }
  ControlHost* hostOf(const controls::Control& control) const;

  // The visible images drawn in a grid's header, with the column each one heads. An image
  // control in the grid's container whose centre lies above the grid's top edge and over the
  // grid's columns is a group glyph: its model place can lie outside the window, so the grid
  // draws it at the right end of that column's header cell instead.
  struct HeaderGlyph {
    const controls::Image* image;
    int32_t column;
  };
  std::vector<HeaderGlyph> headerGlyphs(const controls::FlexGrid& grid) const;
  bool isHeaderGlyph(const controls::Image& image) const;

 private:
  void build();
  void syncForm(std::string_view property);
  // Stacks a container's widgets as the model orders them; windowless controls (labels,
  // images, lines) stay under the windowed ones, as the classic toolkit draws them.
  void restack(const controls::Control* container);
  // Images and grids decide together which images are header glyphs.
  void refreshGlyphs();
  // A form the window manager keeps top-most stays on top of the other windows on screen too.
  void syncTopMost();

  controls::Form& form_;
  QPointer<FormWindow> window_;
  std::map<const controls::Control*, ControlHost*> hosts_;
  int32_t observer_ = 0;  // the window manager's, for the form's z-order band
};

// The display of a form's control; nullptr when the form has no Qt view or the control no
// widget (timers, image lists, common dialogs).
ControlHost* hostFor(const controls::Control& control);
QtFormView* viewOf(const controls::Form& form);

}  // namespace platform::qt
