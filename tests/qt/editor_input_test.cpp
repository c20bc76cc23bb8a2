// Keys and the mouse in the editors on the display, sent with QTest to the real widgets. In a
// text box each key acts once, as in the model; Shift with the caret keys, a drag and a double
// click on a word select, on screen and in the model alike; what is typed then replaces the
// selection; Ctrl+A selects all and no Ctrl chord types its letter. A drop-down list shows its
// entry readably, drops at one click, and its keys pick.
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <functional>
#include <sstream>

#include "display_fixture.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/text_box.h"
#include "platform/qt/screenshot.h"

namespace platform::qt::testing_support {
namespace {

using namespace platform::controls;

FormDesign textBoxForm() {
  FormDesign d;
  d.name = "Editor";
  d.caption = "Editor";
  d.border = BorderStyle::FixedDialog;
  d.left = 1500, d.top = 1500, d.width = 6000, d.height = 3000;
  d.controls.push_back({Kind::TextBox, "ecell", -1, "", 120, 120, 4500, 360});
  d.controls.push_back(
      ControlDesign{Kind::TextBox, "notes", -1, "", 120, 600, 4500, 1500}.with("MultiLine", true));
  // As the cell editor sizes it over a grid cell: 240 twips high.
  d.controls.push_back({Kind::ComboBox, "EditList", -1, "", 120, 2200, 2400, 240});
  return d;
}

// The position on the widget's middle line whose nearest caret place is `index`.
QPoint placeOf(QLineEdit* edit, int index) {
  const int y = edit->height() / 2;
  int first = -1, last = -1;
  for (int x = 0; x < edit->width(); ++x) {
    if (edit->cursorPositionAt(QPoint(x, y)) != index) continue;
    if (first < 0) first = x;
    last = x;
  }
  EXPECT_GE(first, 0) << "no place for position " << index;
  return QPoint((first + last) / 2, y);
}

// Steps, blank-separated: a key by name with "S+" (Shift), "C+" (Ctrl) or "A+" (Alt) before
// it, 'text' typed, "drag:F-T" (a left-button drag from caret place F to T) and "dclick:N"
// (a double click at caret place N).
void play(QLineEdit* edit, const std::string& steps) {
  std::istringstream in(steps);
  std::string step;
  while (in >> step) {
    if (step.front() == '\'') {
      QTest::keyClicks(edit, QString::fromStdString(step.substr(1, step.size() - 2)));
      continue;
    }
    if (step.rfind("drag:", 0) == 0) {
      const size_t dash = step.find('-');
      const QPoint from = placeOf(edit, std::stoi(step.substr(5, dash - 5)));
      const QPoint to = placeOf(edit, std::stoi(step.substr(dash + 1)));
      QTest::mousePress(edit, Qt::LeftButton, {}, from);
      QTest::mouseMove(edit, (from + to) / 2);
      QTest::mouseMove(edit, to);
      QTest::mouseRelease(edit, Qt::LeftButton, {}, to);
      continue;
    }
    if (step.rfind("dclick:", 0) == 0) {
      // Away from the last click, so that it starts a pair of its own.
      QTest::qWait(600);
      QTest::mouseDClick(edit, Qt::LeftButton, {}, placeOf(edit, std::stoi(step.substr(7))));
      continue;
    }
    Qt::KeyboardModifiers modifiers;
    for (; step.size() > 2 && step[1] == '+'; step = step.substr(2))
      modifiers |= step[0] == 'S'   ? Qt::ShiftModifier
                   : step[0] == 'C' ? Qt::ControlModifier
                                    : Qt::AltModifier;
    static const std::map<std::string, Qt::Key> kKeys = {
        {"Left", Qt::Key_Left}, {"Right", Qt::Key_Right}, {"Home", Qt::Key_Home},
        {"End", Qt::Key_End},   {"Del", Qt::Key_Delete},  {"BS", Qt::Key_Backspace},
        {"A", Qt::Key_A},       {"B", Qt::Key_B},         {"C", Qt::Key_C},
        {"V", Qt::Key_V},       {"1", Qt::Key_1},         {"Up", Qt::Key_Up}};
    const auto key = kKeys.find(step);
    ASSERT_NE(key, kKeys.end()) << step;
    QTest::keyClick(edit, key->second, modifiers);
  }
}

class EditorInputTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    form_ = &makeForm(textBoxForm());
    form_->load();
    form_->show();
  }
  Form* form_ = nullptr;
};

TEST_F(EditorInputTest, KeysAndMouseEditOnceAndSelectInTheModelAndOnScreen) {
  const struct {
    const char* text;
    const char* steps;
    const char* after;
    const char* selected;  // what stays selected after the steps
  } cases[] = {
      // The editor's start: the caret after the first character.
      {"abc", "'x'", "axbc", ""},
      // One character a key.
      {"2500", "Home Right Del", "200", ""},
      {"abcd", "End Left 'X'", "abcXd", ""},
      {"abcd", "End Left Left BS", "acd", ""},
      {"abcdef", "Right Right Right Left 'X'", "abcXdef", ""},
      // Shift selects from the anchor; typing, Delete and Backspace replace the selection.
      {"6213.71192237334", "End S+Home '1500'", "1500", ""},
      {"abcdef", "End S+Home 'XY'", "XY", ""},
      {"abcdef", "End S+Left S+Left 'X'", "abcdX", ""},
      {"abcdef", "Home S+Right S+Right BS", "cdef", ""},
      {"abcdef", "End Left S+Left S+Left S+Right", "abcdef", "e"},
      {"abcdef", "Home S+End Del", "", ""},
      {"abcdef", "Home Right S+End", "abcdef", "bcdef"},
      {"abcdef", "End Left S+Left S+Left S+Home", "abcdef", "abcde"},
      {"abcdef", "Home S+Right S+Right Left", "abcdef", ""},
      // Ctrl+A selects all; no Ctrl chord types.
      {"abcdef", "C+A 'Q'", "Q", ""},
      {"abcdef", "C+A", "abcdef", "abcdef"},
      {"abcdef", "C+B C+C C+V C+1 End", "abcdef", ""},
      // The mouse: a drag either way, a double click on a word.
      {"abcdef", "drag:1-4 'X'", "aXef", ""},
      {"abcdef", "drag:1-4", "abcdef", "bcd"},
      {"abcdef", "drag:5-2 S+Right", "abcdef", "de"},
      {"abc def", "dclick:5", "abc def", "def"},
      {"abc def", "dclick:5 'X'", "abc X", ""},
  };
  auto& box = form_->control<TextBox>("ecell");
  auto* edit = qobject_cast<QLineEdit*>(widgetOf(box));
  ASSERT_NE(edit, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + ": " + c.steps);
    box.setText(c.text);
    box.setSelStart(1);
    edit->setFocus();
    play(edit, c.steps);
    EXPECT_EQ(box.text(), c.after);
    EXPECT_EQ(box.selText(), c.selected);
    // The screen shows what the model holds.
    EXPECT_EQ(edit->text().toStdString(), box.text());
    EXPECT_EQ(edit->selectedText().toStdString(), box.selText());
    EXPECT_EQ(edit->cursorPosition(),
              box.caretAtStart() ? box.selStart() : box.selStart() + box.selLength());
  }
}

TEST_F(EditorInputTest, MultiLineBoxMovesByLinesOnScreenAndByCharactersInTheModel) {
  auto& box = form_->control<TextBox>("notes");
  auto* edit = qobject_cast<QPlainTextEdit*>(widgetOf(box));
  ASSERT_NE(edit, nullptr);
  box.setText("abc\r\ndef");
  box.setSelStart(7);  // before "f"
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_Left);
  EXPECT_EQ(box.selStart(), 6);
  QTest::keyClick(edit, Qt::Key_Home, Qt::ShiftModifier);  // to the start of its line
  EXPECT_EQ(box.selText(), "d");
  EXPECT_EQ(edit->textCursor().selectedText(), "d");
  QTest::keyClick(edit, Qt::Key_Up);  // the widget's own: a line up
  EXPECT_EQ(box.selStart(), 0);
  EXPECT_EQ(box.selLength(), 0);
  QTest::keyClick(edit, Qt::Key_End);
  QTest::keyClicks(edit, "!");
  EXPECT_EQ(box.text(), "abc!\r\ndef");
  EXPECT_EQ(edit->toPlainText(), "abc!\ndef");
}

class DropDownTest : public EditorInputTest {
 protected:
  void SetUp() override {
    EditorInputTest::SetUp();
    list_ = &form_->control<ComboBox>("EditList");
    for (const char* e : {"Roads", "Rivers", "Towns"}) list_->addItem(e);
    list_->setListIndex(0);
    combo_ = qobject_cast<QComboBox*>(widgetOf(*list_));
    ASSERT_NE(combo_, nullptr);
    for (const char* h : {"EditList_Click", "EditList_KeyDown"}) record(*form_, h);
    events.clear();
    combo_->window()->activateWindow();
    QApplication::setActiveWindow(combo_->window());
    combo_->setFocus();
    QApplication::processEvents();
  }
  ComboBox* list_ = nullptr;
  QComboBox* combo_ = nullptr;
};

// The entry shown in the cell-high box: its letters in the highlight's text colour on the
// highlight while the box has the focus, in black on white without it.
TEST_F(DropDownTest, ShowsItsEntryReadablyInACellHighBox) {
  // The pixels left of the drop button that `is` takes.
  const auto count = [this](const std::function<bool(const QColor&)>& is) {
    const QImage shot = combo_->grab().toImage();
    int n = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width() - 18; ++x) n += is(shot.pixelColor(x, y));
    return n;
  };
  const QColor highlight = combo_->palette().color(QPalette::Highlight);
  ASSERT_TRUE(combo_->hasFocus());
  EXPECT_GT(count([](const QColor& c) { return c.lightness() > 200; }), 15);  // the letters
  EXPECT_GT(count([&](const QColor& c) { return c == highlight; }), 100);
  form_->control<TextBox>("ecell").setFocus();
  ASSERT_FALSE(combo_->hasFocus());
  EXPECT_GT(count([](const QColor& c) { return c.lightness() < 80; }), 15);
}

TEST_F(DropDownTest, OneClickDropsTheListAndAClickInItPicks) {
  QTest::mouseClick(combo_, Qt::LeftButton, {}, QPoint(20, combo_->height() / 2));
  ASSERT_TRUE(combo_->view()->isVisible());
  EXPECT_TRUE(list_->dropped());
  // A person's next click comes later than the release of the one that dropped the list.
  QTest::qWait(QApplication::doubleClickInterval() + 100);
  const QModelIndex towns = combo_->view()->model()->index(2, 0);
  const QPoint at = combo_->view()->visualRect(towns).center();
  QTest::mouseClick(combo_->view()->viewport(), Qt::LeftButton, {}, at);
  EXPECT_FALSE(combo_->view()->isVisible());
  EXPECT_FALSE(list_->dropped());
  EXPECT_EQ(list_->text(), "Towns");
  EXPECT_EQ(events, Events{"EditList_Click"});
}

// Down steps the entry shown, which Enter then takes (the editor's Enter reads Text); Alt+Down
// drops the list, where Down steps and Enter picks; Esc closes it as it was.
TEST_F(DropDownTest, KeysStepDropAndPick) {
  QTest::keyClick(combo_, Qt::Key_Down);
  EXPECT_EQ(list_->text(), "Rivers");
  EXPECT_EQ(combo_->currentText(), "Rivers");
  QTest::keyClick(combo_, Qt::Key_Return);
  EXPECT_EQ(events, (Events{"EditList_KeyDown 40 0", "EditList_KeyDown 13 0"}));

  events.clear();
  QTest::keyClick(combo_, Qt::Key_Down, Qt::AltModifier);
  ASSERT_TRUE(combo_->view()->isVisible());
  QTest::keyClick(combo_->view(), Qt::Key_Down);
  QTest::keyClick(combo_->view(), Qt::Key_Return);
  EXPECT_FALSE(combo_->view()->isVisible());
  EXPECT_EQ(list_->text(), "Towns");
  // Alt itself comes first, as a keyboard sends it.
  EXPECT_EQ(events, (Events{"EditList_KeyDown 18 4", "EditList_KeyDown 40 4", "EditList_Click"}));

  events.clear();
  QTest::keyClick(combo_, Qt::Key_F4);
  ASSERT_TRUE(combo_->view()->isVisible());
  QTest::keyClick(combo_->view(), Qt::Key_Up);
  QTest::keyClick(combo_->view(), Qt::Key_Escape);
  EXPECT_FALSE(combo_->view()->isVisible());
  EXPECT_FALSE(list_->dropped());
  EXPECT_EQ(list_->text(), "Towns");
  EXPECT_EQ(events, (Events{"EditList_KeyDown 115 0"}));
}

// Up or Down, then Tab: the keys reach the model, Tab among them, as they do headless; the
// focus stays on the list until the model's handler acts on the Tab.
TEST_F(DropDownTest, TabAfterAStepReachesTheModel) {
  for (const auto step : {Qt::Key_Down, Qt::Key_Up}) {
    events.clear();
    QTest::keyClick(combo_, step);
    QTest::keyClick(combo_, Qt::Key_Tab);
    const std::string code = step == Qt::Key_Down ? "40" : "38";
    EXPECT_EQ(events, (Events{"EditList_KeyDown " + code + " 0", "EditList_KeyDown 9 0"}));
    EXPECT_EQ(list_->text(), step == Qt::Key_Down ? "Rivers" : "Roads");
    EXPECT_EQ(combo_->currentText(), QString::fromStdString(list_->text()));
    EXPECT_TRUE(combo_->hasFocus());
  }
}

}  // namespace
}  // namespace platform::qt::testing_support
