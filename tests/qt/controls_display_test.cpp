// The Qt display of the other control kinds: the tree (icons, indentation, picked colours,
// the expander under a real press), check boxes plain and graphical, buttons, text box typing,
// hidden and disabled controls, and the rich-text box's formatted page, opened at its top.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <filesystem>
#include <fstream>

#include "display_fixture.h"
#include "platform/controls/check_box.h"
#include "platform/controls/command_button.h"
#include "platform/controls/frame.h"
#include "platform/controls/imagelist.h"
#include "platform/controls/label.h"
#include "platform/controls/rich_text_box.h"
#include "platform/controls/text_box.h"
#include "platform/controls/treeview.h"
#include "platform/qt/screenshot.h"

namespace platform::qt::testing_support {
namespace {

using namespace platform::controls;

// The client area starts below the 4-px border and the 19-px caption bar.
const QPoint kClient{4, 23};

// Positions and sizes are in twips, 15 to a pixel here. The tree at 120, 120 lands at (8, 8) px,
// and the Docked box at 3000, 600 lands at (200, 40) px.
FormDesign controlsForm() {
  FormDesign d;
  d.name = "Controls";
  d.caption = "Controls";
  d.border = BorderStyle::FixedDialog;
  d.left = 1500, d.top = 1500, d.width = 9000, d.height = 6000;
  d.controls.push_back({Kind::TreeView, "TV1", -1, "", 120, 120, 2295, 1800});  // (8, 8) px
  d.controls.push_back({Kind::ImageList, "ImageList1"});
  d.controls.push_back(ControlDesign{Kind::CheckBox, "map_bounds", -1, "", 3000, 120, 1500, 300}
                           .withCaption("Bounds")
                           .withToolTip("Show layer bounds and zoom to entire mapper"));
  // The graphical check box test relies on Style 1 to show a picture in place of a check mark.
  d.controls.push_back(
      ControlDesign{Kind::CheckBox, "Docked", -1, "", 3000, 600, 450, 450}.with("Style", 1));
  d.controls.push_back(ControlDesign{Kind::CheckBox, "MapImmediate", -1, "", 3000, 1200, 1500, 300}
                           .withCaption("Immediate")
                           .hidden()
                           .disabled());
  d.controls.push_back(ControlDesign{Kind::CheckBox, "RedrawMAP", -1, "", 3000, 1600, 1500, 300}
                           .withCaption("Redraw")
                           .disabled());
  d.controls.push_back(
      ControlDesign{Kind::CommandButton, "OK", -1, "", 6000, 120, 1200, 450}.withCaption("OK"));
  d.controls.push_back({Kind::Frame, "Buttonframe", -1, "", 6000, 1200, 1500, 1500});
  // "Buttonframe" in the fourth field puts the label inside the frame, at positions relative to
  // it.
  d.controls.push_back(
      ControlDesign{Kind::Label, "Info1", -1, "Buttonframe", 150, 150, 1200, 600}.withCaption(
          "Record count:\r\n12"));
  d.controls.push_back({Kind::TextBox, "ecell", -1, "", 3000, 2400, 2400, 300});
  d.controls.push_back({Kind::RichTextBox, "RichTextBox1", -1, "", 120, 3000, 4500, 1500});
  return d;
}

// Before each test the form is built, loaded and shown. pixel grabs the whole form and reads a
// colour at a point given relative to the client area.
class ControlsDisplayTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    form_ = &makeForm(controlsForm());
    form_->load();
    form_->show();
  }
  QColor pixel(QPoint inClient) const { return grabForm(*form_).pixelColor(kClient + inClient); }

  Form* form_ = nullptr;
};

// With 16-px rows and 19 (L + 1) px icon positions, the root's icon (level 0) starts at x 19, so x
// 26 is inside it on row 0. The node with no icon is on the third row, at y 32..48, and its text
// starts at level 1's icon place, x 38. Its back colour 0xFF0000 shows as blue, so colour values
// keep red in the low byte.
TEST_F(ControlsDisplayTest, TreeDrawsIconsIndentsAndPickedColours) {
  auto& list = form_->control<ImageList>("ImageList1");
  list.listImages().add("Mapper", solidPicture(16, 16, 0xFFFF0000));
  auto& tree = form_->control<TreeView>("TV1");
  tree.setImageList(&list);
  Node& root = tree.nodes().add({}, kTvwNext, "root", "Map 1", "Mapper");
  tree.nodes().add(Variant("root"), kTvwChild, "a", "Roads");
  Node& picked = tree.nodes().add(Variant("root"), kTvwChild, "b", "Rivers");
  root.setExpanded(true);
  picked.setBackColor(0xFF0000);
  picked.setForeColor(0xFFFFFF);

  // Rows of 16 px; level L's icon at 19 (L + 1) px, its text after the icon or in its place.
  const QPoint tree0{8, 8};
  EXPECT_EQ(pixel(tree0 + QPoint(26, 8)), QColor(255, 0, 0));   // the root's icon
  EXPECT_EQ(pixel(tree0 + QPoint(39, 33)), QColor(0, 0, 255));  // the picked node's back colour
  EXPECT_EQ(pixel(tree0 + QPoint(39, 17)), QColor(255, 255, 255));
}

// Pressing the expander at (9, 8) px expands the root and raises MouseDown and MouseUp, but no
// Click. The reported coordinates are in twips: 9 × 15 = 135 and 8 × 15 = 120. Pressing on a row's
// text at (60, 24), reported as 900, 360, selects the row and adds the Click.
TEST_F(ControlsDisplayTest, PressOnTheExpanderTogglesWithoutClick) {
  for (const char* h : {"TV1_MouseDown", "TV1_MouseUp", "TV1_Click"}) record(*form_, h);
  auto& tree = form_->control<TreeView>("TV1");
  Node& root = tree.nodes().add({}, kTvwNext, "root", "Map 1");
  tree.nodes().add(Variant("root"), kTvwChild, "a", "Roads");
  QWidget* widget = widgetOf(tree);

  clickAt(widget, {9, 8});
  EXPECT_TRUE(root.expanded());
  EXPECT_EQ(events, (Events{"TV1_MouseDown 1 0 135 120", "TV1_MouseUp 1 0 135 120"}));

  events.clear();
  clickAt(widget, {60, 24});  // on "Roads"
  EXPECT_EQ(tree.selectedItem(), &tree.nodes().item(Variant("a")));
  EXPECT_EQ(events, (Events{"TV1_MouseDown 1 0 900 360", "TV1_MouseUp 1 0 900 360", "TV1_Click"}));
}

// The click reaches the widget through the model: the model's value becomes checked, the widget
// shows it, and one Click event fires. Setting Grayed from code shows as partially checked.
TEST_F(ControlsDisplayTest, CheckBoxClickGoesThroughTheModel) {
  record(*form_, "map_bounds_Click");
  auto& box = form_->control<CheckBox>("map_bounds");
  auto* widget = qobject_cast<QCheckBox*>(widgetOf(box));
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->text(), "Bounds");
  EXPECT_EQ(widget->toolTip(), "Show layer bounds and zoom to entire mapper");

  clickAt(widget, {5, 5});
  EXPECT_EQ(box.value(), CheckBox::kChecked);
  EXPECT_EQ(widget->checkState(), Qt::Checked);
  EXPECT_EQ(events, (Events{"map_bounds_Click"}));

  box.setValue(CheckBox::kGrayed);
  EXPECT_EQ(widget->checkState(), Qt::PartiallyChecked);
}

// The box is 450 twips, which is 30 px, so its centre is 15 px inside (200, 40). Unchecked, it
// shows Picture, here red; checked, it shows DownPicture, here green.
TEST_F(ControlsDisplayTest, GraphicalCheckBoxShowsThePictureOfItsValue) {
  auto& docked = form_->control<CheckBox>("Docked");
  docked.setPicture(solidPicture(16, 16, 0xFFFF0000));      // floating
  docked.setDownPicture(solidPicture(16, 16, 0xFF00FF00));  // docked
  const QPoint centre = QPoint(200, 40) + QPoint(15, 15);
  EXPECT_EQ(pixel(centre), QColor(255, 0, 0));
  docked.setValue(CheckBox::kChecked);
  const QColor shown = pixel(centre);
  EXPECT_EQ(shown.green(), 255);
  EXPECT_EQ(shown.red(), 0);
}

TEST_F(ControlsDisplayTest, HiddenControlsAreHiddenAndDisabledOnesGreyed) {
  QWidget* immediate = widgetOf(form_->control<CheckBox>("MapImmediate"));
  QWidget* redraw = widgetOf(form_->control<CheckBox>("RedrawMAP"));
  EXPECT_FALSE(immediate->isVisible());
  EXPECT_TRUE(redraw->isVisible());
  EXPECT_FALSE(redraw->isEnabled());

  // Showing a disabled control leaves it disabled.
  form_->control<CheckBox>("MapImmediate").setVisible(true);
  EXPECT_TRUE(immediate->isVisible());
  EXPECT_FALSE(immediate->isEnabled());

  // A hidden frame hides what it holds.
  QWidget* info = widgetOf(form_->control<Label>("Info1"));
  EXPECT_TRUE(info->isVisible());
  form_->control<Frame>("Buttonframe").setVisible(false);
  EXPECT_FALSE(info->isVisible());
}

// CR LF in a caption becomes a single newline in the widget, both at load and on later setCaption
// calls. The frame at 6000, 1200 twips is (400, 80) px, and the label's 150, 150 inside it add
// (10, 10).
TEST_F(ControlsDisplayTest, LabelBreaksItsCaptionAtCrLf) {
  auto* label = qobject_cast<QLabel*>(widgetOf(form_->control<Label>("Info1")));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "Record count:\n12");
  form_->control<Label>("Info1").setCaption("Record count:\r\n34");
  EXPECT_EQ(label->text(), "Record count:\n34");
  // Inside the frame, at the frame's place plus its own.
  EXPECT_EQ(label->mapTo(windowOf(*form_), QPoint(0, 0)), kClient + QPoint(400 + 10, 80 + 10));
}

TEST_F(ControlsDisplayTest, TypingGoesThroughTheTextBoxModel) {
  record(*form_, "ecell_KeyDown");
  auto& box = form_->control<TextBox>("ecell");
  auto* edit = qobject_cast<QLineEdit*>(widgetOf(box));
  ASSERT_NE(edit, nullptr);
  edit->setFocus();
  sendKey(edit, Qt::Key_A, "a");
  sendKey(edit, Qt::Key_B, "B", Qt::ShiftModifier);
  // KeyDown reports the key rather than the character, so "!" typed with Shift arrives as 49 with
  // shift 1, the key code of the 1 key.
  sendKey(edit, Qt::Key_Exclam, "!", Qt::ShiftModifier);
  EXPECT_EQ(box.text(), "aB!");
  EXPECT_EQ(edit->text(), "aB!");
  sendKey(edit, Qt::Key_Backspace, "\b");
  EXPECT_EQ(box.text(), "aB");

  // The caret keys move the widget's caret, and the model follows.
  sendKey(edit, Qt::Key_Home, "");
  EXPECT_EQ(box.selStart(), 0);
  sendKey(edit, Qt::Key_Tab, "\t");  // Tab reaches the text box's KeyDown
  EXPECT_EQ(events, (Events{"ecell_KeyDown 65 0", "ecell_KeyDown 66 1", "ecell_KeyDown 49 1",
                            "ecell_KeyDown 8 0", "ecell_KeyDown 36 0", "ecell_KeyDown 9 0"}));
  box.setText("from code");
  EXPECT_EQ(edit->text(), "from code");
}

// The page is written to the temporary directory: \fs20 is in half-points, which gives 10 pt, \cf1
// picks red from the colour table, and \'e9 is é. Worked: "Heading" plus its newline take
// positions 0..7, so position 2 is inside the bold word and position 10 is inside "café", which is
// red and not bold.
TEST_F(ControlsDisplayTest, RichTextBoxShowsThePageWithItsFormatting) {
  const std::filesystem::path page =
      std::filesystem::path(testing::TempDir()) / "tessaly_qt_page.rtf";
  std::ofstream(page) << R"({\rtf1{\fonttbl{\f0 Arial;}}{\colortbl;\red255\green0\blue0;})"
                      << R"(\f0\fs20 {\b Heading}\par \cf1 caf\'e9\tab end})";
  auto& box = form_->control<RichTextBox>("RichTextBox1");
  box.setFileName(page.string());
  auto* edit = qobject_cast<QTextEdit*>(widgetOf(box));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->toPlainText(), QString::fromUtf8("Heading\ncaf\u00e9\tend"));
  QTextCursor cursor(edit->document());
  cursor.setPosition(2);
  EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
  cursor.setPosition(10);
  EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(255, 0, 0));
  EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Normal);
  EXPECT_DOUBLE_EQ(cursor.charFormat().fontPointSize(), 10.0);
}

// A long page opens at its top, also once the window shows it.
TEST_F(ControlsDisplayTest, RichTextBoxOpensALongPageAtItsTop) {
  // 200 paragraphs are enough that the page needs a vertical scroll bar.
  const std::filesystem::path page =
      std::filesystem::path(testing::TempDir()) / "tessaly_qt_long_page.rtf";
  {
    std::ofstream out(page);
    out << R"({\rtf1{\fonttbl{\f0 Arial;}}\f0\fs20 )";
    for (int i = 1; i <= 200; ++i) out << "Line " << i << R"(\par )";
    out << "}";
  }
  auto& box = form_->control<RichTextBox>("RichTextBox1");
  box.setFileName(page.string());
  auto* edit = qobject_cast<QTextEdit*>(widgetOf(box));
  ASSERT_NE(edit, nullptr);
  // Processing events lets the widget lay out and show the page, so the checks below see the view
  // as the window shows it.
  QApplication::processEvents();
  ASSERT_GT(edit->verticalScrollBar()->maximum(), 0);
  EXPECT_EQ(edit->verticalScrollBar()->value(), 0);
  EXPECT_EQ(edit->textCursor().position(), 0);
  // The block under the top-left corner must be the first line, meaning the view was not scrolled
  // to the caret or the end.
  EXPECT_TRUE(edit->cursorForPosition(QPoint(4, 4)).block().text().startsWith("Line 1"));
}

}  // namespace
}  // namespace platform::qt::testing_support
