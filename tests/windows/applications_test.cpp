// MapBasic applications picked in the tree: catalogued programs run from their own folder with a
// missing one passed over, a refused run told with the current folder given back, typed
// messages sent each to its own running application with Cancel sending nothing, and the
// control commands that only tell the user.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "catalogs/services.h"
#include "core/state.h"
#include "picked_tables_test.h"
#include "platform/app.h"
#include "platform/automation/variant.h"
#include "platform/controls/form.h"
#include "platform/controls/input.h"
#include "platform/controls/menu.h"
#include "platform/controls/treeview.h"
#include "platform/os/files.h"
#include "standins/mapinfo/session.h"
#include "standins/mapinfo/transcript.h"

namespace tessaly::testing {
namespace {

namespace fs = std::filesystem;
using platform::Variant;
using platform::controls::EventArgs;
using platform::controls::kTvwChild;
using platform::controls::Node;
using Texts = std::vector<std::string>;

// A resident program that keeps the messages it is sent.
class Listener final : public standins::mapinfo::ResidentProgram {
 public:
  explicit Listener(Texts& heard) : heard_(heard) {}
  void message(std::string_view text) override { heard_.emplace_back(text); }

 private:
  Texts& heard_;
};

class PickedApplications : public PickedTablesTest {
 protected:
  fs::path program(const std::string& name, const std::string& body) {
    const fs::path path = folder() / "apps" / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << body;
    return path;
  }
  // Catalog entries under "Appcat" by name and path, all picked, the last one selected.
  void pickPrograms(const std::vector<std::pair<std::string, fs::path>>& entries, bool byPath) {
    window().findItem("appcat_show_path")->setChecked(byPath);
    int key = 0;
    Texts texts;
    for (const auto& [name, path] : entries) {
      const std::string text = byPath ? path.string() : name;
      tv().nodes()
          .add(Variant("Appcat"), kTvwChild, "AC" + std::to_string(++key), text)
          .setTag(byPath ? name : path.string());
      texts.push_back(text);
    }
    pickUnder("Appcat", texts);
  }
  Texts printed() { return session().messageLines(); }
};

TEST_F(PickedApplications, RunsEachPickedProgramAndPassesOverAMissingOne) {
  for (bool byPath : {false, true}) {
    SCOPED_TRACE(byPath);
    whileShown([&] {
      const fs::path first = program("first.mbx", "!stand-in mbx\nPrint \"first ran\"\n");
      const fs::path third = program("third.mbx", "!stand-in mbx\nPrint \"third ran\"\n");
      pickPrograms(
          {{"first", first}, {"second", folder() / "apps" / "second.mbx"}, {"third", third}},
          byPath);
      RunApplication();
      EXPECT_EQ(printed(), (Texts{"first ran", "third ran"}));
      EXPECT_TRUE(prompts().empty());
      EXPECT_EQ(fs::path(platform::os::currentFolder()), platform::App::path());
    });
    TearDown();
    SetUp();
  }
}

// A refused run ends the walk with MapInfo's message; the current folder is the program's again.
TEST_F(PickedApplications, RefusedRunIsToldAndGivesTheFolderBack) {
  whileShown([&] {
    const fs::path notes = program("notes.mbx", "not a program\n");
    const fs::path after = program("after.mbx", "!stand-in mbx\nPrint \"after ran\"\n");
    pickPrograms({{"notes", notes}, {"after", after}}, false);
    answer("ok", "Application error");
    RunApplication();
    EXPECT_EQ(prompts(), Texts{"Application error: \r\nMessage: Unable to run application " +
                               notes.string() + ".\r\n\r\nLine: " + notes.string() + "\r\n"});
    EXPECT_TRUE(printed().empty());
    EXPECT_EQ(fs::path(platform::os::currentFolder()), platform::App::path());
    EXPECT_TRUE(session().progressBars());
  });
}

class MessagedApplications : public PickedApplications {
 protected:
  // Two running programs that keep what they hear, listed in the tree.
  void startListeners() {
    for (const char* name : {"one.mbx", "two.mbx"}) {
      Texts& heard = name[1] == 'n' ? one_ : two_;
      session().addStandInProgram(name, [&heard](standins::mapinfo::Session&) {
        return std::make_shared<Listener>(heard);
      });
      session().doStatements("Run Application \"" + program(name, "").string() + "\"");
    }
    buildtree();
  }
  Texts one_, two_;
};

TEST_F(MessagedApplications, EachPickedApplicationGetsItsOwnTypedText) {
  whileShown([&] {
    startListeners();
    pickUnder("Appactive", {"one.mbx", "two.mbx"});
    answer("hello \"one\"", "Enter message to send to app RemoteMsgHandler:");
    answer("", "Enter message to send to app RemoteMsgHandler:");
    SendAppMessage();
    EXPECT_EQ(one_, Texts{"hello \"one\""});
    EXPECT_EQ(two_, Texts{""});

    // Cancel sends nothing and the walk goes on.
    answer("cancel");
    answer("second");
    SendAppMessage();
    EXPECT_EQ(one_, Texts{"hello \"one\""});
    EXPECT_EQ(two_, (Texts{"", "second"}));

    // A refused message ends the walk with MapInfo's message naming the application.
    session().injections().fail(standins::mapinfo::Channel::AppDo,
                                standins::mapinfo::Injections::Match::Exact, "refused", 1001,
                                "Injected.");
    answer("refused");
    answer("ok", "Application error");
    SendAppMessage();
    EXPECT_EQ(prompts().back(),
              "Application error: \r\nMessage: Injected.\r\n\r\nLine: one.mbx\r\n");
    EXPECT_EQ(two_, (Texts{"", "second"}));
    EXPECT_TRUE(session().progressBars());
  });
}

// "Send message" after a right click on a running application that was not clicked first: the
// right click picks it before the menu opens, and the message reaches it.
TEST_F(MessagedApplications, RightClickedApplicationGetsTheMessage) {
  whileShown([&] {
    startListeners();
    Node& two = child("Appactive", "two.mbx");
    tv().setSelectedItem(&two);
    thenUser("the user sends a message", [] {
      EXPECT_TRUE(platform::controls::headlessPopups().choose("App_SendMsg"));
    });
    answer("to two", "Enter message to send to app RemoteMsgHandler:");
    EventArgs up{{Variant(platform::controls::kRightButton), Variant(int16_t{0}), Variant(0.0f),
                  Variant(0.0f)}};
    window().raise("TV1_MouseUp", up);
    EventArgs none;
    window().raise("TV1_Click", none);
    EXPECT_EQ(two_, Texts{"to two"});
    EXPECT_TRUE(one_.empty());
  });
}

// With nothing picked the commands say so in words, and ask nothing.
TEST_F(PickedApplications, NothingPickedIsTold) {
  whileShown([&] {
    tv().setSelectedItem(&node("Appcat"));
    answer("ok", "No application picked");
    RunApplication();
    tv().setSelectedItem(&node("Appactive"));
    answer("ok", "No running application picked");
    SendAppMessage();
    EXPECT_EQ(prompts(),
              (Texts{"No application picked: click one under Application Catalog first",
                     "No running application picked: click one under Applications first"}));
  });
}

// The control commands tell the user and change nothing; a pick that names no running
// application shows nothing.
TEST_F(MessagedApplications, ControlCommandsOnlyTell) {
  struct Case {
    const char* word;
    Texts prompts;
  };
  const std::string notYet = "Not yet available - awaiting MapInfo multi-threading";
  const Case cases[] = {{"glAppEnd", {notYet}},
                        {"glAppInterrupt", {notYet}},
                        {"glAppPause", {notYet, "Enter length of pause in milliSecs:"}},
                        {"glAppOther", {}}};
  whileShown([&] {
    startListeners();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.word);
      const size_t before = prompts().size();
      for (const std::string& p : c.prompts) answer(p == notYet ? "ok" : "250", p);
      pickUnder("Appactive", {"two.mbx"});
      ControlApplication(c.word);
      const Texts after = prompts();
      EXPECT_EQ(Texts(after.begin() + static_cast<std::ptrdiff_t>(before), after.end()), c.prompts);
    }
    EXPECT_TRUE(two_.empty());
    child("Appactive", "two.mbx").setText("gone.mbx");
    pickUnder("Appactive", {"gone.mbx"});
    const size_t before = prompts().size();
    ControlApplication("glAppEnd");
    EXPECT_EQ(prompts().size(), before);
  });
}

}  // namespace
}  // namespace tessaly::testing
