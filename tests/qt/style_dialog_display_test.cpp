// A style dialog on the display: text it cannot read gets MapInfo's message and the dialog
// stays open for the person to mend it; the process goes on, and the pick that follows is
// taken.
#include <stdlib.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <filesystem>

#include "display_fixture.h"
#include "platform/controls/event_loop.h"
#include "platform/mapinfo.h"
#include "standins/companion/companion.h"
#include "standins/mapinfo/application.h"
#include "standins/mapinfo/session.h"

namespace platform::qt::testing_support {
namespace {

namespace fs = std::filesystem;

class StyleDialogDisplayTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    std::string pattern = (fs::temp_directory_path() / "tessaly-qt-style-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    auto config = standins::companion::defaultConfig();
    config.programFolder = config.startFolder = config.tempRoot = folder_;
    session_ = std::make_unique<standins::mapinfo::Session>(std::move(config));
  }
  void TearDown() override {
    session_.reset();
    DisplayTest::TearDown();
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  std::string currstyle() const {
    return session_->application()
        ->MBApplications()
        ->Item("Orvane.mbx")
        ->MBGlobals()
        ->Item("currstyle")
        ->Value()
        .toString();
  }

  fs::path folder_;
  std::unique_ptr<standins::mapinfo::Session> session_;
};

// The person types each text of `typed` in turn and takes OK; a message box that comes up is
// noted and taken away with its OK.
struct Person {
  std::vector<QString> typed;
  size_t next = 0;
  std::vector<QString> messages;
  int dialogShownAgain = 0;

  bool clicking = false;

  // Clicks the button after this poll returns: the click runs a loop of its own, which the
  // poll must not hold.
  void later(QAbstractButton* button) {
    clicking = true;
    QTimer::singleShot(0, button, [this, button] {
      clicking = false;
      button->click();
    });
  }

  void act() {
    if (clicking) return;
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      messages.push_back(box->text());
      later(box->button(QMessageBox::Ok));
      return;
    }
    auto* choice = modal ? modal->findChild<QComboBox*>() : nullptr;
    auto* buttons = modal ? modal->findChild<QDialogButtonBox*>() : nullptr;
    if (!choice || !buttons || next >= typed.size()) return;
    if (next > 0) ++dialogShownAgain;
    choice->setEditText(typed[next++]);
    later(buttons->button(QDialogButtonBox::Ok));
  }
};

TEST_F(StyleDialogDisplayTest, UnreadableStyleGetsMapInfosMessageAndTheDialogStaysOpen) {
  const struct {
    const char* request;
    std::vector<QString> typed;
    const char* message;
    const char* picked;
  } cases[] = {
      {"Dialog 1 Pen (1,2,0)",
       {"Pen (3,2", "Pen (3,2,255)"},
       "\"Pen (3,2\" is no Line Style clause.",
       "Pen (3,2,255)"},
      {"Dialog 0 Brush (2,255,0)",
       {"Pen (2,2,255) Brush (5,16711680,16777215)", "Brush (5,16711680,16777215)"},
       "\"Pen (2,2,255) Brush (5,16711680,16777215)\" is no Region Style clause.",
       "Brush (5,16711680,16777215)"},
      {"Dialog 5 Font (\"Arial\",0,9,0)",
       {"", "Font (\"Arial\",1,10,0)"},
       "\"\" is no Text Style clause.",
       "Font (\"Arial\",1,10,0)"},
  };
  auto companion = standins::companion::find(*session_);
  ASSERT_NE(companion, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    Person person;
    person.typed = c.typed;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&person] { person.act(); });
    poll.start();
    // The deadline's timer ends with the case: a single shot left pending would fire into a
    // later test, long after timedOut is gone.
    bool timedOut = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [&timedOut] { timedOut = true; });
    deadline.start(20000);
    session_->application()
        ->MBApplications()
        ->Item("Orvane.mbx")
        ->MBGlobals()
        ->Item("currstyle")
        ->SetValue(Variant(""));
    companion->message(c.request);
    // Until the answer reached the companion's global.
    EXPECT_NO_THROW(eventLoop().runModal(
        [&] {
          return timedOut || (person.next == c.typed.size() && !companion->styleDialogOpen() &&
                              !currstyle().empty());
        },
        "the style pick"));
    poll.stop();
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(person.messages, std::vector<QString>{c.message});
    EXPECT_EQ(person.dialogShownAgain, 1);
    EXPECT_EQ(currstyle(), c.picked);
  }
}

}  // namespace
}  // namespace platform::qt::testing_support
