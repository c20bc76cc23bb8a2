// The Qt dialog service, the file dialog's filter entries and the clipboard: message boxes
// answer by the button the user takes (a Yes/No box ignores Esc), the input box's Cancel gives
// no value, the open dialog answers the chosen file, and text and pictures round-trip through
// the system clipboard.
#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "display_fixture.h"
#include "platform/app.h"
#include "platform/os/clipboard.h"
#include "platform/os/dialogs.h"
#include "platform/qt/dialogs.h"

namespace platform::qt::testing_support {
namespace {

using ServicesTest = DisplayTest;

// Runs `answer` on the modal dialog once it is open.
template <typename Dialog, typename Answer>
void whenOpen(Answer answer) {
  // The zero-delay shot runs only once an event loop turns, which is the modal loop of the dialog
  // the caller opens next; so whenOpen must be called before the call that opens the dialog.
  QTimer::singleShot(0, [answer] {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    // If no modal dialog of that type is active, the assertion fails and returns from the lambda
    // without answering.
    ASSERT_NE(dialog, nullptr);
    answer(*dialog);
  });
}

// Only a key press is sent, with no release, and it is delivered at once to the widget itself.
void pressKey(QWidget& widget, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(&widget, &press);
}

// The addresses match, so the free functions hand out the display's own service objects.
TEST_F(ServicesTest, DisplayInstallsItsServices) {
  EXPECT_EQ(&os::dialogs(), &display().dialogs());
  EXPECT_EQ(&os::clipboard(), &display().clipboard());
}

TEST_F(ServicesTest, YesNoBoxIgnoresEscAndAnswersTheButtonTaken) {
  QString text, title;
  bool openAfterEsc = false;
  whenOpen<QMessageBox>([&](QMessageBox& box) {
    text = box.text();
    title = box.windowTitle();
    // The box is still visible after Esc, which shows that Esc was ignored; No then closes it.
    pressKey(box, Qt::Key_Escape);
    openAfterEsc = box.isVisible();
    box.button(QMessageBox::No)->click();
  });
  // The text has a CR-LF break, and the box shows it as a single line feed.
  const int32_t answer = os::dialogs().MsgBox(
      "Your current stored map preferences count is 3\r\nDo you wish to remove these references?",
      os::kMbYesNo);
  EXPECT_EQ(answer, os::kIdNo);
  EXPECT_TRUE(openAfterEsc);
  EXPECT_EQ(
      text,
      "Your current stored map preferences count is 3\nDo you wish to remove these references?");
  // No title is given here, so the box takes the application's title.
  EXPECT_EQ(title, QString::fromStdString(App::title()));
}

TEST_F(ServicesTest, EscAnswersCancelOrTheOnlyOk) {
  struct Case {
    int32_t buttons;
    int32_t answer;
  };
  // Each case pairs the buttons with what Esc answers: OK alone gives OK, and any set with a
  // Cancel gives Cancel.
  for (const Case& c : {Case{os::kMbOk, os::kIdOk}, Case{os::kMbOkCancel, os::kIdCancel},
                        Case{os::kMbYesNoCancel, os::kIdCancel}}) {
    whenOpen<QMessageBox>([](QMessageBox& box) {
      // No icon flag is passed, so the box shows no icon.
      EXPECT_EQ(box.icon(), QMessageBox::NoIcon);
      // In front of the layer window kept on top.
      EXPECT_TRUE(box.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
      pressKey(box, Qt::Key_Escape);
    });
    EXPECT_EQ(os::dialogs().MsgBox("Exit", c.buttons, "Title"), c.answer) << c.buttons;
  }
}

TEST_F(ServicesTest, InputBoxGivesTheTextOrNoValueOnCancel) {
  whenOpen<QInputDialog>([](QInputDialog& box) {
    box.setTextValue("hello app");
    box.accept();
  });
  EXPECT_EQ(os::dialogs().InputBox("Enter message to send to app RemoteMsgHandler:",
                                   "Send Message to Application"),
            "hello app");
  // A rejected box gives std::nullopt, which is not the same as an empty string.
  whenOpen<QInputDialog>([](QInputDialog& box) { box.reject(); });
  EXPECT_EQ(os::dialogs().InputBox("Enter length of pause in milliSecs:"), std::nullopt);
}

TEST_F(ServicesTest, OpenDialogAnswersTheChosenFile) {
  const std::filesystem::path folder =
      std::filesystem::path(testing::TempDir()) / "tessaly_qt_open";
  std::filesystem::create_directories(folder);
  // Writes the file the dialog will select inside the initial folder.
  std::ofstream(folder / "roads.tab") << "!table";
  os::FileOpenRequest request;
  request.title = "Locate MapBasic script or program";
  request.filters = {{"MapInfo tables (*.tab)", {"*.tab"}}};
  request.selectedFilter = 0;
  request.initialFolder = folder.string();
  QStringList offered;
  bool inFront = false;
  whenOpen<QFileDialog>([&](QFileDialog& dialog) {
    offered = dialog.nameFilters();
    inFront = dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    dialog.selectFile(QString::fromStdString((folder / "roads.tab").string()));
    QMetaObject::invokeMethod(&dialog, "accept");
  });
  EXPECT_EQ(os::dialogs().openFile(request), (folder / "roads.tab").string());
  EXPECT_EQ(offered, QStringList{"MapInfo tables (*.tab)"});
  EXPECT_TRUE(inFront) << "the file dialog may open under the layer window kept on top";
}

// A label that already names its patterns in parentheses is kept as it is. Any other label gets
// its patterns, space-separated, in parentheses, and no patterns give "(*)". For example,
// "*.mb;*.mbx" becomes "*.mb;*.mbx (*.mb *.mbx)".
TEST_F(ServicesTest, FilterEntriesNameTheirPatternsOnce) {
  EXPECT_EQ(qtNameFilter({"MapInfo tables (*.tab)", {"*.tab"}}), "MapInfo tables (*.tab)");
  EXPECT_EQ(qtNameFilter({"apps", {"*.mbx"}}), "apps (*.mbx)");
  EXPECT_EQ(qtNameFilter({"*.mb;*.mbx", {"*.mb", "*.mbx"}}), "*.mb;*.mbx (*.mb *.mbx)");
  EXPECT_EQ(qtNameFilter({"Everything", {}}), "Everything (*)");
}

TEST_F(ServicesTest, ClipboardRoundTripsTextAndPictures) {
  os::Clipboard& clipboard = os::clipboard();
  // The accented letter checks that non-ASCII text survives the round trip.
  clipboard.SetText("Roads \u00e9");
  EXPECT_EQ(clipboard.GetText(), "Roads \u00e9");
  // Makes a 3-by-2 picture of a single ARGB colour; reading back the first pixel checks that the
  // colour is kept.
  clipboard.SetData(solidPicture(3, 2, 0xFF102030));
  const Picture back = clipboard.GetData();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->width, 3);
  EXPECT_EQ(back->height, 2);
  EXPECT_EQ(back->argb.front(), 0xFF102030u);
  // After Clear the clipboard gives back an empty string.
  clipboard.Clear();
  EXPECT_EQ(clipboard.GetText(), "");
}

}  // namespace
}  // namespace platform::qt::testing_support
