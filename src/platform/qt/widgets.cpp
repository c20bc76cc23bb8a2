// The simple control kinds' widgets and the factory that makes every control's widget.
#include "platform/qt/widgets.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/controls/check_box.h"
#include "platform/controls/colors.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/command_button.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/frame.h"
#include "platform/controls/image.h"
#include "platform/controls/input.h"
#include "platform/controls/label.h"
#include "platform/controls/line.h"
#include "platform/controls/map_control.h"
#include "platform/controls/option_button.h"
#include "platform/controls/picture_box.h"
#include "platform/controls/progress_bar.h"
#include "platform/controls/rich_text_box.h"
#include "platform/controls/text_box.h"
#include "platform/controls/treeview.h"
#include "platform/qt/control_host.h"
#include "platform/qt/event_loop.h"
#include "platform/qt/form_view.h"
#include "platform/qt/grid_widget.h"
#include "platform/qt/input_bridge.h"
#include "platform/qt/pictures.h"
#include "platform/qt/rtf.h"
#include "platform/qt/tree_widget.h"
#include "platform/symbol_art/symbol_fonts.h"

namespace platform::qt {
namespace {

using namespace platform::controls;

// A caption or text as Qt shows it: CR LF (or a lone CR) breaks the line.
QString displayText(const std::string& text) {
  QString s = QString::fromStdString(text);
  s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}

// A text box's text as Qt holds it, and the positions between the model's characters (code
// points of the UTF-8 text; CR LF is two) and Qt's (UTF-16 units; a multi-line box shows CR
// LF as one line break).
struct TextMap {
  QString display;
  std::vector<int> toQt;     // model position -> display position
  std::vector<int> toModel;  // display position -> model position
};

TextMap mapText(const std::string& utf8, bool joinCrLf) {
  TextMap m;
  const QString all = QString::fromStdString(utf8);
  int model = 0;
  for (qsizetype i = 0; i < all.size(); ++model) {
    const qsizetype units = all.at(i).isHighSurrogate() && i + 1 < all.size() ? 2 : 1;
    m.toQt.push_back(static_cast<int>(m.display.size()));
    if (!(joinCrLf && all.at(i) == u'\r' && i + 1 < all.size() && all.at(i + 1) == u'\n')) {
      for (qsizetype u = 0; u < units; ++u) {
        m.toModel.push_back(model);
        m.display += all.at(i + u);
      }
    }
    i += units;
  }
  m.toQt.push_back(static_cast<int>(m.display.size()));
  m.toModel.push_back(model);
  return m;
}

int at(const std::vector<int>& v, int i) {
  return v[static_cast<size_t>(std::clamp(i, 0, static_cast<int>(v.size()) - 1))];
}

// The keys a box's widget keeps for itself: the ones that move the caret by lines, which only
// the widget knows. Every other key edits through the model alone, once.
bool isLineKey(int key) {
  switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      return true;
    default:
      return false;
  }
}

bool isCaretKey(int key) {
  switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
      return true;
    default:
      return isLineKey(key);
  }
}

// --- Label ---

class LabelWidget : public QLabel, public ControlHost {
 public:
  LabelWidget(QtFormView& view, Label& label, QWidget* parent)
      : QLabel(parent), ControlHost(view, label), label_(label) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    load();
  }
  QWidget* widget() override { return this; }
  void modelChanged(std::string_view) override { load(); }

 protected:
  // A caption in a symbol font shows the font's pictograms.
  void paintEvent(QPaintEvent* event) override {
    if (!symbol_art::isSymbolFont(label_.fontName())) {
      QLabel::paintEvent(event);
      return;
    }
    QPainter painter(this);
    symbol_art::drawSymbolText(painter, QRectF(contentsRect()), label_.fontName(), text(),
                               font().pixelSize(), palette().color(foregroundRole()),
                               Qt::AlignLeft | Qt::AlignTop);
  }

 private:
  void load() {
    if (detached()) return;
    setFont(modelFont(label_.fontName(), label_.fontSize(), label_.fontBold()));
    setText(displayText(label_.caption()));
    update();
  }
  Label& label_;
};

// --- Frame ---

class FrameWidget : public QWidget, public ControlHost {
 public:
  FrameWidget(QtFormView& view, Frame& frame, QWidget* parent)
      : QWidget(parent), ControlHost(view, frame) {
    updateCursor();
  }
  QWidget* widget() override { return this; }
  void modelChanged(std::string_view property) override {
    if (property == "Geometry") updateCursor();
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // An etched rectangle, as a frame without caption draws itself.
    QPainter p(this);
    const int w = width(), h = height();
    if (w < 2 || h < 2) return;
    p.setPen(kButtonShadow);
    p.drawRect(0, 0, w - 2, h - 2);
    p.setPen(kButtonHighlight);
    p.drawLine(1, 1, w - 3, 1);
    p.drawLine(1, 1, 1, h - 3);
    p.drawLine(0, h - 1, w - 1, h - 1);
    p.drawLine(w - 1, 0, w - 1, h - 1);
  }

 private:
  // A narrow, tall frame is the splitter the user drags sideways.
  void updateCursor() {
    const Control& c = control();
    if (c.width() <= 120 && c.height() > 3 * c.width())
      setCursor(Qt::SplitHCursor);
    else
      unsetCursor();
  }
};

// --- Line ---

class LineWidget : public QWidget, public ControlHost {
 public:
  LineWidget(QtFormView& view, Line& line, QWidget* parent)
      : QWidget(parent), ControlHost(view, line), line_(line) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  QWidget* widget() override { return this; }
  void modelChanged(std::string_view) override {
    syncGeometry();
    update();
  }
  // The box around the two ends, in the container's pixels.
  QRect modelRect() const override {
    const int x1 = toPixels(line_.x1()), y1 = toPixels(line_.y1());
    const int x2 = toPixels(line_.x2()), y2 = toPixels(line_.y2());
    return QRect(QPoint(std::min(x1, x2), std::min(y1, y2)),
                 QPoint(std::max(x1, x2), std::max(y1, y2)));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (detached()) return;
    const QRect box = modelRect();
    QPainter p(this);
    p.setPen(modelColor(line_.borderColor()));
    p.drawLine(QPoint(toPixels(line_.x1()), toPixels(line_.y1())) - box.topLeft(),
               QPoint(toPixels(line_.x2()), toPixels(line_.y2())) - box.topLeft());
  }

 private:
  Line& line_;
};

// --- Picture box and image ---

ChildWindowPainter& childWindowPainter() {
  static ChildWindowPainter painter;
  return painter;
}

// How often a picture box holding another program's windows draws them again, milliseconds.
constexpr int kChildWindowPollMs = 250;

class PictureBoxWidget : public QWidget, public ControlHost {
 public:
  PictureBoxWidget(QtFormView& view, PictureBox& box, QWidget* parent)
      : QWidget(parent), ControlHost(view, box), box_(box) {
    auto* poll = new QTimer(this);
    poll->setInterval(kChildWindowPollMs);
    QObject::connect(poll, &QTimer::timeout, this, [this] {
      if (!detached() && hasChildWindows()) update();
    });
    poll->start();
  }
  QWidget* widget() override { return this; }
  void modelChanged(std::string_view) override { update(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), modelColor(kSysButtonFace));
    if (detached()) return;
    p.drawPixmap(0, 0, toPixmap(box_.picture()));  // unscaled, at the top-left
    if (!childWindowPainter() || !box_.hWnd()) return;
    const auto& wm = os::windowManager();
    for (const os::HWND child : wm.children(box_.hWnd())) {
      const os::WindowRecord* record = wm.find(child);
      if (!record || !record->visible) continue;
      const QRect target(record->rect.left, record->rect.top,
                         record->rect.right - record->rect.left,
                         record->rect.bottom - record->rect.top);
      p.save();
      p.setClipRect(target);
      childWindowPainter()(child, p, target);
      p.restore();
    }
  }

 private:
  bool hasChildWindows() const {
    return childWindowPainter() && box_.hWnd() && !os::windowManager().children(box_.hWnd()).empty();
  }
  PictureBox& box_;
};

class ImageWidget : public QWidget, public ControlHost {
 public:
  ImageWidget(QtFormView& view, Image& image, QWidget* parent)
      : QWidget(parent), ControlHost(view, image), image_(image) {}
  QWidget* widget() override { return this; }
  void modelChanged(std::string_view) override { update(); }
  bool wantsShown() const override {
    return image_.visible() && view() && !view()->isHeaderGlyph(image_);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (detached()) return;
    QPainter p(this);
    p.drawPixmap(0, 0, toPixmap(image_.picture()));
  }

 private:
  Image& image_;
};

// --- Buttons ---

// Shows a picture with the caption under it, the picture alone, or the caption alone.
void showPictureAndCaption(QToolButton& button, const Picture& picture,
                           const std::string& caption) {
  const QPixmap pixmap = toPixmap(picture);
  button.setIcon(pixmap.isNull() ? QIcon() : QIcon(pixmap));
  if (!pixmap.isNull()) button.setIconSize(pixmap.size());
  button.setText(QString::fromStdString(caption));
  button.setToolButtonStyle(pixmap.isNull()   ? Qt::ToolButtonTextOnly
                            : caption.empty() ? Qt::ToolButtonIconOnly
                                              : Qt::ToolButtonTextUnderIcon);
}

class CommandButtonWidget : public QToolButton, public ControlHost {
 public:
  CommandButtonWidget(QtFormView& view, CommandButton& button, QWidget* parent)
      : QToolButton(parent), ControlHost(view, button), button_(button) {
    setFocusPolicy(Qt::StrongFocus);
    load();
  }
  QWidget* widget() override { return this; }
  void modelChanged(std::string_view) override { load(); }
  void pressedLook(bool down) override { setDown(down); }

 private:
  void load() {
    if (!detached()) showPictureAndCaption(*this, button_.picture(), button_.caption());
  }
  CommandButton& button_;
};

class CheckBoxWidget : public QCheckBox, public ControlHost {
 public:
  CheckBoxWidget(QtFormView& view, CheckBox& box, QWidget* parent)
      : QCheckBox(parent), ControlHost(view, box), box_(box) {
    setTristate(true);
    load();
  }
  QWidget* widget() override { return this; }
  void modelChanged(std::string_view) override { load(); }
  void pressedLook(bool down) override { setDown(down); }

 private:
  void load() {
    if (detached()) return;
    setText(QString::fromStdString(box_.caption()));
    setCheckState(box_.value() == CheckBox::kChecked  ? Qt::Checked
                  : box_.value() == CheckBox::kGrayed ? Qt::PartiallyChecked
                                                      : Qt::Unchecked);
  }
  CheckBox& box_;
};

// A graphical check box: pressed in while checked, showing its picture for the state.
class GraphicalCheckWidget : public QToolButton, public ControlHost {
 public:
  GraphicalCheckWidget(QtFormView& view, CheckBox& box, QWidget* parent)
      : QToolButton(parent), ControlHost(view, box), box_(box) {
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    load();
  }
  QWidget* widget() override { return this; }
  void modelChanged(std::string_view) override { load(); }
  void pressedLook(bool down) override { setDown(down); }

 private:
  void load() {
    if (detached()) return;
    showPictureAndCaption(*this, box_.shownPicture(), box_.caption());
    setChecked(box_.value() == CheckBox::kChecked);
  }
  CheckBox& box_;
};

class OptionWidget : public QRadioButton, public ControlHost {
 public:
  OptionWidget(QtFormView& view, OptionButton& option, QWidget* parent)
      : QRadioButton(parent), ControlHost(view, option), option_(option) {
    setAutoExclusive(false);  // the model keeps the group
    load();
  }
  QWidget* widget() override { return this; }
  void modelChanged(std::string_view) override { load(); }
  void pressedLook(bool down) override { setDown(down); }

 private:
  void load() {
    if (detached()) return;
    setText(QString::fromStdString(option_.caption()));
    setChecked(option_.value());
  }
  OptionButton& option_;
};

class GraphicalOptionWidget : public QToolButton, public ControlHost {
 public:
  GraphicalOptionWidget(QtFormView& view, OptionButton& option, QWidget* parent)
      : QToolButton(parent), ControlHost(view, option), option_(option) {
    setCheckable(true);
    setAutoExclusive(false);
    setFocusPolicy(Qt::StrongFocus);
    load();
  }
  QWidget* widget() override { return this; }
  void modelChanged(std::string_view) override { load(); }
  void pressedLook(bool down) override { setDown(down); }

 private:
  void load() {
    if (detached()) return;
    showPictureAndCaption(*this, option_.picture(), option_.caption());
    setChecked(option_.value());
  }
  OptionButton& option_;
};

// --- Text boxes ---
// The model edits the text and moves the caret from the keys the bridge routes to it; the
// widget shows its text, caret and selection. The widget keeps the mouse (placing the caret,
// selecting by a drag or a double click on a word) and, in a multi-line box, the keys that move
// by lines, and hands the caret and the selection back to the model.

// Hands a text widget's selection (in the model's characters) to its text box, unless the box
// holds it already; `taking` is set meanwhile, so that the box's change is not shown back.
void passSelection(TextBox& box, bool& taking, int start, int length, bool caretAtStart) {
  if (start == box.selStart() && length == box.selLength() && caretAtStart == box.caretAtStart())
    return;
  taking = true;
  QtEventLoop::guard([&] { box.select(start, length, caretAtStart); });
  taking = false;
}

class LineEditWidget : public QLineEdit, public ControlHost {
 public:
  LineEditWidget(QtFormView& view, TextBox& box, QWidget* parent)
      : QLineEdit(parent), ControlHost(view, box), box_(box) {
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(false);
    setFrame(true);
    connect(this, &QLineEdit::cursorPositionChanged, this, [this] { takeSelection(); });
    connect(this, &QLineEdit::selectionChanged, this, [this] { takeSelection(); });
    load();
  }
  QWidget* widget() override { return this; }
  void modelChanged(std::string_view) override {
    if (!taking_) load();
  }
  bool keepsNativeKey(int) const override { return false; }
  bool keepsNativeMouse() const override { return true; }
  bool takesTab() const override { return true; }

 private:
  void load() {
    if (detached()) return;
    const bool outer = updating_;
    updating_ = true;
    map_ = mapText(box_.text(), false);
    if (text() != map_.display) setText(map_.display);
    const int from = at(map_.toQt, box_.selStart());
    const int to = at(map_.toQt, box_.selStart() + box_.selLength());
    const int caret = box_.caretAtStart() ? from : to;
    const int shownFrom = hasSelectedText() ? selectionStart() : cursorPosition();
    const int shownTo = hasSelectedText() ? selectionEnd() : shownFrom;
    if (from != shownFrom || to != shownTo || caret != cursorPosition()) {
      if (to == from)
        setCursorPosition(from);
      else if (box_.caretAtStart())
        setSelection(to, from - to);  // the caret at the selection's start
      else
        setSelection(from, to - from);
    }
    updating_ = outer;
  }
  void takeSelection() {
    if (updating_ || detached()) return;
    const int from = hasSelectedText() ? selectionStart() : cursorPosition();
    const int to = hasSelectedText() ? selectionEnd() : from;
    const int start = at(map_.toModel, from), length = at(map_.toModel, to) - start;
    const bool caretAtStart = length > 0 && cursorPosition() == from;
    passSelection(box_, taking_, start, length, caretAtStart);
  }
  TextBox& box_;
  TextMap map_;
  bool updating_ = false;
  bool taking_ = false;  // the model takes the widget's selection: nothing to show back
};

class PlainTextWidget : public QPlainTextEdit, public ControlHost {
 public:
  PlainTextWidget(QtFormView& view, TextBox& box, QWidget* parent)
      : QPlainTextEdit(parent), ControlHost(view, box), box_(box) {
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(false);
    setReadOnly(box.locked());
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] { takeSelection(); });
    connect(this, &QPlainTextEdit::selectionChanged, this, [this] { takeSelection(); });
    load();
  }
  QWidget* widget() override { return this; }
  void modelChanged(std::string_view) override {
    if (!taking_) load();
  }
  bool keepsNativeKey(int key) const override { return isLineKey(key); }
  bool keepsNativeMouse() const override { return true; }
  bool takesTab() const override { return true; }

 private:
  void load() {
    if (detached()) return;
    const bool outer = updating_;
    updating_ = true;
    map_ = mapText(box_.text(), true);
    if (toPlainText() != map_.display) setPlainText(map_.display);
    const int from = at(map_.toQt, box_.selStart());
    const int to = at(map_.toQt, box_.selStart() + box_.selLength());
    const int anchor = box_.caretAtStart() ? to : from;
    const int caret = box_.caretAtStart() ? from : to;
    if (textCursor().anchor() != anchor || textCursor().position() != caret) {
      QTextCursor cursor(document());
      cursor.setPosition(anchor);
      cursor.setPosition(caret, QTextCursor::KeepAnchor);
      setTextCursor(cursor);
    }
    updating_ = outer;
  }
  void takeSelection() {
    if (updating_ || detached()) return;
    const QTextCursor cursor = textCursor();
    const int start = at(map_.toModel, cursor.selectionStart());
    const int length = at(map_.toModel, cursor.selectionEnd()) - start;
    const bool caretAtStart = length > 0 && cursor.position() == cursor.selectionStart();
    passSelection(box_, taking_, start, length, caretAtStart);
  }
  TextBox& box_;
  TextMap map_;
  bool updating_ = false;
  bool taking_ = false;
};

// --- Combo box (drop-down list) ---
// The keys, Tab among them, go to the model, which steps the entry shown and drops the list;
// the widget shows
// the dropped list as the model has it, and a press on the box drops it at once. In the
// dropped list Qt's own keys and clicks pick, and the pick goes to the model.

class ComboWidget : public QComboBox, public ControlHost {
 public:
  ComboWidget(QtFormView& view, ComboBox& combo, QWidget* parent)
      : QComboBox(parent), ControlHost(view, combo), combo_(combo) {
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QComboBox::activated, this, [this](int index) {
      if (detached()) return;
      QtEventLoop::guard([&] { combo_.userPick(index); });
      if (!detached()) load();
    });
    // The dropped list closes also by itself (Esc, a click elsewhere).
    QComboBox::view()->window()->installEventFilter(this);
    load();
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Hide && watched == QComboBox::view()->window())
      tellDropped(false);
    return QComboBox::eventFilter(watched, event);
  }
  QWidget* widget() override { return this; }
  void modelChanged(std::string_view property) override {
    load();
    if (property == "Dropped" && !detached()) {
      if (combo_.dropped() && !QComboBox::view()->isVisible())
        QComboBox::showPopup();
      else if (!combo_.dropped() && QComboBox::view()->isVisible())
        QComboBox::hidePopup();
    }
  }
  // A press opens the list; the model's events come from the pick.
  bool routesMouse() const override { return false; }
  // Tab is the model's key here as in a text box (the cell editor's list commits on it).
  bool takesTab() const override { return true; }

  void showPopup() override {
    QComboBox::showPopup();
    tellDropped(true);
  }
  void hidePopup() override {
    QComboBox::hidePopup();
    tellDropped(false);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (detached() || !combo_.takesInput() || event->button() != Qt::LeftButton) return;
    setFocus(Qt::MouseFocusReason);
    if (QComboBox::view()->isVisible())
      hidePopup();
    else
      showPopup();
    event->accept();
  }
  void wheelEvent(QWheelEvent* event) override { event->ignore(); }
  // The picked entry in a white box with the drop button at the right, in a font that fits
  // the box's height; highlighted while the box has the focus, as a classic drop-down list.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QRect all = rect();
    p.fillRect(all, Qt::white);
    p.setPen(kButtonShadow);
    p.drawRect(all.adjusted(0, 0, -1, -1));
    const int button = std::min(16, std::max(8, all.height() - 2));
    const QRect drop(all.right() - button, all.top() + 1, button, all.height() - 2);
    p.fillRect(drop, kButtonFace);
    const QPoint mid = drop.center();
    const QPolygon arrow({mid + QPoint(-3, -1), mid + QPoint(3, -1), mid + QPoint(0, 2)});
    p.setBrush(isEnabled() ? Qt::black : kButtonShadow);
    p.setPen(Qt::NoPen);
    p.drawPolygon(arrow);
    const QRect field =
        QRect(all.left() + 1, all.top() + 1, drop.left() - all.left() - 1, all.height() - 2)
            .adjusted(1, 1, -1, -1);
    if (field.width() <= 2 || field.height() <= 2) return;
    QFont shown = font();
    if (QFontMetrics(shown).height() > field.height()) shown.setPixelSize(field.height());
    p.setFont(shown);
    const bool focused = hasFocus() && !detached() && combo_.listIndex() >= 0;
    if (focused) p.fillRect(field, palette().color(QPalette::Highlight));
    p.setPen(!isEnabled() ? kButtonShadow
             : focused    ? palette().color(QPalette::HighlightedText)
                          : QColor(Qt::black));
    p.drawText(field.adjusted(2, 0, -1, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               currentText());
  }

 private:
  void load() {
    if (detached()) return;
    QStringList items;
    for (int32_t i = 0; i < combo_.listCount(); ++i)
      items << QString::fromStdString(combo_.list(i));
    QStringList shown;
    for (int i = 0; i < count(); ++i) shown << itemText(i);
    if (shown != items) {
      clear();
      addItems(items);
    }
    setCurrentIndex(combo_.listIndex());
    update();
  }
  void tellDropped(bool dropped) {
    if (detached() || combo_.dropped() == dropped) return;
    QtEventLoop::guard([&] { combo_.setDropped(dropped); });
  }
  ComboBox& combo_;
};

// --- Progress bar, rich-text box, map control ---

class ProgressWidget : public QProgressBar, public ControlHost {
 public:
  static constexpr int kSteps = 10000;
  ProgressWidget(QtFormView& view, ProgressBar& bar, QWidget* parent)
      : QProgressBar(parent), ControlHost(view, bar), bar_(bar) {
    setRange(0, kSteps);
    setTextVisible(false);
    load();
  }
  QWidget* widget() override { return this; }
  void modelChanged(std::string_view) override { load(); }

 private:
  void load() {
    if (detached()) return;
    const double span = bar_.max() - bar_.min();
    setValue(span > 0 ? static_cast<int>(std::lround((bar_.value() - bar_.min()) / span * kSteps))
                      : 0);
  }
  ProgressBar& bar_;
};

class RichTextWidget : public QTextEdit, public ControlHost {
 public:
  RichTextWidget(QtFormView& view, RichTextBox& box, QWidget* parent)
      : QTextEdit(parent), ControlHost(view, box), box_(box) {
    setReadOnly(true);
    setAcceptDrops(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFocusPolicy(Qt::ClickFocus);
    load();
  }
  QWidget* widget() override { return this; }
  void modelChanged(std::string_view property) override {
    if (property == "FileName") load();
  }
  bool keepsNativeKey(int key) const override { return isCaretKey(key); }
  bool keepsNativeMouse() const override { return true; }

 private:
  // The page's formatting comes from the file itself; the model's plain text stands in when
  // the file cannot be read again.
  void load() {
    if (detached()) return;
    std::ifstream in(box_.fileName(), std::ios::binary);
    std::string rtf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!box_.fileName().empty() && in && !rtf.empty())
      rtfToDocument(rtf, *document());
    else
      setPlainText(displayText(box_.text()));
    // A page opens at its top.
    moveCursor(QTextCursor::Start);
    verticalScrollBar()->setValue(0);
  }
  RichTextBox& box_;
};

// The map control: the map as its binding draws it, drawn again after each repaint of the map
// (which happens while its AutoRedraw is on, and on Refresh), so that a change made while
// AutoRedraw is off stays off screen until then; and the mouse passed to the map's current
// tool. The program handles none of the control's events.
class MapWidget : public QWidget, public ControlHost {
 public:
  MapWidget(QtFormView& view, MapControl& map, QWidget* parent)
      : QWidget(parent), ControlHost(view, map), map_(map) {
    listen();
  }
  ~MapWidget() override {
    if (!detached()) map_.listen(nullptr);
  }
  QWidget* widget() override { return this; }
  bool routesMouse() const override { return false; }
  void modelChanged(std::string_view property) override {
    if (property == "Map") listen();
    stale_ = true;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (!detached()) {
      if (stale_ || !shown_ || shown_->width != width() || shown_->height != height()) {
        shown_ = map_.draw(width(), height());
        stale_ = false;
      }
      if (shown_) p.drawPixmap(0, 0, toPixmap(shown_));
    }
    p.setPen(kButtonShadow);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
  void mousePressEvent(QMouseEvent* e) override { pass(MapMouse::Press, e); }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (e->buttons() & Qt::LeftButton) pass(MapMouse::Drag, e);
  }
  void mouseReleaseEvent(QMouseEvent* e) override { pass(MapMouse::Release, e); }

 private:
  void listen() {
    if (detached()) return;
    QPointer<MapWidget> self(this);
    map_.listen([self] {
      if (!self) return;
      self->stale_ = true;
      self->update();
    });
  }
  void pass(MapMouse what, QMouseEvent* e) {
    if (detached() || e->button() == Qt::RightButton) return;
    const QPointF at = e->position();
    const bool shift = (e->modifiers() & Qt::ShiftModifier) != 0;
    // A press while an open cell editor holds the window back ends the editor first, as a
    // press on the window's other controls does; the press and its release act on the map
    // once the editor has closed, and the person's own drag and release of it are taken.
    if (what == MapMouse::Press && !map_.takesInput() && map_.visible() && map_.enabled() &&
        input::editingForm(&map_.form())) {
      pressTaken_ = true;
      MapControl* map = &map_;
      const Form* form = &map_.form();
      const double x = at.x(), y = at.y();
      input::endEditingFormFirst(form, "the press on the view map", [map, form, x, y, shift] {
        if (!form->loaded()) return;
        map->mouse(MapMouse::Press, x, y, shift);
        map->mouse(MapMouse::Release, x, y, shift);
      });
      return;
    }
    if (pressTaken_) {
      if (what == MapMouse::Release) pressTaken_ = false;
      return;
    }
    if (!map_.takesInput()) return;
    map_.mouse(what, at.x(), at.y(), shift);
  }
  MapControl& map_;
  // The press went to end a cell editor: its drag and release belong to it.
  bool pressTaken_ = false;
  // The map as its last repaint left it.
  Picture shown_;
  bool stale_ = true;
};

template <typename W, typename M>
ControlHost* make(QtFormView& view, Control& control, QWidget* parent) {
  return new W(view, static_cast<M&>(control), parent);
}

}  // namespace

void setChildWindowPainter(ChildWindowPainter painter) {
  childWindowPainter() = std::move(painter);
}

ControlHost* createHost(QtFormView& view, Control& control, QWidget* parent) {
  ControlHost* host = nullptr;
  switch (control.kind()) {
    case Kind::FlexGrid:
      host = make<GridWidget, FlexGrid>(view, control, parent);
      break;
    case Kind::TreeView:
      host = make<TreeWidget, TreeView>(view, control, parent);
      break;
    case Kind::Frame:
      host = make<FrameWidget, Frame>(view, control, parent);
      break;
    case Kind::Line:
      host = make<LineWidget, Line>(view, control, parent);
      break;
    case Kind::Label:
      host = make<LabelWidget, Label>(view, control, parent);
      break;
    case Kind::PictureBox:
      host = make<PictureBoxWidget, PictureBox>(view, control, parent);
      break;
    case Kind::Image:
      host = make<ImageWidget, Image>(view, control, parent);
      break;
    case Kind::CommandButton:
      host = make<CommandButtonWidget, CommandButton>(view, control, parent);
      break;
    case Kind::CheckBox:
      if (static_cast<CheckBox&>(control).graphical())
        host = make<GraphicalCheckWidget, CheckBox>(view, control, parent);
      else
        host = make<CheckBoxWidget, CheckBox>(view, control, parent);
      break;
    case Kind::OptionButton:
      if (static_cast<OptionButton&>(control).graphical())
        host = make<GraphicalOptionWidget, OptionButton>(view, control, parent);
      else
        host = make<OptionWidget, OptionButton>(view, control, parent);
      break;
    case Kind::TextBox:
      if (static_cast<TextBox&>(control).multiLine())
        host = make<PlainTextWidget, TextBox>(view, control, parent);
      else
        host = make<LineEditWidget, TextBox>(view, control, parent);
      break;
    case Kind::ComboBox:
      host = make<ComboWidget, ComboBox>(view, control, parent);
      break;
    case Kind::ProgressBar:
      host = make<ProgressWidget, ProgressBar>(view, control, parent);
      break;
    case Kind::RichTextBox:
      host = make<RichTextWidget, RichTextBox>(view, control, parent);
      break;
    case Kind::MapControl:
      host = make<MapWidget, MapControl>(view, control, parent);
      break;
    case Kind::ImageList:
    case Kind::CommonDialog:
    case Kind::Timer:
      return nullptr;
  }
  QWidget* w = host->widget();
  w->setMouseTracking(true);
  w->installEventFilter(&inputBridge());
  if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
    area->viewport()->setMouseTracking(true);
    area->viewport()->installEventFilter(&inputBridge());
  }
  return host;
}

}  // namespace platform::qt
