// TessalyX's VQInfo, "Orvane Info": one control a topic, some of them replicas of the layer
// window's own controls (a click on a replica shows the page about the control it copies and
// changes no option), each writing its page into the text box Info in place of what it held;
// Show Product Brief opens tessalypb.pdf beside the program in the desktop's viewer.
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "core/log.h"
#include "earlier/info_pages.h"
#include "earlier/process_launcher.h"
#include "earlier/services.h"
#include "platform/app.h"
#include "platform/controls/form.h"
#include "platform/controls/text_box.h"
#include "platform/os/dialogs.h"
#include "platform/os/window_manager.h"
#include "resources/pictures.h"

namespace tessaly {
namespace {

using platform::controls::ControlDesign;
using platform::controls::Form;
using platform::controls::FormDesign;
using platform::controls::Kind;
using platform::controls::TextBox;

constexpr std::string_view kProductBrief = "tessalypb.pdf";
constexpr uint32_t kKeepPlace = platform::os::SWP_NOMOVE | platform::os::SWP_NOSIZE;

// The controls that show a page, and the page each shows.
struct PageControl {
  std::string_view control;
  std::string (*page)();
};
constexpr PageControl kPages[] = {
    {"OK", info_pages::accept},
    {"Cancel", info_pages::cancel},
    {"RedrawNOW", info_pages::redraw},
    {"MapImmediate", info_pages::immediate},
    {"Check1", info_pages::docking},
    {"cell", info_pages::cell},
    {"Label2", info_pages::keepOnTop},
    {"Label3", info_pages::statusBar},
    {"MapXInfo", info_pages::mapxUsage},
    {"Limits", info_pages::limitations},
    {"OpEnv", info_pages::environment},
};

ControlDesign pictureButton(const char* name, const char* picture, int32_t left, int32_t top) {
  return ControlDesign{Kind::CommandButton, name, -1, "", left, top, 495, 435}.with(
      "Picture", std::string(picture));
}

ControlDesign button(const char* name, const char* caption, int32_t top) {
  return ControlDesign{Kind::CommandButton, name, -1, "", 120, top, 2055, 375}.withCaption(
      caption);
}

ControlDesign label(const char* name, const char* caption, int32_t left, int32_t top,
                    int32_t width) {
  return ControlDesign{Kind::Label, name, -1, "", left, top, width, 255}.withCaption(caption);
}

FormDesign earlierVQInfoDesign() {
  FormDesign d;
  d.name = "VQInfo";
  d.caption = "Orvane Info";
  // Down and right of the floating layer window's place, which stays in sight beside it.
  d.left = 4500;
  d.top = 3000;
  d.width = 10800;
  d.height = 6900;
  auto& c = d.controls;
  c.push_back(label("Label1", "Button/Menu Information", 120, 60, 2475));
  // Replicas of the layer window's controls, with that window's pictures.
  c.push_back(pictureButton("OK", "OK", 120, 420).withToolTip("Accept Orvane changes"));
  c.push_back(pictureButton("Cancel", "Cancel", 720, 420));
  c.push_back(pictureButton("RedrawNOW", "RedrawNOW", 1320, 420).withToolTip("Refresh Orvane grid"));
  c.push_back(ControlDesign{Kind::CheckBox, "MapImmediate", -1, "", 120, 975, 1400, 240}
                  .withCaption("Immediate")
                  .withToolTip("Make map changes immediately"));
  c.push_back(ControlDesign{Kind::CheckBox, "Check1", -1, "", 120, 1335, 240, 240}.withToolTip(
      "Make map changes immediately"));
  c.push_back(label("Label2", "Keep Orvane on top", 420, 1335, 2175));
  c.push_back(label("Label3", "Show MapInfo status bar", 420, 1695, 2175));
  // A grid cell's stand-in and the topic buttons.
  c.push_back(pictureButton("cell", "Image1", 120, 2115));
  c.push_back(button("MapXInfo", "MapX Usage", 2700));
  c.push_back(button("Limits", "Known Limitations", 3135));
  c.push_back(button("OpEnv", "Operating Environment", 3570));
  c.push_back(button("ProdBrief", "Show Product Brief", 4005));
  c.push_back(ControlDesign{Kind::PictureBox, "Picture1", -1, "", 120, 4500, 2055, 1215});
  c.push_back(ControlDesign{Kind::CommandButton, "Exit", -1, "", 120, 5880, 2055, 495}.withCaption(
      "Exit Orvane Info"));
  c.push_back(ControlDesign{Kind::TextBox, "Info", -1, "", 2700, 60, 7860, 6315}
                  .with("MultiLine", true)
                  .with("Locked", true));
  return d;
}

void showPage(Form& form, const std::string& page) {
  form.control<TextBox>("Info").setText(page);
}

// Opens the product brief beside the program in the desktop's viewer; the page stays as it
// was. A brief that is missing or a viewer that does not start is logged and told.
void prodBriefClick() {
  const std::filesystem::path brief = platform::App::path() / std::string(kProductBrief);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(brief, ec)) {
    writelog("Error from ProdBrief_Click no product brief at " + brief.string());
    platform::os::dialogs().MsgBox("The product brief is missing: " + brief.string(),
                                   platform::os::kMbOk);
    return;
  }
  if (OpenDocument(brief) == 0) {
    writelog("Error from ProdBrief_Click the document viewer did not start for " + brief.string());
    platform::os::dialogs().MsgBox(
        "No document viewer could open the product brief " + brief.string(), platform::os::kMbOk);
  }
}

void earlierVQInfoLoad(Form& form) {
  loadResourcePictures(form);
  platform::os::windowManager().SetWindowPos(form.hWnd(), platform::os::HWND_TOPMOST, 0, 0, 0, 0,
                                             kKeepPlace);
  showPage(form, info_pages::opening());
}

void registerEarlierVQInfoHandlers(Form& form) {
  form.on("Form_Load", [&form] { earlierVQInfoLoad(form); });
  for (const PageControl& page : kPages)
    form.on(std::string(page.control) + "_Click", [&form, &page] { showPage(form, page.page()); });
  form.on("ProdBrief_Click", [] { prodBriefClick(); });
  form.on("Exit_Click", [&form] { form.hide(); });
}

Form* vqInfo = nullptr;

}  // namespace

Form& earlierVQInfo() {
  if (!vqInfo) {
    vqInfo = new Form(earlierVQInfoDesign());
    registerEarlierVQInfoHandlers(*vqInfo);
  }
  return *vqInfo;
}

void floatingFormPaint(Form& form) {
  if (form.visible()) form.setAutoRedraw(true);
}

}  // namespace tessaly
