// The session's own state through Do and Eval: MapInfo's frame in the window manager, the
// settings statements on the program's texts, SystemInfo and SessionInfo, the Message and
// other utility windows, window counts and ids, button pads and menu commands.
#include "standins/mapinfo/session.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "session_fixture.h"
#include "standins/mapinfo/errors.h"

namespace standins::mapinfo {
namespace {

namespace os = platform::os;
using testing_support::FakeDocuments;
using testing_support::SessionTest;

using FrameTest = SessionTest;

TEST_F(FrameTest, FrameAndDocumentAreaAreKnownToTheWindowManager) {
  Session& s = session();
  const os::WindowManager& wm = os::windowManager();
  const os::WindowRecord* frame = wm.find(s.frameHandle());
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->kind, os::WindowKind::MapInfoFrame);
  EXPECT_TRUE(frame->visible);
  EXPECT_EQ(wm.GetWindow(s.frameHandle(), os::GW_CHILD), s.documentAreaHandle());
  EXPECT_EQ(wm.find(s.documentAreaHandle())->kind, os::WindowKind::DocumentArea);

  EXPECT_EQ(evalText("systeminfo( 9)"), std::to_string(s.frameHandle()));
  EXPECT_EQ(evalText("SystemInfo(7)"), std::to_string(s.frameHandle()));
  EXPECT_EQ(evalText("SystemInfo(15)"), std::to_string(s.documentAreaHandle()));
}

TEST_F(FrameTest, StatusBarShowsAndHidesOnTheFrameAndTheDocumentAreaFollows) {
  Session& s = session();
  const os::WindowManager& wm = os::windowManager();
  const int32_t withBar = wm.find(s.documentAreaHandle())->rect.height();
  s.doStatements("statusbar hide");
  EXPECT_FALSE(wm.find(s.frameHandle())->statusBar);
  // Hiding the bar is expected to give its 20 pixels of height to the document area, and showing
  // it again must restore the exact earlier height, so the area is recomputed from the frame each
  // time rather than nudged.
  EXPECT_EQ(wm.find(s.documentAreaHandle())->rect.height(), withBar + 20);
  s.doStatements("Statusbar show");
  EXPECT_TRUE(wm.find(s.frameHandle())->statusBar);
  EXPECT_EQ(wm.find(s.documentAreaHandle())->rect.height(), withBar);
  // Setting a message is checked to leave the bar shown, since it was shown just before.
  s.doStatements("StatusBar Message \"Shading\"");
  EXPECT_EQ(s.statusBarMessage(), "Shading");
  EXPECT_TRUE(s.statusBarShown());
}

TEST_F(FrameTest, DocumentAreaFollowsTheFramesSize) {
  Session& s = session();
  s.userMoveFrame({0, 0, 1016, 739});
  // A frame moved to 1016 by 739 must leave the document area at exactly this rectangle, so any
  // change to how the area is derived from the frame's size shows up here.
  EXPECT_EQ(os::windowManager().find(s.documentAreaHandle())->rect, (os::Rect{0, 56, 1000, 680}));
}

TEST_F(FrameTest, ApplicationWindowMustBeKnownToTheWindowManager) {
  Session& s = session();
  const os::HWND form = os::windowManager().create(os::WindowKind::Form, "ztLayerDocked", {});
  EXPECT_EQ(s.dialogOwner(), s.frameHandle());
  // The handle comes from a form the window manager really created; once it is set, dialogs are
  // owned by that form instead of the frame.
  s.doStatements("Set Application Window " + std::to_string(form));
  EXPECT_EQ(s.applicationWindow(), form);
  EXPECT_EQ(s.dialogOwner(), form);
  // A handle the window manager does not know is refused, and the earlier application window stays
  // in place.
  EXPECT_EQ(doError("Set Application Window 77"), "Window 77 does not exist.");
  EXPECT_EQ(s.applicationWindow(), form);
  // Zero clears the application window, so dialog ownership goes back to the frame.
  s.doStatements("Set Application Window 0");
  EXPECT_EQ(s.dialogOwner(), s.frameHandle());
}

using SettingsTest = SessionTest;

// Pairs a text with its expected answer; when evaluation fails, evalText puts "error: " before the
// error's text, so failures can be listed as answers too.
struct InfoCase {
  const char* text;
  const char* answer;
};

TEST_F(SettingsTest, SystemInfoAnswersItsCodes) {
  // Code 6 lies inside the range of known codes but fails exactly like 99, so a gap in the codes
  // counts as out of range. Lowercase names and a space inside the parentheses must also parse.
  const InfoCase cases[] = {{"SystemInfo(1)", "5"},
                            {"SystemInfo(2)", "750"},
                            {"systeminfo( 3)", "750"},
                            {"SystemInfo(4)", "F"},
                            {"SystemInfo(5)", "WindowsLatin1"},
                            {"SystemInfo(16)", "200"},
                            {"SystemInfo(6)", "error: SystemInfo: argument 1 out of range."},
                            {"SystemInfo(99)", "error: SystemInfo: argument 1 out of range."}};
  for (const InfoCase& c : cases) EXPECT_EQ(evalText(c.text), c.answer) << c.text;
}

TEST_F(SettingsTest, RuntimeEditionAnswersSystemInfo4True) {
  SessionConfig config;
  config.edition = SessionConfig::Edition::Runtime;
  // open() replaces the default session, so only this configuration's answer is seen.
  open(config);
  EXPECT_EQ(evalText("SystemInfo(4)"), "T");
}

TEST_F(SettingsTest, SessionInfoAnswersCoordSysAndUnitsAsSet) {
  EXPECT_EQ(evalText("SessionInfo(1)"), "CoordSys Earth Projection 1, 104");
  EXPECT_EQ(evalText("SessionInfo(2)"), "mi");
  EXPECT_EQ(evalText("SessionInfo(3)"), "sq mi");
  EXPECT_EQ(evalText("SessionInfo(4)"), "in");
  EXPECT_EQ(evalText("SessionInfo(5)"), "error: SessionInfo: argument 1 out of range.");

  // The cases run in order, each leaving its setting for the next. The answers are normalised:
  // keywords capitalised, a unit such as "M" lowercased to "m", and a bare Earth spelled out as
  // Projection 1, 104.
  const InfoCase cases[] = {
      {"Set coordsys layout units \"cm\"", "CoordSys Layout Units \"cm\""},
      {"Set Coordsys Earth", "CoordSys Earth Projection 1, 104"},
      {"Set CoordSys Earth Projection 8, 104, \"m\", 147, 0, 0.9996, 500000, 10000000",
       "CoordSys Earth Projection 8, 104, \"m\", 147, 0, 0.9996, 500000, 10000000"},
      {"set coordsys NonEarth Units \"M\" Bounds (0, 0) (1000, 500.5)",
       "CoordSys NonEarth Units \"m\" Bounds (0, 0) (1000, 500.5)"},
      {"Set coordsys earth", "CoordSys Earth Projection 1, 104"}};
  for (const InfoCase& c : cases) {
    session().doStatements(c.text);
    EXPECT_EQ(evalText("SessionInfo(1)"), c.answer) << c.text;
  }

  session().doStatements("set paper units \"cm\"");
  // Two Set clauses in one text must both apply, and "KM" is answered as "km".
  session().doStatements("Set Distance Units \"KM\" Set Area Units \"sq km\"");
  EXPECT_EQ(evalText("SessionInfo(4)"), "cm");
  EXPECT_EQ(evalText("SessionInfo(2)"), "km");
  EXPECT_EQ(evalText("SessionInfo(3)"), "sq km");
}

TEST_F(SettingsTest, UnknownUnitsAreRefusedAndChangeNothing) {
  // Each refusal names the unit and the kind of unit it was checked against; layout units are
  // checked as paper units.
  EXPECT_EQ(doError("set paper units \"yd\""), "Unit yd is not a paper unit.");
  EXPECT_EQ(doError("Set Distance Units \"sq mi\""), "Unit sq mi is not a distance unit.");
  EXPECT_EQ(doError("Set coordsys layout units \"km\""), "Unit km is not a paper unit.");
  // The defaults still answer after the refusals, so a refused statement applies nothing.
  EXPECT_EQ(evalText("SessionInfo(4)"), "in");
  EXPECT_EQ(evalText("SessionInfo(2)"), "mi");
  EXPECT_EQ(evalText("SessionInfo(1)"), "CoordSys Earth Projection 1, 104");
}

TEST_F(SettingsTest, FlagsAndNextDocumentAreStored) {
  Session& s = session();
  EXPECT_TRUE(s.progressBars());
  s.doStatements("set progressbars off");
  EXPECT_FALSE(s.progressBars());
  s.doStatements("Set ProgressBars On");
  EXPECT_TRUE(s.progressBars());
  EXPECT_TRUE(s.eventProcessing());
  s.doStatements("set event processing off");
  EXPECT_FALSE(s.eventProcessing());

  s.doStatements("Set Next Document Parent 131072 Style 1");
  ASSERT_TRUE(s.nextDocument());
  EXPECT_EQ(s.nextDocument()->parent, 131072u);
  EXPECT_EQ(s.nextDocument()->style, 1);
  // takeNextDocument consumes the setting: it answers true once and then false until another Set
  // Next Document.
  EXPECT_TRUE(s.takeNextDocument());
  EXPECT_FALSE(s.takeNextDocument());
  s.doStatements("Set Next Document Style 0");
  // Parent was not given this time, so it reads 0 rather than the 131072 from the earlier setting.
  EXPECT_EQ(s.nextDocument()->parent, 0u);
  EXPECT_EQ(s.nextDocument()->style, 0);
}

TEST_F(SettingsTest, SetStyleChangesTheCurrentStyles) {
  EXPECT_EQ(evalText("CurrentPen()"), "Pen (1,2,0)");
  session().doStatements("Set Style Pen (2,2,255) Brush MakeBrush(2, 65280, -1)");
  session().doStatements("Set Style Font (\"Times\",1,12,0) Symbol (36,255,14)");
  EXPECT_EQ(evalText("CurrentPen()"), "Pen (2,2,255)");
  // MakeBrush's third argument, -1, does not appear in the brush's text.
  EXPECT_EQ(evalText("CurrentBrush()"), "Brush (2,65280)");
  EXPECT_EQ(evalText("CurrentFont()"), "Font (\"Times\",1,12,0)");
  EXPECT_EQ(evalText("CurrentSymbol()"), "Symbol (36,255,14)");
  // The Pen clause comes before the bad Brush, yet the pen stays as it was, so the whole statement
  // is checked before any clause is applied.
  EXPECT_EQ(doError("Set Style Pen (3,2,0) Brush Pen (1,2,0)"), "Type mismatch");
  EXPECT_EQ(evalText("CurrentPen()"), "Pen (2,2,255)");
}

TEST_F(SettingsTest, NoteIsRecordedAsADialogAnsweredOk) {
  session().doStatements("Note \"Done\"");
  // Note is not shown. It is recorded on the transcript's Dialog channel with the message as its
  // preset and OK as its answer, owned by the frame.
  const auto dialogs = session().transcript().filter(Channel::Dialog);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0]->text, "note");
  EXPECT_EQ(dialogs[0]->preset, "Done");
  EXPECT_EQ(dialogs[0]->answer, "OK");
  EXPECT_EQ(dialogs[0]->owner, session().frameHandle());
}

TEST_F(SettingsTest, ProgramsOwnTextsParseAndRun) {
  session().doStatements("Dim tmp as Integer");
  const char* texts[] = {"set event processing off",
                         "set event processing on",
                         "Set event processing on",
                         "set progressbars off",
                         "Set progressbars on",
                         "statusbar hide",
                         "statusbar Show",
                         "Set Application Window 0",
                         "Set Next Document Parent 131072 Style 1",
                         "Set Next Document Style 0",
                         "Set coordsys earth",
                         "Set coordsys layout units \"cm\"",
                         "set paper units \"cm\"",
                         "set window Info hide",
                         "set window Info show",
                         "Print time(24) + \" Processing poly  1 /  12\"",
                         "Print time(24) & \" No regions in boundary table\"",
                         "Create Buttonpad \"Callback\" As Pushbutton ID 2001 Calling OLE "
                         "\"RunCommand\" Pushbutton ID 2002 Calling OLE \"RunCommand\" hide ",
                         "Alter Buttonpad \"Callback\" Destroy",
                         "Create Buttonpad \"Callback\" As Pushbutton ID 2001 Calling OLE "
                         "\"RunCommand\" hide "};
  // Every text must run without error. The second Create Buttonpad "Callback" succeeds only
  // because the Alter ... Destroy before it removed the first pad, since a duplicate pad name is
  // refused.
  for (const char* text : texts) EXPECT_EQ(doError(text), "") << text;
}

using UtilityWindowTest = SessionTest;

TEST_F(UtilityWindowTest, PrintAppendsToTheMessageWindowAndOpensIt) {
  Session& s = session();
  // The Message window starts closed, and the first Print opens it.
  EXPECT_FALSE(s.windowOpen(kMessageWindow));
  s.doStatements("Print \"Computing boundary shades for \" + Str$( 12)");
  s.doStatements("Print 1.5");
  EXPECT_TRUE(s.windowOpen(kMessageWindow));
  EXPECT_EQ(s.messageLines(),
            (std::vector<std::string>{"Computing boundary shades for 12", "1.5"}));
}

// A long run of Prints: the window keeps its last lines, never more than twice its bound,
// and counts every line.
TEST_F(UtilityWindowTest, MessageWindowKeepsABoundedHistory) {
  Session& s = session();
  const size_t total = 2 * Session::kLinesKept + 500;
  for (size_t k = 1; k <= total; ++k) s.print("line " + std::to_string(k));
  EXPECT_EQ(s.messagesPrinted(), total);
  const auto& lines = s.messageLines();
  EXPECT_GE(lines.size(), Session::kLinesKept);
  EXPECT_LE(lines.size(), 2 * Session::kLinesKept);
  EXPECT_EQ(lines.back(), "line " + std::to_string(total));
  EXPECT_EQ(lines.front(), "line " + std::to_string(total - lines.size() + 1));
}

TEST_F(UtilityWindowTest, SetOpenAndCloseWindowShowAndHideUtilityWindows) {
  Session& s = session();
  // At the start only the main window is counted.
  EXPECT_EQ(evalText("NumAllWindows()"), "1");
  s.doStatements("set window Info show");
  EXPECT_TRUE(s.windowOpen(kInfoWindow));
  EXPECT_EQ(evalText("NumAllWindows()"), "2");
  s.doStatements("set window Info hide");
  EXPECT_FALSE(s.windowOpen(kInfoWindow));
  // Two Open Window clauses in one text open two windows.
  s.doStatements("Open Window Legend Open Window Message");
  EXPECT_EQ(evalText("NumAllWindows()"), "3");
  s.doStatements("Close Window Legend");
  // 1003 is the Message window: it was the other window opened above, and closing it brings the
  // count back to 1.
  s.doStatements("Close Window 1003");
  EXPECT_EQ(evalText("NumAllWindows()"), "1");
  // 1011 is the main window, which is counted but cannot be closed. 4101 fails differently because
  // no document windows exist here.
  EXPECT_EQ(doError("Close Window 1011"), "Window 1011 cannot be closed.");
  EXPECT_EQ(doError("Close Window 4101"), "Window 4101 does not exist.");
}

TEST_F(UtilityWindowTest, SetWindowPlacesAUtilityWindowInPaperUnits) {
  Session& s = session();
  s.doStatements("set paper units \"cm\"");
  // Each Units applies only to the value before it. Position is in inches at 96 per inch: 2.54
  // gives 243.84, rounded to 244, and 1 gives 96. Width has no Units, so it takes the session's
  // cm: 5.08 cm is 2 in, which is 192. Height is 10 mm, about 37.8, rounded to 38.
  s.doStatements(
      "Set Window Message Position (2.54, 1) Units \"in\" Width 5.08 Height 10 Units \"mm\"");
  const UtilityWindow* m = s.utility(kMessageWindow);
  EXPECT_EQ(m->x, 244);
  EXPECT_EQ(m->y, 96);
  EXPECT_EQ(m->width, 192);
  EXPECT_EQ(m->height, 38);
  // Placing a window does not open it.
  EXPECT_FALSE(m->open);
  EXPECT_EQ(doError("Set Window Message Width 2 Units \"km\" Show"),
            "Unit km is not a paper unit.");
  // The refused statement carried Show, yet the window stays closed.
  EXPECT_FALSE(s.utility(kMessageWindow)->open);
}

TEST_F(UtilityWindowTest, InfoAndMessageOpenAtStartWhenConfigured) {
  SessionConfig config;
  config.infoOpenAtStart = true;
  config.messageOpenAtStart = true;
  Session& s = open(config);
  EXPECT_TRUE(s.windowOpen(kInfoWindow));
  EXPECT_TRUE(s.windowOpen(kMessageWindow));
  // Main, Info and Message make three.
  EXPECT_EQ(evalText("NumAllWindows()"), "3");
}

using WindowListTest = SessionTest;

TEST_F(WindowListTest, CountsAndIdsWalkDocumentsUtilitiesPadsThenTheMainWindow) {
  Session& s = session();
  FakeDocuments docs;
  docs.ids = {4101, 4102};
  docs.front = 4102;
  // docs is a local, but the session is kept by the fixture, so it is detached at the end before
  // docs goes out of scope.
  s.setDocumentWindows(&docs);
  // Print opens the Message window, so this text opens two utility windows.
  s.doStatements("Open Window Info Print \"x\"");
  s.doStatements(
      "Create ButtonPad \"Callback\" As PushButton ID 2001 Calling OLE \"RunCommand\" Hide");

  // NumWindows counts only documents. NumAllWindows adds Message, Info, the hidden pad and the
  // main window, for six.
  EXPECT_EQ(evalText("NumWindows()"), "2");
  EXPECT_EQ(evalText("NumAllwindows()"), "6");
  EXPECT_EQ(evalText("FrontWindow()"), "4102");
  // 0 means the front document, a small positive number the document at that 1-based position, and
  // an id of an open window answers itself.
  EXPECT_EQ(evalText("WindowID(0)"), "4102");
  EXPECT_EQ(evalText("WindowID(frontwindow())"), "4102");
  EXPECT_EQ(evalText("WindowID( 1)"), "4101");
  EXPECT_EQ(evalText("WindowID(1008)"), "1008");
  // Negative arguments walk every window in order: documents, utility windows, pads, then the main
  // window.
  const char* walk[] = {"4101", "4102", "1003", "1008", "3001", "1011"};
  for (int k = 0; k < 6; ++k)
    EXPECT_EQ(evalText("WindowId(-" + std::to_string(k + 1) + ")"), walk[k]) << k;
  EXPECT_EQ(evalText("WindowID(-7)"), "error: Window -7 does not exist.");
  // 3 is past the two documents, and 1009 is not an open utility window.
  EXPECT_EQ(evalText("WindowID(3)"), "error: Window 3 does not exist.");
  EXPECT_EQ(evalText("WindowID(1009)"), "error: Window 1009 does not exist.");

  // A small number in Close Window also means a document position, so the first document is closed
  // through docs.
  s.doStatements("Close Window  1");
  EXPECT_EQ(docs.ids, (std::vector<int32_t>{4102}));
  s.setDocumentWindows(nullptr);
}

TEST_F(WindowListTest, WithoutWindowsThereIsNoFrontWindow) {
  EXPECT_EQ(evalText("NumWindows()"), "0");
  EXPECT_EQ(evalText("FrontWindow()"), "0");
  EXPECT_EQ(evalText("WindowID(0)"), "error: Window 0 does not exist.");
  // Even with nothing open, the walk still reaches the main window.
  EXPECT_EQ(evalText("WindowID(-1)"), "1011");
}

TEST_F(WindowListTest, DocumentWindowIdsStartAtTheConfiguredIdAndAreNeverReused) {
  SessionConfig config;
  config.firstWindowId = 5001;
  Session& s = open(config);
  // Ids are handed out one after another from the configured start.
  EXPECT_EQ(s.allocateWindowId(), 5001);
  EXPECT_EQ(s.allocateWindowId(), 5002);
}

using ButtonPadTest = SessionTest;

TEST_F(ButtonPadTest, PadsTakeIdsFrom3001NeverReused) {
  Session& s = session();
  s.doStatements(
      "Create Buttonpad \"Callback\" As Pushbutton ID 2001 Calling OLE \"RunCommand\" Pushbutton "
      "ID 2002 Calling OLE \"RunCommand\" hide ");
  ASSERT_EQ(s.buttonPads().size(), 1u);
  const ButtonPad& pad = s.buttonPads()[0];
  // The pad is the first one, yet gets 3001, and "hide" at the end keeps it hidden.
  EXPECT_EQ(pad.id, 3001);
  EXPECT_FALSE(pad.shown);
  ASSERT_EQ(pad.buttons.size(), 2u);
  EXPECT_EQ(pad.buttons[1].id, 2002);
  EXPECT_EQ(pad.buttons[1].oleMethod, "RunCommand");

  // The pad's name is matched without regard to case.
  s.doStatements("Alter Buttonpad \"callback\" Destroy");
  EXPECT_TRUE(s.buttonPads().empty());
  s.doStatements(
      "Create ButtonPad \"Tools\" As Separator ToolButton Calling OLE \"Pick\" ID 7 Icon 3 "
      "HelpMsg \"Pick\\nPick\" Title \"Tools\" Width 2 Position (1, 2)");
  // The destroyed pad's 3001 is not handed out again. The Separator takes button index 0, so the
  // ToolButton is at index 1, and with no Hide clause the pad starts shown.
  EXPECT_EQ(s.buttonPads()[0].id, 3002);
  EXPECT_TRUE(s.buttonPads()[0].shown);
  EXPECT_EQ(s.buttonPads()[0].buttons[1].id, 7);
  s.doStatements("Alter ButtonPad \"Tools\" Hide");
  EXPECT_FALSE(s.buttonPads()[0].shown);
  // A hidden pad still answers WindowID.
  EXPECT_EQ(evalText("WindowID(3002)"), "3002");
}

TEST_F(ButtonPadTest, RefusedPadsChangeNothing) {
  Session& s = session();
  s.doStatements("Create ButtonPad \"Callback\" As PushButton ID 2001 Calling OLE \"RunCommand\"");
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"Alter ButtonPad \"Other\" Destroy", "ButtonPad Other does not exist."},
      {"Alter ButtonPad \"Other\" Show", "ButtonPad Other does not exist."},
      {"Create ButtonPad \"CALLBACK\" As PushButton ID 2003", "ButtonPad CALLBACK already exists."},
      {"Create ButtonPad \"Menus\" As PushButton ID 5 Calling vq_handler",
       "Statement Calling vq_handler is not supported by the simulated MapInfo."},
      {"Create ButtonPad \"Menus\" Title \"x\"", "Found [Title] while searching for [As]."},
      {"Create ButtonPad \"Menus\" As Title \"x\"",
       "Found [Title] while searching for [PushButton, ToggleButton, ToolButton or Separator]."},
  };
  // The cases run on one session in turn, so each refusal must leave the pad list as it was.
  for (const auto& c : cases) EXPECT_EQ(doError(c.text), c.error) << c.text;
  ASSERT_EQ(s.buttonPads().size(), 1u);
  EXPECT_EQ(s.buttonPads()[0].name, "Callback");
}

using MenuCommandTest = SessionTest;

TEST_F(MenuCommandTest, UnknownCommandsAreNotSupported) {
  EXPECT_EQ(doError("Run Menu Command 999 "), "Menu command 999 is not supported.");
  // The statement and the direct call report the same error.
  EXPECT_EQ(errorOf([&] { session().runMenuCommand(812); }), "Menu command 812 is not supported.");
}

TEST_F(MenuCommandTest, CommandsAddedByOtherPartsRun) {
  int ran = 0;
  session().addMenuCommand(304, [&] { ++ran; });
  // Extra spaces and the optional ID keyword must not matter; each of the three forms runs the
  // command once.
  session().doStatements("Run Menu Command  304");
  session().doStatements("Run Menu Command ID 304");
  session().runMenuCommand(304);
  EXPECT_EQ(ran, 3);
}

using FolderTest = SessionTest;

TEST_F(FolderTest, CurrentFolderStartsAtTheStartFolderAndChangesOnlyToAFolder) {
  const std::filesystem::path root = std::filesystem::temp_directory_path() / "session_folder_test";
  std::filesystem::create_directories(root / "wor");
  SessionConfig config;
  config.startFolder = root;
  Session& s = open(config);
  EXPECT_EQ(s.currentFolder(), root);
  // A relative name resolves against the current folder.
  EXPECT_TRUE(s.setCurrentFolder("wor"));
  EXPECT_EQ(s.currentFolder(), root / "wor");
  // A folder that does not exist is refused, and the current folder is kept.
  EXPECT_FALSE(s.setCurrentFolder(root / "missing"));
  EXPECT_EQ(s.currentFolder(), root / "wor");
  // A backslash is accepted as the separator. The folder is removed at the end even when an
  // expectation fails, since EXPECT does not stop the test.
  EXPECT_TRUE(s.setCurrentFolder(root.string() + "\\wor"));
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace standins::mapinfo
