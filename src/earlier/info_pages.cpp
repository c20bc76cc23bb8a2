// The information pages' texts. A titled page: eleven blanks, the title and one blank, an empty
// line, then its paragraphs one empty line apart, with no line break after the last. The MapX
// page and the limitations page have forms of their own (below).
#include "earlier/info_pages.h"

#include <initializer_list>
#include <string_view>

#include "earlier/services.h"
#include "platform/app.h"

namespace tessaly::info_pages {
namespace {

// Every page breaks its lines with CR LF; none of these texts uses a lone LF.
constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kTitleIndent = "           ";  // eleven blanks

// Puts `between` only between paragraphs, never before the first or after the last, and an empty
// list gives an empty string. The test looks at the text built so far, so an empty first paragraph
// gets no separator after it. With "\r\n\r\n", {"", "a"} gives "a", while {"a", "", "b"} gives
// "a", four CR LF pairs, then "b".
std::string joined(std::initializer_list<std::string_view> paragraphs, std::string_view between) {
  std::string text;
  for (std::string_view p : paragraphs) {
    if (!text.empty()) text += between;
    text += p;
  }
  return text;
}

// Worked case: titled("T", {"a", "b"}) gives eleven blanks, "T ", two CR LF, "a", two CR LF, "b".
// The page ends on its last paragraph's text, so nothing trails it in the text box.
std::string titled(std::string_view title, std::initializer_list<std::string_view> paragraphs) {
  std::string page = std::string(kTitleIndent) + std::string(title) + " ";
  page += std::string(kCrLf) + std::string(kCrLf);
  return page + joined(paragraphs, "\r\n\r\n");
}

// A section of the limitations page: its heading, a line of "=" under the heading's words, and
// its paragraphs a line each.
std::string section(std::string_view heading, std::initializer_list<std::string_view> lines) {
  // Both lines start with one blank so that the underline sits under the heading's words. The
  // underline has one "=" per byte of the heading, four for "MapX". The lines are joined with a
  // single CR LF and the section ends with one, so no empty line separates a section's lines, and
  // none follows the section unless the caller adds it.
  std::string text = " " + std::string(heading) + "\r\n";
  text += " " + std::string(heading.size(), '=') + "\r\n";
  return text + joined(lines, kCrLf) + "\r\n";
}

}  // namespace

// The opening page has no paragraphs: two empty lines, the title line with its trailing blank,
// then one empty line. Unlike the titled pages, it ends on a line break.
std::string opening() {
  return "\r\n\r\n" + std::string(kTitleIndent) + "TessalyX information \r\n\r\n";
}

// Each page function builds its text anew at every call; the info window calls it through its
// control table when that control is clicked. All eight titled pages share titled's layout, so a
// change there reaches each of them.
std::string accept() {
  return titled(
      "OK: keep the changes",
      {"OK closes the layer window and keeps what you changed. When the window worked on a copy "
       "of your map (the Immediate box was clear when it opened), the copy takes your map "
       "window's place, at its position and size.",
       "OK also writes the window options to Orvane.prf in the program's folder, with the layer "
       "groups of the map under its window's title. A later session on a map of that title "
       "with the same layer names finds the groups again."});
}

std::string cancel() {
  return titled(
      "Cancel: drop the changes",
      {"Cancel closes the layer window without keeping the changes made on a copy of the map: "
       "the copy is closed and your map window stays as it was. Changes made while Immediate "
       "was set went to your map at once and stay, so Cancel is greyed then."});
}

std::string redraw() {
  return titled(
      "Refresh: read the map again",
      {"Refresh reads the layers of the map in front once more and fills the grid anew. Use it "
       "after changing the map in MapInfo while the layer window was open. With no map window "
       "in front it asks you to click on a map first."});
}

std::string immediate() {
  return titled(
      "Immediate: where the changes go",
      {"With Immediate checked the layer window works on your own map window, and each change "
       "reaches it at once. With Immediate clear it works on a copy of the map, shown in the "
       "window's map frame, and OK puts the copy in place of your map.",
       "The box chooses the mode of the next start: a session keeps the mode it began with, and "
       "says so when you turn the box over."});
}

std::string docking() {
  return titled(
      "Docked or floating",
      {"Docked, the layer window lies along the bottom edge of MapInfo's main window and follows "
       "it when it moves or changes size; the changes go to your map directly.",
       "Floating, the layer window stands on its own with a map frame of its own, and may work "
       "on a copy of your map (see Immediate). The choice is kept in the preferences."});
}

// The four steps are one paragraph whose lines are broken by single CR LF inside the string. So
// joined puts an empty line before and after the list, but none between its steps.
std::string cell() {
  return titled(
      "Clicking a cell",
      {"A cell showing a tick or an empty box is a switch: one click turns that setting of the "
       "layer on or off, and a style cell between the layer's own style and an override.",
       "With several layers selected through their name cells, the clicks on a switch go round "
       "four steps:",
       "   1. each selected layer's own setting turned over;\r\n"
       "   2. the clicked layer's setting turned over and given to every selected layer;\r\n"
       "   3. the clicked layer's first setting given to every selected layer;\r\n"
       "   4. each selected layer back to its first setting.",
       "The picture beside the grid shows the step the next click takes.",
       "A cell that takes a value (a zoom range, a group name) opens an editor over it: type the "
       "value and press Enter, or Esc to leave the cell as it was. A cell with a list offers its "
       "choices under the editor.",
       "A grey cell does not apply to that layer and takes no click."});
}

std::string keepOnTop() {
  return titled(
      "Keep on top",
      {"With this option the layer window stays above the other windows, MapInfo's included, so "
       "that it is always in reach beside the map. Clear it when it hides the windows of other "
       "programs you work with. The option is kept in the preferences."});
}

std::string statusBar() {
  return titled(
      "MapInfo's status bar",
      {"The docked layer window covers the bottom of MapInfo's main window, where MapInfo shows "
       "its status bar. This option shows the status bar or leaves it hidden while the window "
       "is docked; the status bar is shown again when the program ends."});
}

std::string mapxUsage() {
  // The ProgID as a client writes it: the factory finds it without regard to case.
  const std::string progId = platform::App::progId("ztlayer");
  // Thirteen blocks, each followed by an empty line.
  const std::string blocks[] = {
      " MapX Sample Code ",
      " Dim oServer As Object \r\n Dim sret As String ",
      "  Set oServer = CreateObject(\"" + progId + "\")",
      " ' Set the map title to allow Orvane preferences to be retained, \r\n"
      " ' but dont show on map! \r\n"
      " Your_MapX_Object.Title.Caption = \"Map 1\"\r\n"
      " Your_MapX_Object.Title.Visible = False",
      " sret = oServer.RunLayer(Your_MapX_Object) ",
      " if  sret = \"ok\" Then",
      "    ' user clicked OK",
      "ElseIf sret = \"cancel\" Then",
      "    ' user clicked CANCEL",
      "End If",
      "  Your_MapX_Object.AutoRedraw = True",
      "  .....",
      "  Set oServer = Nothing",
  };
  // Each block, the last included, is followed by two CR LF, so it ends its line and leaves one
  // empty line. The page therefore ends on that empty line, not on text as the titled pages do.
  // Blocks with CR LF inside keep their lines together.
  std::string page;
  for (const std::string& block : blocks) page += block + "\r\n\r\n";
  return page;
}

// The limits of this platform, as the README lists them.
std::string limitations() {
  // The title line carries kEarlierVersion, the version the window captions show, with no trailing
  // blank, then one empty line before the first section.
  std::string page = std::string(kTitleIndent) + "Known limits of TessalyX " +
                     std::string(kEarlierVersion) + "\r\n\r\n";
  page += section(
      "MapInfo and MapX",
      {"TessalyX is not an out-of-process COM server here: a client creates its classes through "
       "the in-process object factory by the same ProgIDs.",
       "The nine symbol fonts are pictograms of our own, drawn wherever a symbol of those fonts "
       "shows, and the custom-symbol bitmaps are drawn by the build; other text falls back to "
       "the system's fonts.",
       "A program the launcher starts gets no window unless it opens one; a hidden start only "
       "sends its standard streams to /dev/null and leaves DISPLAY and WAYLAND_DISPLAY out of "
       "its environment."});
  // An empty line is added only between the first and second sections; the MapX section follows
  // the MapInfo one directly, on the next line.
  page += "\r\n";
  page += section(
      "MapInfo",
      {"MapInfo here is simulated: it draws no direction arrows and does not reproject object "
       "coordinates between a table's and the session's coordinate system.",
       "Its window on a display takes one click on a document window, which brings the window "
       "to the front; document windows cannot be moved, sized or closed with the mouse.",
       "Its locate-file dialog for Open Table ... Interactive of a missing file is a file dialog "
       "on a display and a scripted answer without one."});
  page += section(
      "MapX",
      {"The Bounds box draws no layer bounds over a MapX host's view map: it says so and leaves "
       "the map as it was.",
       "The user info column keeps no note for a MapX host's map, and the user eval column runs "
       "nothing there."});
  // The page ends with the last section's CR LF.
  return page;
}

// This page has no title line and no indent, only its paragraphs one empty line apart, ending on
// the last paragraph's text.
std::string environment() {
  return joined(
      {"TessalyX runs on Linux here. MapInfo Professional, MapX, COM and the Windows forms do "
       "not exist on this platform: stand-ins of our own take their place.",
       "The forms and controls are headless models with an event loop on a virtual clock and a "
       "window manager of their own; on a display, Qt 6 draws the same models.",
       "MapInfo is simulated: it interprets the MapBasic statements the program sends, keeps "
       "tables as MapInfo .TAB files through GDAL, and runs the companion MapBasic application "
       "that starts the program.",
       "A MapX host is a stand-in of MapX's object model with a host application of its own.",
       "The program's folder holds the preferences file Orvane.prf, the log Orvane.log, the help "
       "pages and the product brief tessalypb.pdf, and must be writable.",
       "Show Product Brief opens tessalypb.pdf with the desktop's document opener "
       "(xdg-open)."},
      "\r\n\r\n");
}

}  // namespace tessaly::info_pages
