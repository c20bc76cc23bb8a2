// VQInfo, the information window "Orvane Info": help pages read from the "docs" folder beside
// the program into a rich-text box, one button or label per page, some of them replicas of the
// layer window's own controls so that a click on a replica shows the page about that control.
// Info_Click of both layer windows opens it modally over the layer window.
#include <filesystem>
#include <string>
#include <string_view>

#include "core/failure.h"
#include "core/state.h"
#include "earlier/services.h"
#include "platform/app.h"
#include "platform/controls/form.h"
#include "platform/controls/rich_text_box.h"
#include "platform/os/window_manager.h"
#include "resources/pictures.h"
#include "windows/layer_handlers.h"
#include "windows/pending_windows.h"
#include "windows/services.h"

namespace tessaly {
namespace {

using platform::controls::ControlDesign;
using platform::controls::Form;
using platform::controls::FormDesign;
using platform::controls::Kind;
using platform::controls::RichTextBox;

constexpr std::string_view kReleaseNotes = "orvane release notes.rtf";
constexpr std::string_view kSymbolCatalogPage = "orvane_symcat.rtf";
constexpr std::string_view kSymbolCatalogTable = "~vqSymCat";

// The controls that show a page, and the page each shows.
struct PageControl {
  std::string_view control;
  std::string_view document;
};
constexpr PageControl kPages[] = {
    {"ProdBrief", kReleaseNotes},
    {"ScrnLayout", "orvane_screen.rtf"},
    {"MapXInfo", "orvane_mapx.rtf"},
    {"cell", "orvane_cell.rtf"},
    {"SymCatInfo", kSymbolCatalogPage},
    {"Limits", "orvane_limits.rtf"},
    {"OpEnv", "orvane_enviro.rtf"},
    {"OK", "orvane_exit.rtf"},
    {"RedrawNOW", "orvane_refresh.rtf"},
    {"Label2", "orvane_window.rtf"},
    {"Label3", "orvane_StatusBar.rtf"},
};

constexpr uint32_t kKeepPlace = platform::os::SWP_NOMOVE | platform::os::SWP_NOSIZE;

ControlDesign pictureButton(const char* name, int32_t left, int32_t top) {
  return ControlDesign{Kind::CommandButton, name, -1, "", left, top, 495, 435}.with(
      "Picture", std::string(name));
}

ControlDesign button(const char* name, const char* caption, int32_t top) {
  return ControlDesign{Kind::CommandButton, name, -1, "", 120, top, 2055, 375}.withCaption(
      caption);
}

ControlDesign label(const char* name, const char* caption, int32_t left, int32_t top,
                    int32_t width) {
  return ControlDesign{Kind::Label, name, -1, "", left, top, width, 255}.withCaption(caption);
}

FormDesign vqInfoDesign() {
  FormDesign d;
  d.name = "VQInfo";
  d.caption = "Orvane Info";
  d.width = 10500;
  d.height = 6900;
  auto& c = d.controls;
  c.push_back(label("Label1", "Button/Menu Information", 120, 60, 2295));
  // The pages' own buttons.
  c.push_back(pictureButton("ProdBrief", 120, 420));
  c.push_back(pictureButton("cell", 720, 420).withToolTip("Cell Clicking"));
  c.push_back(pictureButton("SymCatInfo", 1320, 420).withToolTip("Symbol Catalog Information"));
  c.push_back(button("ScrnLayout", "Screen Layout", 960).withToolTip("Mouse Operations"));
  c.push_back(button("MapXInfo", "MapX Usage", 1395));
  c.push_back(button("Limits", "Known Limitations", 1830));
  c.push_back(button("OpEnv", "Operating Environment", 2265));
  // Replicas of the layer window's controls: each shows the page about the control it copies.
  c.push_back(pictureButton("Cancel", 120, 2820));
  c.push_back(pictureButton("OK", 720, 2820).withToolTip("Exit Orvane "));
  c.push_back(pictureButton("RedrawNOW", 1320, 2820).withToolTip("Refresh Orvane grid"));
  c.push_back(ControlDesign{Kind::CheckBox, "MapImmediate", -1, "", 120, 3375, 1035, 240}
                  .withCaption("Immediate")
                  .withToolTip("Make map changes immediately"));
  c.push_back(ControlDesign{Kind::CheckBox, "Check1", -1, "", 120, 3735, 240, 240}.withToolTip(
      "Make map changes immediately"));
  c.push_back(label("Label2", "Keep Orvane on top", 420, 3735, 1935));
  c.push_back(label("Label3", "Show MapInfo status bar", 420, 4095, 1935));
  c.push_back(ControlDesign{Kind::CommandButton, "Exit", -1, "", 120, 5880, 2055, 495}.withCaption(
      "Exit Orvane Info"));
  c.push_back(ControlDesign{Kind::TextBox, "Info", -1, "", 2400, 60, 7860, 6315}.hidden());
  c.push_back({Kind::RichTextBox, "RichTextBox1", -1, "", 2400, 60, 7860, 6315});
  return d;
}

// Loads the page into the rich-text box and shows the box. A page that cannot be read is
// logged under the one name every page shares; the box keeps the page it showed.
void showPage(Form& form, std::string_view document) {
  leaveOnError("Error from prodbrief_click ", [&] {
    auto& box = form.control<RichTextBox>("RichTextBox1");
    const std::filesystem::path file = platform::App::path() / "docs" / std::string(document);
    box.setFileName(file.string());
    box.setVisible(true);
  });
}

void vqInfoLoad(Form& form) {
  // The picture buttons carry the same pictures as the layer windows' buttons of those names.
  loadResourcePictures(form);
  platform::os::windowManager().SetWindowPos(form.hWnd(), platform::os::HWND_TOPMOST, 0, 0, 0, 0,
                                             kKeepPlace);
  showPage(form, state.gBrowseTable == kSymbolCatalogTable ? kSymbolCatalogPage : kReleaseNotes);
}

void registerVQInfoHandlers(Form& form) {
  form.on("Form_Load", [&form] { vqInfoLoad(form); });
  for (const PageControl& page : kPages)
    form.on(std::string(page.control) + "_Click", [&form, &page] { showPage(form, page.document); });
  form.on("Exit_Click", [&form] { form.hide(); });
}

Form* vqInfo = nullptr;

}  // namespace

// TessalyX's information window is its own, with its pages held as text.
Form& VQInfo() {
  if (platform::App::isEarlierBuild()) return earlierVQInfo();
  return defaultInstance(vqInfo, vqInfoDesign, registerVQInfoHandlers);
}

void Info_Click() {
  Form& owner = layerForm();
  auto& windows = platform::os::windowManager();
  windows.SetWindowPos(owner.hWnd(), platform::os::HWND_NOTOPMOST, 0, 0, 0, 0, kKeepPlace);
  VQInfo().show(true, &owner);
  if (state.gOnTop)
    windows.SetWindowPos(owner.hWnd(), platform::os::HWND_TOPMOST, 0, 0, 0, 0, kKeepPlace);
}

}  // namespace tessaly
