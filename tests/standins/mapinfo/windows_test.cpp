// Document windows: ids from 4101 never reused, positions in creation order, titles with their
// ":2" suffixes, the front window, geometry and states in paper units, Set Next Document,
// WindowInfo codes, closing, clone window and the map tools.
#include <gtest/gtest.h>

#include <string>

#include "maps_fixture.h"
#include "platform/automation/error.h"
#include "platform/os/window_manager.h"
#include "standins/mapinfo/errors.h"

namespace standins::mapinfo {
namespace {

namespace os = platform::os;
using testing_support::MapsTest;

using WindowsTest = MapsTest;

TEST_F(WindowsTest, IdsStartAt4101AreNeverReusedAndPositionsFollowCreation) {
  Session& s = startWithMap();
  s.doStatements("Browse * From States");
  s.doStatements("Layout");
  // startWithMap's map is 4101, the browser 4102 and the layout 4103.
  EXPECT_EQ(s.eval("NumWindows()"), "3");
  EXPECT_EQ(s.eval("WindowID( 3)"), "4103");
  // The newest window is the front one.
  EXPECT_EQ(s.eval("FrontWindow()"), "4103");
  s.doStatements("Set window  4101 front");
  // WindowID(0) names the front window, and position 1 still names 4101 because positions follow
  // creation order, not z-order.
  EXPECT_EQ(s.eval("WindowID(0)"), "4101");
  EXPECT_EQ(s.eval("WindowID( 1)"), "4101");  // fronting does not renumber
  s.doStatements("Close window  4102");
  s.doStatements("Map From Roads");
  // After 4102 closes, the positions hold 4101, 4103 and 4104. The new map takes 4104 rather than
  // reusing 4102.
  EXPECT_EQ(s.eval("windowinfo( 3, 13)"), "4104");
  EXPECT_EQ(s.eval("WindowID(frontwindow())"), "4104");
  EXPECT_EQ(s.eval("NumAllwindows()"), "4");  // three documents and the main window
  // evalText renders a failure as "error: " plus its message, so errors can be compared like
  // answers.
  EXPECT_EQ(evalText("WindowInfo(4102, 1)"), "error: Window 4102 does not exist.");
}

TEST_F(WindowsTest, TitlesFollowTheirTablesAndTakeSuffixesWhenTaken) {
  Session& s = startWithMap();
  // Two maps of the same tables: the second title takes the ":2" suffix.
  s.doStatements("Map from States,Roads");
  s.doStatements("Map from States,Roads");
  s.doStatements("Browse Name, Population From States");
  s.doStatements("Layout");
  // As these cases show, code 1 is the title, 3 the type (1 map, 2 browser, 3 layout), 10 the
  // window's table (empty for the three-table map) and 13 the id. Code 2 is refused.
  const std::pair<const char*, const char*> cases[] = {
      {"WindowInfo( 1, 1)", "Cities,Roads,States Map"},
      {"WindowInfo( 2, 1)", "States,Roads Map"},
      {"WindowInfo( 3, 1)", "States,Roads Map:2"},
      {"WindowInfo( 4, 1)", "States Browser"},
      {"WindowInfo( 5, 1)", "Layout:1"},
      {"WindowInfo( 4101, 3)", "1"},
      {"WindowInfo( 4104, 3)", "2"},
      {"WIndowInfo( 4105, 3)", "3"},
      {"WindowInfo( 4101, 10)", ""},
      {"WindowInfo( 4104, 10)", "States"},
      {"WindowInfo( 4105, 10)", "Layout1"},
      {"WindowInfo( 4105, 13)", "4105"},
      {"WindowInfo( 4105, 2)", "error: WindowInfo: argument 2 out of range."},
  };
  for (const auto& [text, answer] : cases) EXPECT_EQ(evalText(text), answer) << text;
  // An explicit Title replaces the derived one.
  s.doStatements("Set Window 4102 Title \"Mine\"");
  EXPECT_EQ(s.eval("WindowInfo(4102, 1)"), "Mine");
  EXPECT_EQ(doError("Browse Nosuch From States"), "Variable or Field Nosuch not defined.");
  // The layout's own table answers 1 for TableInfo code 3.
  EXPECT_EQ(s.eval("TableInfo(Layout1, 3)"), "1");
}

TEST_F(WindowsTest, GeometryIsSetAndAnsweredInPaperUnitsInsideTheDocumentArea) {
  Session& s = startWithMap();
  s.doStatements("set paper units \"cm\"");
  // 2.54 cm is one inch, which the window manager record below shows as a left of 96 pixels.
  s.doStatements("Set window  4101 Position ( 2.54, 1.27)");
  EXPECT_EQ(s.eval("WIndowInfo( 4101, 6)"), "2.54");
  EXPECT_EQ(s.eval("WindowInfo( 4101, 7)"), "1.27");
  s.doStatements("Set window  4101 width  12.7");
  s.doStatements("Set window  4101 height  8.4");
  EXPECT_EQ(s.eval("windowinfo( 4101, 4)"), "12.7");
  // 8.4 cm is 317.48 pixels. The height is kept in whole pixels, so it reads back only within half
  // a pixel (2.54/96/2 cm).
  EXPECT_NEAR(evalNumber("WindowInfo( 4101, 5)"), 8.4, 2.54 / 96 / 2);
  // Height and Width in one statement both take effect.
  s.doStatements("Set window  4101 height  10.58 width  25.4");
  EXPECT_EQ(s.eval("WindowInfo( 4101, 4)"), "25.4");
  // A Units clause overrides the paper units for its own value, so 26 mm reads back as 2.6 cm.
  s.doStatements(
      "set window  4101 width 26 units \"mm\" height 17 units \"mm\" title \" \" "
      "sysmenuclose off");
  EXPECT_NEAR(evalNumber("WindowInfo( 4101, 4)"), 2.6, 2.54 / 96 / 2);
  EXPECT_EQ(s.eval("WindowInfo( 4101, 1)"), " ");
  // sysmenuclose off is answered as F by code 16.
  EXPECT_EQ(s.eval("WindowInfo( 4101, 16)"), "F");
  // The record in the window manager: a child of MapInfo's document area, in pixels.
  const os::WindowRecord* r =
      os::windowManager().find(static_cast<os::HWND>(evalNumber("WindowInfo(4101, 12)")));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->parent, s.documentAreaHandle());
  EXPECT_EQ(r->rect.left, 96);
  // 2.6 cm is 1.0236 in, or 98.27 pixels, stored as 98.
  EXPECT_EQ(r->rect.width(), 98);
}

TEST_F(WindowsTest, StatesMinMaxRestoreAndPositionRestoreInOneStatement) {
  Session& s = startWithMap();
  s.doStatements("Set window  4101 Max");
  // Code 9 answers the state: 2 maximised, 1 minimised, 0 restored.
  EXPECT_EQ(s.eval("WindowInfo( 4101, 9)"), "2");
  const os::WindowRecord* area = os::windowManager().find(s.documentAreaHandle());
  // A maximised window fills the document area, so its width in inches is the area's pixel width
  // over 96.
  EXPECT_NEAR(evalNumber("WindowInfo( 4101, 4)"), area->rect.width() / 96.0, 1e-9);
  s.doStatements("Set window  4101 Min");
  EXPECT_EQ(s.eval("WindowInfo( 4101, 9)"), "1");
  s.doStatements("Set window  4101 Max");
  // Position and Restore in one statement leave the window restored at the new place.
  s.doStatements("Set window  4101 position (0,0) RESTORE");
  EXPECT_EQ(s.eval("WindowInfo( 4101, 9)"), "0");
  EXPECT_EQ(s.eval("WindowInfo( 4101, 6)"), "0");
  EXPECT_EQ(s.eval("WindowInfo( 4101, 7)"), "0");
  // A Map statement carries its own Position, Width, Height and state clauses.
  s.doStatements("Map From States Position (1, 0.5) Width 3 Height 2 Min");
  EXPECT_EQ(s.eval("WindowInfo( 4102, 9)"), "1");
  EXPECT_EQ(s.eval("WindowInfo( 4102, 6)"), "1");
  EXPECT_EQ(s.eval("WindowInfo( 4102, 4)"), "3");
  EXPECT_EQ(doError("Set window  9999 front"), "Window 9999 does not exist.");
  // A bare Set Window lists every clause it would have accepted.
  EXPECT_EQ(doError("Set window  4101"),
            "Found [end of statement] while searching for [Front, Min, Max, Restore, Position, "
            "Width, Height or Title].");
  // Printer settings are accepted and ignored.
  s.doStatements("Set Window 4101 Printer Name \"x\" Orientation Portrait Copies 1");
}

TEST_F(WindowsTest, NextDocumentMakesTheWindowAChildOfTheOutsideParentOnce) {
  Session& s = startWithMap();
  os::WindowManager& wm = os::windowManager();
  // An outside form with a 300 by 200 pixel child box, standing in for a host's container.
  const os::HWND form = wm.create(os::WindowKind::Form, "ztLayerDocked", {0, 0, 600, 400});
  const os::HWND box = wm.create(os::WindowKind::Child, "picture", {10, 10, 310, 210}, form);
  // The handle number makes the box the parent of the next document window only.
  s.doStatements("Set Next Document Parent " + std::to_string(box) + " Style 1");
  s.doStatements("map from States min");
  const auto handle = static_cast<os::HWND>(evalNumber("WindowInfo(4102, 12)"));
  ASSERT_NE(wm.find(handle), nullptr);
  EXPECT_EQ(wm.find(handle)->parent, box);
  // The parent's whole client area, answered relative to it.
  EXPECT_EQ(s.eval("WindowInfo(4102, 6)"), "0");
  // Filling the box's client area, 300 pixels over 96 is 3.125 inches, with the position taken
  // relative to the box.
  EXPECT_EQ(s.eval("WindowInfo(4102, 4)"), "3.125");
  EXPECT_EQ(s.eval("WindowInfo(4102, 9)"), "1");
  // Used once.
  s.doStatements("Map From Roads");
  EXPECT_EQ(wm.find(static_cast<os::HWND>(evalNumber("WindowInfo(4103, 12)")))->parent,
            s.documentAreaHandle());
  // Windows inside an outside parent go with the session, the parent stays.
  session_.reset();
  EXPECT_EQ(wm.find(handle), nullptr);
  EXPECT_NE(wm.find(box), nullptr);
  Session& again = start();
  again.doStatements("Open Table \"States\"");
  // An unknown parent fails the whole statement, so no map is made and States is left in no
  // window.
  EXPECT_EQ(doError("Set Next Document Parent 12345 Style 1 Map From States"),
            "Window 12345 does not exist.");
  EXPECT_EQ(again.eval("NumWindows()"), "0");
  EXPECT_EQ(again.eval("TableInfo(States, 31)"), "0");
}

TEST_F(WindowsTest, UtilityWindowsAnswerWindowInfo) {
  Session& s = startWithMap();
  // While hidden, 1008 answers only code 11 (visible, F). Other codes report it as missing.
  EXPECT_EQ(s.eval("WindowInfo( 1008, 11)"), "F");
  EXPECT_EQ(evalText("WindowInfo( 1008, 1)"), "error: Window 1008 does not exist.");
  s.doStatements("set window Info show");
  EXPECT_EQ(s.eval("WindowInfo( 1008, 11)"), "T");
  EXPECT_EQ(s.eval("WindowInfo( 1008, 3)"), "1008");
  // Print brings up window 1003, titled Message.
  s.doStatements("Print \"x\"");
  EXPECT_EQ(s.eval("WindowInfo(1003, 1)"), "Message");
  EXPECT_EQ(s.eval("WindowInfo(1011, 3)"), "1011");
  // Window 1011 answers the session's frame handle.
  EXPECT_EQ(s.eval("WindowInfo(1011, 12)"), std::to_string(s.frameHandle()));
}

TEST_F(WindowsTest, ClosingAWindowDropsItsOwnTablesAndFrontsTheNext) {
  Session& s = startWithMap();
  s.doStatements("Layout");
  s.doStatements("Map From States");
  s.doStatements("Set Window 4102 Front");
  // Closing the layout also closes its table Layout1.
  s.doStatements("Close window  4102");
  EXPECT_EQ(s.eval("FrontWindow()"), "4103");
  EXPECT_EQ(evalText("TableInfo(Layout1, 1)"), "error: Table Layout1 is not open.");
  // Closing the second map drops its cosmetic table Cosmetic2, while States stays open and is
  // still shown by 4101.
  s.doStatements("Close Window 4103");
  EXPECT_EQ(s.eval("FrontWindow()"), "4101");
  EXPECT_EQ(evalText("TableInfo(\"Cosmetic2\", 1)"), "error: Table Cosmetic2 is not open.");
  EXPECT_EQ(s.eval("TableInfo(States, 31)"), "1");
  // Close All leaves no document windows, and FrontWindow then answers 0.
  s.doStatements("Close All");
  EXPECT_EQ(s.eval("NumWindows()"), "0");
  EXPECT_EQ(s.eval("FrontWindow()"), "0");
}

TEST_F(WindowsTest, CloneWindowCopiesLayersSettingsAndViewAtTheFrontWindowsPlace) {
  Session& s = startWithMap();
  s.doStatements(
      "Set Map Window 4101 center (147,-35) zoom 321 Layer 2 Display Off Label "
      "Position Above");
  s.doStatements("Set Window 4101 Position (1,1) Width 4 Height 3");
  // Command 811 clones the front map, 4101, into 4102, whose title takes the ":2" suffix.
  s.runMenuCommand(811);
  EXPECT_EQ(s.eval("WindowID(0)"), "4102");
  EXPECT_EQ(s.eval("WindowInfo(4102, 1)"), "Cities,Roads,States Map:2");
  // Codes 4 to 7 (size and position) match, so the clone sits exactly where the front window was.
  for (int code : {4, 5, 6, 7})
    EXPECT_EQ(s.eval("WindowInfo(4102, " + std::to_string(code) + ")"),
              s.eval("WindowInfo(4101, " + std::to_string(code) + ")"))
        << code;
  for (int code : {1, 3, 4, 9})
    EXPECT_EQ(s.eval("MapperInfo(4102, " + std::to_string(code) + ")"),
              s.eval("MapperInfo(4101, " + std::to_string(code) + ")"))
        << code;
  // The clone carries layer 2's settings as changed on 4101 above.
  EXPECT_EQ(s.eval("LayerInfo(4102, 2, 9)"), "0");
  EXPECT_EQ(s.eval("LayerInfo(4102, 2, 20)"), "2");
  // Layer 0 of the clone is its own cosmetic table, Cosmetic2.
  EXPECT_EQ(s.eval("LayerInfo(4102, 0, 1)"), "Cosmetic2");
  // Roads is now shown by both maps.
  EXPECT_EQ(s.eval("TableInfo(Roads, 31)"), "2");
  s.doStatements("Layout");
  // With a layout in front, cloning is refused.
  EXPECT_EQ(errorOf([&] { s.runMenuCommand(811); }), "Window 4103 is not a Map window.");
}

TEST_F(WindowsTest, MapToolsAreTheFrontMapsState) {
  Session& s = startWithMap();
  // Each tool command becomes the front map's view.tool, with the last one winning.
  for (int32_t tool : {1702, 1705, 1706, 1701}) {
    s.runMenuCommand(tool);
    EXPECT_EQ(map().view.tool, tool);
  }
  s.doStatements("Layout");
  EXPECT_EQ(errorOf([&] { s.runMenuCommand(1702); }), "Window 4102 is not a Map window.");
}

TEST_F(WindowsTest, FindSelectionFrontsAndZoomsTheMapShowingItElseBrowsesIt) {
  Session& s = startWithMap();
  s.doStatements("Layout");
  // Without a selection, command 306 is refused even before a map is looked for.
  EXPECT_EQ(errorOf([&] { s.runMenuCommand(306); }), "Menu command 306 needs a selection.");
  s.doStatements("Select * from States where rowid = 2");
  s.doStatements("Run Menu Command  306");
  // The selected States row is shown by 4101, so that map comes to the front.
  EXPECT_EQ(s.eval("FrontWindow()"), "4101");
  s.doStatements("Fetch rec 2 from States");
  // The map's MapperInfo code 3 equals the midpoint of the object's geography values 1 and 3.
  EXPECT_NEAR(evalNumber("MapperInfo(4101, 3)"),
              (evalNumber("ObjectGeography(States.obj, 1)") +
               evalNumber("ObjectGeography(States.obj, 3)")) / 2,
              1e-9);
  s.doStatements("Close Window 4101");
  s.doStatements("Select * from Cities where rowid = 1");
  // With no map left showing Cities, the command opens a browser (type 2) of the selection's
  // table.
  s.runMenuCommand(306);
  EXPECT_EQ(s.eval("WindowInfo(FrontWindow(), 3)"), "2");
  EXPECT_EQ(s.eval("WindowInfo(FrontWindow(), 10)"), s.eval("SelectionInfo(2)"));
}

TEST_F(WindowsTest, UserActionsActivateCloseAndDeleteLayoutFrames) {
  Session& s = startWithMap();
  s.doStatements("Layout");
  s.doStatements("Create Frame (0,0) (2,2) From Window 4101");
  s.windows().userActivate(4101);
  EXPECT_EQ(s.eval("FrontWindow()"), "4101");
  // Deleting a frame marks its row not live but keeps the row, so rowCount stays 1.
  s.windows().userDeleteLayoutObject(4102, 1);
  EXPECT_FALSE(s.tables().find("Layout1")->isLive(1));
  EXPECT_EQ(s.tables().find("Layout1")->rowCount(), 1);
  s.windows().userClose(4101);
  EXPECT_EQ(s.eval("NumWindows()"), "1");
  // Each user action is written to the transcript on the UserAction channel, in order.
  EXPECT_EQ(s.transcript().texts(Channel::UserAction),
            (std::vector<std::string>{"activate window 4101", "delete object 1 of layout 4102",
                                      "close window 4101"}));
}

// A layout keeps its frames in inches; MapBasic reads and writes them in the session's paper
// units once the coordsys is the layout's.
TEST_F(WindowsTest, LayoutObjectsAreReadAndWrittenInTheSessionsPaperUnits) {
  // One case per paper unit. Each case checks values read in those units and the stored value read
  // back in inches.
  const struct {
    const char* units;
    const char* x1;       // ObjectGeography(obj, 1) of a frame at 0.5 in
    const char* centreX;  // CentroidX of the frame 0.5 in to 2.5 in
    const char* moved;    // x1 after it is set to 2 in those units, read in inches
  } cases[] = {
      {"in", ".5", "1.5", "2"},
      {"cm", "1.27", "3.81", ".787402"},
      {"mm", "12.7", "38.1", ".07874"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.units);
    // Each case starts a fresh session, so unit settings never carry over.
    Session& s = startWithMap();
    s.doStatements("Layout");
    s.doStatements("Create Frame (0.5,0.5) (2.5,1.5) From Window 4101");
    s.doStatements(std::string("Set CoordSys Layout Units \"") + c.units + "\"");
    s.doStatements("Select * from Layout1 where rowid = 1 into ~vqtemp noselect");
    s.doStatements("Fetch first from ~vqtemp");
    EXPECT_EQ(s.eval("format$(ObjectGeography(~vqtemp.obj, 1), \"###.######\")"), c.x1);
    EXPECT_EQ(s.eval("format$(CentroidX(~vqtemp.obj), \"###.######\")"), c.centreX);
    s.doStatements("Dim o As Object");
    s.doStatements("o = ~vqtemp.obj");
    // Geography 1 is set in the current units, and the change only reaches the table through the
    // Update below.
    s.doStatements("Alter Object o Geography 1, 2");
    // Updating through the query writes the frame back into Layout1.
    s.doStatements("Update ~vqtemp set obj = o where rowid = 1");
    // Switching back to inches reads the value as stored.
    s.doStatements("Set CoordSys Layout Units \"in\"");
    s.doStatements("Fetch first from Layout1");
    EXPECT_EQ(s.eval("format$(ObjectGeography(Layout1.obj, 1), \"###.######\")"), c.moved);
  }
}

// Alter Object ... Info 4 points a frame at another window: the frame shows its title, and
// follows it as a frame made from it does; a window that does not exist is refused.
TEST_F(WindowsTest, AlterObjectInfo4PointsAFrameAtAnotherWindow) {
  Session& s = startWithMap();
  s.doStatements("Map From States");
  s.doStatements("Layout");
  s.doStatements("Create Frame (0.5,0.5) (2.5,1.5) From Window 4101");
  s.doStatements("Select * from Layout1 where rowid = 1 into ~vqtemp noselect");
  s.doStatements("Fetch first from ~vqtemp");
  s.doStatements("Dim o As Object");
  s.doStatements("o = ~vqtemp.obj");
  // Info 4 retargets the frame from 4101 to the new map 4102.
  s.doStatements("Alter Object o Info 4, 4102");
  s.doStatements("Update ~vqtemp set obj = o where rowid = 1");
  s.doStatements("Fetch first from Layout1");
  EXPECT_EQ(s.eval("ObjectInfo(Layout1.obj, 4)"), "4102");
  // Code 6 follows the target window's title.
  EXPECT_EQ(s.eval("ObjectInfo(Layout1.obj, 6)"), s.eval("WindowInfo(4102, 1)"));
  // A window id that does not exist raises rather than being stored.
  EXPECT_THROW(s.doStatements("Alter Object o Info 4, 4999"), platform::Error);
}

}  // namespace
}  // namespace standins::mapinfo
