// What the display tests share: a fixture with the Qt display installed and the shared state
// reset around each test, a form that records its handlers' events, and real Qt input events
// sent to widgets.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/controls/form.h"
#include "platform/controls/headless_loop.h"
#include "platform/controls/input.h"
#include "platform/controls/picture.h"
#include "platform/os/window_manager.h"
#include "platform/qt/display.h"

// Colours read in failure messages.
inline void PrintTo(const QColor& color, std::ostream* os) {
  *os << "rgb(" << color.red() << ", " << color.green() << ", " << color.blue() << ")";
}

namespace platform::qt::testing_support {

using Events = std::vector<std::string>;

class DisplayTest : public testing::Test {
 protected:
  void SetUp() override {
    reset();
    display_ = std::make_unique<QtDisplay>();
  }
  void TearDown() override {
    forms_.clear();
    display_.reset();
    reset();
  }
  static void reset() {
    headlessLoop().reset();
    controls::input::reset();
    os::windowManager().reset();
  }

  controls::Form& makeForm(controls::FormDesign design) {
    forms_.push_back(std::make_unique<controls::Form>(std::move(design)));
    return *forms_.back();
  }
  // Records "<handler> arg arg ..." for each call of the handler.
  void record(controls::Form& form, const std::string& handler) {
    form.on(handler, [this, handler](controls::EventArgs& a) {
      std::string s = handler;
      for (const Variant& v : a.args) s += " " + v.toString();
      if (a.source) s += " from " + a.source->name();
      events.push_back(s);
    });
  }

  QtDisplay& display() { return *display_; }

  Events events;

 private:
  std::unique_ptr<QtDisplay> display_;
  std::vector<std::unique_ptr<controls::Form>> forms_;
};

// A picture of one colour (0xAARRGGBB).
inline Picture solidPicture(int32_t width, int32_t height, uint32_t argb) {
  return makePicture(width, height, std::vector<uint32_t>(size_t(width) * height, argb));
}

// A mouse event at a point of the widget, as the window system delivers it.
inline void sendMouse(QWidget* widget, QEvent::Type type, QPoint local, Qt::MouseButton button,
                      Qt::MouseButtons held, Qt::KeyboardModifiers modifiers = {}) {
  QMouseEvent event(type, QPointF(local), QPointF(widget->mapToGlobal(local)), button, held,
                    modifiers);
  QApplication::sendEvent(widget, &event);
}

inline void clickAt(QWidget* widget, QPoint local, Qt::MouseButton button = Qt::LeftButton) {
  sendMouse(widget, QEvent::MouseButtonPress, local, button, button);
  sendMouse(widget, QEvent::MouseButtonRelease, local, button, Qt::NoButton);
}

inline void sendKey(QWidget* widget, int key, const QString& text,
                    Qt::KeyboardModifiers modifiers = {}) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QApplication::sendEvent(widget, &release);
}

}  // namespace platform::qt::testing_support
